#include "installer/Install.h"

#include "BinaryData.h"
#include "installer/BundleDetection.h"
#include "installer/MainComponent.h"
#include "installer/WorkFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sched.h>
#include <sys/stat.h>
#include <thread>

namespace
{
// One format on its way in: its folder, opened once so that every step below works in
// the same folder whatever happens to its path, the archive's entries, and the work
// folder in which the new bundle is put together.
struct Stage
{
    UniqueFd parent; // declared first, so it is closed after the work folder is removed
    std::string bundleName;
    const Archive* archive = nullptr;
    std::optional<std::vector<ZipEntryInfo>> entries;
    std::optional<WorkFolder> work;
    UnpackResult unpacked;

    bool lackedSpace() const { return unpacked.error == ENOSPC || unpacked.error == EDQUOT; }
};

Stage prepare (const juce::File& bundleFile, const Archive& archive)
{
    Stage stage;
    stage.archive = &archive;

    if (bundleFile == juce::File())
        return stage;

    const auto folder = bundleFile.getParentDirectory();

    if (!makeFolderOnDisk (folder.getFullPathName().toStdString()))
        return stage;

    stage.parent = openFolder (folder.getFullPathName().toStdString());
    stage.bundleName = bundleFile.getFileName().toStdString();
    stage.entries = readZipDirectory (reinterpret_cast<const unsigned char*> (archive.data), archive.size);
    return stage;
}

// Runs on any thread: touches nothing but its own stage and the disk.
void unpack (Stage& stage)
{
    stage.unpacked = {};

    if (!stage.parent.isValid() || !stage.entries.has_value())
        return;

    recoverLeftovers (stage.parent.get(), stage.bundleName, Leftovers::restoreAndRemove);
    stage.work = WorkFolder::create (stage.parent.get(), stage.bundleName);

    if (!stage.work.has_value())
    {
        stage.unpacked.error = errno;
        return;
    }

    try
    {
        stage.unpacked = unpackBundle (*stage.archive, *stage.entries, stage.work->fd(), stage.bundleName);
    }
    catch (const std::bad_alloc&)
    {
        stage.unpacked = {};
    }
}

// For file systems that cannot exchange two entries: the old bundle is set aside in the
// work folder, the new one moved into its place, and the old one back if that fails.
// Should the process die in between, the next start finds the old bundle set aside with
// its place empty, and puts it back. The old bundle stays set aside until the new one's
// place is on the disk.
bool replaceByTwoRenames (WorkFolder& work, int parent, const std::string& name)
{
    bool hadOld = false;

    for (int attempt = 0; attempt < 2 && !hadOld; ++attempt)
    {
        hadOld = ::renameat (parent, name.c_str(), work.fd(), WorkFolder::setAside) == 0;

        // Moving an old bundle folder out rewrites its "..": it must be writable.
        if (!hadOld && (errno != EACCES || !makeOwnFolderWritable (parent, name)))
            break;
    }

    if (!hadOld && errno != ENOENT)
        return false;

    if (moveToFreePlace (work.fd(), name, parent, name))
        return true;

    // Another instance may have filled the place meanwhile; the old copy is then not needed.
    if (hadOld && !moveToFreePlace (work.fd(), WorkFolder::setAside, parent, name) && errno != EEXIST)
        work.keep();

    return false;
}

// Exchanges the new bundle in the work folder with whatever is at its place, in one
// step; the old one is left in the work folder.
bool exchangeIntoPlace (WorkFolder& work, int parent, const std::string& name)
{
    const auto* entry = name.c_str();

    // Another instance may empty or fill the place between two attempts.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (::renameat2 (work.fd(), entry, parent, entry, RENAME_EXCHANGE) == 0)
            return true;

        const int exchangeError = errno;

        if (exchangeError == ENOENT)
        {
            if (moveToFreePlace (work.fd(), name, parent, name))
                return true;

            if (errno == EEXIST)
                continue;

            return false;
        }

        // Moving an old bundle folder out rewrites its "..": it must be writable.
        if (exchangeError == EACCES && makeOwnFolderWritable (parent, name))
            continue;

        return exchangeError == EINVAL && replaceByTwoRenames (work, parent, name);
    }

