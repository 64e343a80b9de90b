#include "installer/Install.h"

#include "BinaryData.h"
#include "installer/BundleDetection.h"
#include "installer/MainComponent.h"
#include "installer/WorkFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    std::optional<mode_t> bundleMode; // set once the new bundle is complete
};

Stage prepare (const juce::File& bundleFile, const Archive& archive)
{
    Stage stage;
    stage.archive = &archive;

    if (bundleFile == juce::File())
        return stage;

    const auto folder = bundleFile.getParentDirectory();

    if (folder.createDirectory().failed())
        return stage;

    stage.parent = openFolder (folder.getFullPathName().toStdString());
    stage.bundleName = bundleFile.getFileName().toStdString();
    stage.entries = readZipDirectory (reinterpret_cast<const unsigned char*> (archive.data), archive.size);
    return stage;
}

// Runs on any thread: touches nothing but its own stage, the disk and the shared budget.
void unpack (Stage& stage, InflateBudget& budget)
{
    if (!stage.parent.isValid() || !stage.entries.has_value())
        return;

    removeLeftovers (stage.parent.get(), stage.bundleName);
    stage.work = WorkFolder::create (stage.parent.get(), stage.bundleName);

    if (!stage.work.has_value())
        return;

    try
    {
        stage.bundleMode = unpackBundle (*stage.archive, *stage.entries, stage.work->fd(), stage.bundleName, budget);
    }
    catch (const std::bad_alloc&)
    {
        stage.bundleMode.reset();
    }
}

// For file systems that cannot exchange two entries: the old bundle is moved into the
// work folder, the new one into its place, and the old one back if that fails.
bool replaceByTwoRenames (int work, int parent, const std::string& name)
{
    const auto aside = name + ".old";
    const bool hadOld = ::renameat (parent, name.c_str(), work, aside.c_str()) == 0;

    if (!hadOld && errno != ENOENT)
        return false;

    if (::renameat (work, name.c_str(), parent, name.c_str()) == 0)
        return true;

    if (hadOld)
        ::renameat (work, aside.c_str(), parent, name.c_str());

    return false;
}

// Exchanges the new bundle in the work folder with whatever is at its place, in one
// step; the old one is left in the work folder.
bool exchangeIntoPlace (int work, int parent, const std::string& name)
{
    const auto* entry = name.c_str();

    // Another instance may empty or fill the place between two attempts.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (::renameat2 (work, entry, parent, entry, RENAME_EXCHANGE) == 0)
            return true;

        const int exchangeError = errno;

        if (exchangeError == ENOENT)
        {
            if (::renameat2 (work, entry, parent, entry, RENAME_NOREPLACE) == 0)
                return true;

            if (errno == EEXIST)
                continue;

            return errno == EINVAL && ::renameat (work, entry, parent, entry) == 0;
        }

        // Moving an old bundle folder out rewrites its "..": it must be writable.
        if (exchangeError == EACCES && makeOwnFolderWritable (parent, name))
            continue;

        return exchangeError == EINVAL && replaceByTwoRenames (work, parent, name);
    }

    return false;
}

bool putInPlace (Stage& stage)
{
    bool placed = false;

    if (stage.bundleMode.has_value() && stage.work.has_value())
    {
        placed = exchangeIntoPlace (stage.work->fd(), stage.parent.get(), stage.bundleName);

        // A folder was kept writable for the move; now it gets what the archive records.
        if (placed && (*stage.bundleMode & S_IWUSR) == 0)
            ::fchmodat (stage.parent.get(), stage.bundleName.c_str(), *stage.bundleMode, 0);
    }

    stage.work.reset(); // deletes the old bundle, or what was put together of the new one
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

juce::Array<int> installSideBySide (const std::vector<int>& formats, const std::vector<juce::File>& bundleFiles,
                                    const ArchiveTable& archives)
{
    std::vector<Stage> stages;
    // Room for the largest entry unpacked whole, once at a time: the memory that one
    // format alone would need.
    std::size_t largest = 0;

    for (size_t k = 0; k < formats.size(); ++k)
    {
        stages.push_back (prepare (bundleFiles[k], archives[(size_t) formats[k]]));

        if (stages.back().entries.has_value())
            largest = std::max (largest, largestEntry (*stages.back().entries));
    }

    InflateBudget budget (largest);
    runSideBySide (stages.size(), [&] (std::size_t k) { unpack (stages[k], budget); });

    juce::Array<int> failed;

    for (size_t k = 0; k < stages.size(); ++k)
        if (!putInPlace (stages[k]))
            failed.add (formats[k]);

    return failed;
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
    return installSideBySide ({0}, {bundleFile}, archives).isEmpty();
}

bool removeBundle (const juce::File& bundleFile)
{
    if (bundleFile == juce::File())
        return false;

    const auto parent = openFolder (bundleFile.getParentDirectory().getFullPathName().toStdString());

    // No folder, or a file where the folder should be: there is no bundle to remove.
    if (!parent.isValid())
        return errno == ENOENT || errno == ENOTDIR;

    const auto name = bundleFile.getFileName().toStdString();
    removeLeftovers (parent.get(), name);

    struct stat info = {};

    if (::fstatat (parent.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    // Out of its place first, in one step; only then, in the work folder, deleted.
    const auto work = WorkFolder::create (parent.get(), name);

    if (!work.has_value())
        return false;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (::renameat (parent.get(), name.c_str(), work->fd(), name.c_str()) == 0 || errno == ENOENT)
            return true;

        if (errno != EACCES || !makeOwnFolderWritable (parent.get(), name))
            break;
    }

    return false;
}

juce::Array<int> installFormats (std::array<bool, 3>& selected, const std::array<juce::File, 3>& formatFolders,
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

    juce::Array<int> failed;

    for (size_t k = 0; k < formats.size(); ++k)
        if (!removeBundle (bundleFiles[k]))
            failed.add (formats[k]);

    return failed;
}

juce::String installFailureLine (const juce::Array<int>& failedFormats, bool uninstall)
{
    juce::StringArray names;

    for (auto format : failedFormats)
        names.add (format_names[format]);

    return (uninstall ? "Could not uninstall " : "Could not install ") + names.joinIntoString (", ");
}
