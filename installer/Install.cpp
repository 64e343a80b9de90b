#include "installer/Install.h"

#include "BinaryData.h"
#include "installer/BundleDetection.h"
#include "installer/MainComponent.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The embedded archives lie in the program's read-only data. Once one has been copied,
// its resident pages are handed back, so that reading all three does not leave all
// three resident; should they be read again, the system maps them in again from the
// executable. Only whole pages inside the archive are touched.
void releaseEmbeddedPages (const Archive& archive)
{
    if (! archive.embedded || archive.data == nullptr)
        return;

    const auto page = (std::uintptr_t) ::sysconf (_SC_PAGESIZE);
    const auto start = (std::uintptr_t) archive.data;
    const auto begin = (start + page - 1) & ~(page - 1);
    const auto end = (start + archive.size) & ~(page - 1);

    if (end > begin)
        ::madvise (reinterpret_cast<void*> (begin), end - begin, MADV_DONTNEED);
}

// Also true for a symbolic link whose target is gone: it still occupies the place.
bool isOccupied (const juce::File& f)
{
    return f.exists() || f.isSymbolicLink();
}

// A hidden name next to the bundle that can never be taken for the bundle itself.
juce::File hiddenSibling (const juce::File& bundleFile, const juce::String& tag)
{
    return bundleFile.getSiblingFile ("." + bundleFile.getFileName() + tag
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

// A new, empty staging folder in the bundle's own folder, so that the finished bundle
// moves into place by renaming, on the same file system.
juce::File makeStagingFolder (const juce::File& bundleFile)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto staging = hiddenSibling (bundleFile, ".staging-");

        if (::mkdir (staging.getFullPathName().toRawUTF8(), 0700) == 0)
            return staging;

        if (errno != EEXIST)
            break;
    }

    return {};
}

bool renameFile (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

// Unpacks every entry into folder and gives it the permissions the archive records
// (the framework's reader leaves them at the umask's default, so libraries would lose
// their execute bits). True only when every entry came out whole.
bool unpackInto (const juce::File& folder, const juce::MemoryBlock& archiveCopy)
{
    // Reads the copy in place; the reader owns the stream and deletes it with itself.
    juce::ZipFile zip (new juce::MemoryInputStream (archiveCopy, false), true);

    if (zip.getNumEntries() == 0 || zip.uncompressTo (folder, true).failed())
        return false;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = folder.getChildFile (entry->filename);

        if (entry->isSymbolicLink)
        {
            if (! target.isSymbolicLink())
                return false;

            continue; // a link has no permissions of its own; chmod would reach its target
        }

        // A damaged deflate stream ends early without an error from the reader: the
        // size tells.
        const bool whole = entry->filename.endsWithChar ('/')
                               ? target.isDirectory()
                               : target.existsAsFile() && target.getSize() == entry->uncompressedSize;

        if (! whole)
            return false;

        const auto mode = (mode_t) ((entry->externalFileAttributes >> 16) & 0777);

        if (mode != 0 && ::chmod (target.getFullPathName().toRawUTF8(), mode) != 0)
            return false;
    }

    return true;
}

// Puts the finished bundle at bundleFile. Whatever was there is first moved aside in the
// same folder and only deleted once the new bundle is in place; if that fails, it goes
// back where it was.
bool swapIntoPlace (const juce::File& newBundle, const juce::File& bundleFile)
{
    if (! isOccupied (newBundle))
        return false;

    juce::File aside;

    if (isOccupied (bundleFile))
    {
        aside = hiddenSibling (bundleFile, ".old-");

        if (! renameFile (bundleFile, aside))
            return false;
    }

    if (! renameFile (newBundle, bundleFile))
    {
        if (aside != juce::File())
            renameFile (aside, bundleFile);

        return false;
    }

    // Removes a symbolic link itself, never what it points to.
    if (aside != juce::File())
        aside.deleteRecursively (false);

    return true;
}
} // namespace

ArchiveTable embeddedArchives()
{
    return { { { BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, true },
               { BinaryData::clap_zip, (size_t) BinaryData::clap_zipSize, true },
               { BinaryData::lv2_zip, (size_t) BinaryData::lv2_zipSize, true } } };
}

bool installBundle (const juce::File& bundleFile, const Archive& archive)
{
    if (bundleFile == juce::File())
        return false;

    // The one copy of the archive, made before anything on disk changes.
    const juce::MemoryBlock archiveCopy (archive.data, archive.size);
    releaseEmbeddedPages (archive);

    if (bundleFile.getParentDirectory().createDirectory().failed())
        return false;

    const auto staging = makeStagingFolder (bundleFile);

    if (staging == juce::File())
        return false;

    const bool installed = unpackInto (staging, archiveCopy)
                           && swapIntoPlace (staging.getChildFile (bundleFile.getFileName()), bundleFile);

    staging.deleteRecursively (false);
    return installed;
}

bool removeBundle (const juce::File& bundleFile)
{
    if (bundleFile == juce::File())
        return false;

    bundleFile.deleteRecursively (false);
    return ! isOccupied (bundleFile);
}

juce::Array<int> installFormats (std::array<bool, 3>& selected, const std::array<juce::File, 3>& formatFolders,
                                 const juce::String& productName, bool uninstall, const ArchiveTable& archives)
{
    juce::Array<int> failed;

    for (size_t i = 0; i < selected.size(); ++i)
    {
        if (! selected[i])
            continue;

        const auto bundleFile = bundleFileFor (formatFolders[i], productName, (int) i);
        const bool done = uninstall ? removeBundle (bundleFile) : installBundle (bundleFile, archives[i]);

        if (! done)
            failed.add ((int) i);

        selected[i] = false;
    }

    return failed;
}

juce::String installFailureLine (const juce::Array<int>& failedFormats, bool uninstall)
{
    juce::StringArray names;

    for (auto format : failedFormats)
        names.add (format_names[format]);

    return (uninstall ? "Could not uninstall " : "Could not install ") + names.joinIntoString (", ");
}