    return false;
}

// The new bundle takes its place, which then goes to the disk; only after that does the
// old copy go into `replaced`, to be deleted.
bool putInPlace (Stage& stage, std::vector<WorkFolder>& replaced)
{
    bool placed = false;

    if (stage.unpacked.bundleMode.has_value() && stage.work.has_value())
    {
        placed = exchangeIntoPlace (*stage.work, stage.parent.get(), stage.bundleName);

        // A folder was kept writable for the move; now it gets what the archive records.
        if (placed && (*stage.unpacked.bundleMode & S_IWUSR) == 0)
            ::fchmodat (stage.parent.get(), stage.bundleName.c_str(), *stage.unpacked.bundleMode, 0);

        placed = placed && ::fsync (stage.parent.get()) == 0;

        // Only now may an old bundle that was set aside stop counting as the installed
        // one: had the power gone before, the place could come back empty.
        if (placed)
            ::renameat (stage.work->fd(), WorkFolder::setAside, stage.work->fd(), WorkFolder::discarded);
    }

    if (placed)
        replaced.push_back (std::move (*stage.work));

    stage.work.reset(); // deletes what was put together of a new bundle that did not make it
    return placed;
}

std::size_t usableCores()
{
    cpu_set_t cores;
    return ::sched_getaffinity (0, sizeof (cores), &cores) == 0 ? (std::size_t) std::max (1, CPU_COUNT (&cores)) : 1;
}

// Calls work(0) ... work(count - 1), spread over as many threads as there are cores to
// run them; this thread takes its share too, so nothing is lost when no thread can start.
template <typename Work> void runSideBySide (std::size_t count, Work&& work)
{
    std::atomic<std::size_t> next{0};
    auto worker = [&]
    {
        for (auto k = next++; k < count; k = next++)
            work (k);
    };

    std::vector<std::thread> helpers;

    for (std::size_t t = 1; t < std::min (count, usableCores()); ++t)
    {
        try
        {
            helpers.emplace_back (worker);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }

    worker();

    for (auto& helper : helpers)
        helper.join();
}

InstallOutcome installSideBySide (const std::vector<int>& formats, const std::vector<juce::File>& bundleFiles,
                                  const ArchiveTable& archives)
{
    std::vector<Stage> stages;

    for (size_t k = 0; k < formats.size(); ++k)
        stages.push_back (prepare (bundleFiles[k], archives[(size_t) formats[k]]));

    // Each format takes its place as soon as it is ready, while the others are still
    // being unpacked or written to the disk.
    std::vector<std::vector<WorkFolder>> replaced (stages.size());
    std::vector<char> placed (stages.size(), 0), alone (stages.size(), 0);
    runSideBySide (stages.size(),
                   [&] (std::size_t k)
                   {
                       unpack (stages[k]);

                       // A disk with room for each new bundle but not for all of them at
                       // once: a format that ran out of space beside the others tries
                       // again on its own once they are in place and their old copies gone.
                       if (stages.size() > 1 && stages[k].lackedSpace())
                       {
                           stages[k].work.reset();
                           alone[k] = 1;
                       }
                       else
                       {
                           placed[k] = putInPlace (stages[k], replaced[k]);
                       }
                   });

    InstallOutcome outcome;

    for (auto& some : replaced)
        std::move (some.begin(), some.end(), std::back_inserter (outcome.replaced));

    for (size_t k = 0; k < stages.size(); ++k)
    {
        if (alone[k] != 0)
        {
            outcome.replaced.clear(); // the room that every old copy so far takes
            unpack (stages[k]);
            placed[k] = putInPlace (stages[k], outcome.replaced);
        }

        if (placed[k] == 0)
            outcome.failedFormats.add (formats[k]);
    }

    return outcome;
}

// Takes whatever is at bundleFile out of its place, in one step that is on the disk
// when this returns; it is then deleted with its work folder in `replaced`.
bool takeOutOfPlace (const juce::File& bundleFile, std::vector<WorkFolder>& replaced)
{
    if (bundleFile == juce::File())
        return false;

    const auto parent = openFolder (bundleFile.getParentDirectory().getFullPathName().toStdString());

    // No folder, or a file where the folder should be: there is no bundle to remove.
    if (!parent.isValid())
        return errno == ENOENT || errno == ENOTDIR;

    const auto name = bundleFile.getFileName().toStdString();

    // A bundle that a killed run left set aside counts as installed: it goes back first,
    // and then goes the way any installed bundle goes.
    if (!recoverLeftovers (parent.get(), name, Leftovers::restoreAndRemove))
        return false;

    struct stat info = {};

    if (::fstatat (parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    auto work = WorkFolder::create (parent.get(), name);

    if (!work.has_value())
        return false;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (::renameat (parent.get(), name.c_str(), work->fd(), WorkFolder::discarded) == 0)
        {
            const bool onDisk = ::fsync (parent.get()) == 0;
            replaced.push_back (std::move (*work));
            return onDisk;
        }

        if (errno == ENOENT)
            return true;

        if (errno != EACCES || !makeOwnFolderWritable (parent.get(), name))
            break;
    }

    return false;
}
} // namespace

ArchiveTable embeddedArchives()
{
    return {{{BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, true},
             {BinaryData::clap_zip, (size_t) BinaryData::clap_zipSize, true},
             {BinaryData::lv2_zip, (size_t) BinaryData::lv2_zipSize, true}}};
}

bool installBundle (const juce::File& bundleFile, const Archive& archive)
{
    ArchiveTable archives;
    archives[0] = archive;
    return installSideBySide ({0}, {bundleFile}, archives).failedFormats.isEmpty();
}

bool removeBundle (const juce::File& bundleFile)
{
    std::vector<WorkFolder> replaced;
    return takeOutOfPlace (bundleFile, replaced);
}

void recoverSetAsideBundles (const std::array<juce::File, 3>& formatFolders, const juce::String& productName)
{
    for (size_t format = 0; format < formatFolders.size(); ++format)
    {
        const auto bundleFile = bundleFileFor (formatFolders[format], productName, (int) format);

        if (bundleFile == juce::File())
            continue;

        const auto parent = openFolder (bundleFile.getParentDirectory().getFullPathName().toStdString());

        if (parent.isValid())
            recoverLeftovers (parent.get(), bundleFile.getFileName().toStdString(), Leftovers::restoreOnly);
    }
}

InstallOutcome installFormats (std::array<bool, 3>& selected, const std::array<juce::File, 3>& formatFolders,
                               const juce::String& productName, bool uninstall, const ArchiveTable& archives)
{
    std::vector<int> formats;
    std::vector<juce::File> bundleFiles;

    for (size_t i = 0; i < selected.size(); ++i)
    {
        if (selected[i])
        {
            formats.push_back ((int) i);
            bundleFiles.push_back (bundleFileFor (formatFolders[i], productName, (int) i));
            selected[i] = false;
        }
    }

    if (!uninstall)
        return installSideBySide (formats, bundleFiles, archives);

    InstallOutcome outcome;

    for (size_t k = 0; k < formats.size(); ++k)
        if (!takeOutOfPlace (bundleFiles[k], outcome.replaced))
            outcome.failedFormats.add (formats[k]);

    return outcome;
}

juce::String installFailureLine (const juce::Array<int>& failedFormats, bool uninstall)
{
    juce::StringArray names;

    for (auto format : failedFormats)
        names.add (format_names[format]);

    return (uninstall ? "Could not uninstall " : "Could not install ") + names.joinIntoString (", ");
}
