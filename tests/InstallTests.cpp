#include <juce_gui_basics/juce_gui_basics.h>

#include "ChildExit.h"
#include "MainComponentTestAccess.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"
#include "installer/Install.h"
#include "installer/WorkFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const bundleNames[] = { "Lumbra.vst3", "Lumbra.clap", "Lumbra.lv2" };
const char* const folderNames[] = { ".vst3", ".clap", ".lv2" };

int modeOf (const juce::File& f)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

ino_t inodeOf (const juce::File& f)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// Checks that the bundle in folder is exactly what the format's embedded archive holds:
// every entry present, whole, with the permissions the archive records, and nothing else.
void expectInstalled (const juce::File& folder, int format)
{
    SCOPED_TRACE (bundleNames[format]);
    const auto archive = embeddedArchives()[(size_t) format];
    juce::ZipFile zip (new juce::MemoryInputStream (archive.data, archive.size, false), true);
    ASSERT_GT (zip.getNumEntries(), 0);

    int files = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto target = folder.getChildFile (entry->filename);
        SCOPED_TRACE (entry->filename);

        if (entry->filename.endsWithChar ('/'))
        {
            EXPECT_TRUE (target.isDirectory());
        }
        else
        {
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_EQ (target.getSize(), entry->uncompressedSize);
            ++files;
        }

        EXPECT_EQ (modeOf (target), (int) ((entry->externalFileAttributes >> 16) & 0777));
    }

    const auto bundle = folder.getChildFile (bundleNames[format]);
    EXPECT_FALSE (bundle.isSymbolicLink());
    if (bundle.isDirectory())
    {
        EXPECT_EQ (bundle.findChildFiles (juce::File::findFiles, true).size(), files) << "stray files in the bundle";
    }
}

// Nothing at all was left behind beside the bundles: no staging or set-aside copies.
void expectNoLeftovers (const juce::File& folder)
{
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
        ADD_FAILURE() << "left behind: " << f.getFullPathName();
}

// A previous install of some other build: a marker file the archive does not hold.
void makeOldBundle (const juce::File& folder, int format)
{
    const auto bundle = folder.getChildFile (bundleNames[format]);
    const auto file = format == 1 ? bundle : bundle.getChildFile ("Contents/old.txt");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (format == 1 ? "old clap" : "old"));
}

void expectOldBundle (const juce::File& folder, int format)
{
    SCOPED_TRACE (bundleNames[format]);
    const auto bundle = folder.getChildFile (bundleNames[format]);

    if (format == 1)
    {
        EXPECT_EQ (bundle.loadFileAsString(), "old clap");
    }
    else
    {
        EXPECT_EQ (bundle.getChildFile ("Contents/old.txt").loadFileAsString(), "old");
        EXPECT_EQ (bundle.findChildFiles (juce::File::findFiles, true).size(), 1);
    }
}

// The click as the framework delivers it, then long enough for the button's click flash
// and every state report that follows it.
void clickAndSettle (MainComponentTestAccess& access, const juce::String& name)
{
    access.click (name);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    access.waitForDeletions();
}

// Every entry under root with its kind, permissions and contents, to compare a tree
// byte for byte before and after.
std::map<std::string, std::string> snapshot (const juce::File& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    const fs::path base (root.getFullPathName().toStdString());

    for (const auto& entry : fs::recursive_directory_iterator (base))
    {
        const auto& path = entry.path();
        auto& record = entries[fs::relative (path, base).string()];
        record = std::to_string (modeOf (juce::File (path.string())));

        if (entry.is_symlink())
            record += " -> " + fs::read_symlink (path).string();
        else if (entry.is_regular_file())
            record += " " + juce::File (path.string()).loadFileAsString().toStdString();
    }

    return entries;
}

std::uint32_t read32 (const std::string& bytes, size_t at)
{
    return (std::uint32_t) (unsigned char) bytes[at] | (std::uint32_t) (unsigned char) bytes[at + 1] << 8
           | (std::uint32_t) (unsigned char) bytes[at + 2] << 16 | (std::uint32_t) (unsigned char) bytes[at + 3] << 24;
}

void write32 (std::string& bytes, size_t at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + (size_t) k] = (char) ((value >> (8 * k)) & 0xff);
}

// Where an entry lies in a zip archive: its local header, its directory record and its
// data, found by its name, which both headers repeat.
struct EntryPlace
{
    size_t local = 0, central = 0, data = 0;
    std::uint32_t compressedSize = 0;

    explicit EntryPlace (const std::string& zip, const std::string& name)
    {
        const auto inLocal = zip.find (name);
        const auto inCentral = zip.find (name, inLocal + 1);
        EXPECT_NE (inCentral, std::string::npos) << name;
        local = inLocal - 30;
        central = inCentral - 46;
        EXPECT_EQ (read32 (zip, local), 0x04034b50u);
        EXPECT_EQ (read32 (zip, central), 0x02014b50u);
        data = inLocal + name.size() + ((unsigned char) zip[local + 28] | (unsigned char) zip[local + 29] << 8);
        compressedSize = read32 (zip, local + 18);
    }

    // Changes a field that both headers record: offsets 14, 18, 22 in the local header
    // (CRC, compressed and unpacked size) are 16, 20, 24 in the directory record.
    void change (std::string& zip, size_t localOffset, const std::function<std::uint32_t (std::uint32_t)>& how) const
    {
        write32 (zip, local + localOffset, how (read32 (zip, local + localOffset)));
        write32 (zip, central + localOffset + 2, how (read32 (zip, central + localOffset + 2)));
    }

    // Renames the entry in both headers; the new name has the same length.
    void rename (std::string& zip, const std::string& from, const std::string& to) const
    {
        zip.replace (local + 30, from.size(), to);
        zip.replace (central + 46, from.size(), to);
    }
};

void expectDoneState (MainComponentTestAccess& access)
{
    EXPECT_TRUE (access.installDone());
    for (auto name : { "VST3", "CLAP", "LV2", "SELECT_ALL", "INSTALL" })
        EXPECT_FALSE (access.button (name)->isVisible()) << name;
    for (auto name : { "EULA", "MANUAL", "WEBSITE", "SUPPORT", "CHANGES" })
        EXPECT_TRUE (access.button (name)->isVisible()) << name;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (access.selected (i));
}
} // namespace

using Selection = TestHome;
using Install = TestHome;
using InstallFailure = TestHome;

TEST_F (Selection, CardsToggleAndSelectAllOnlyEverSelects)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    access.click ("CLAP");
    EXPECT_TRUE (access.selected (1));
    access.click ("CLAP");
    EXPECT_FALSE (access.selected (1));

    access.click ("LV2");
    access.click ("SELECT_ALL");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (access.selected (i));

    access.click ("SELECT_ALL");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (access.selected (i));

    EXPECT_FALSE (access.installDone());
}

TEST_F (Selection, ShiftAloneDrivesUninstallMode)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    // Raw flags: 1 Shift, 2 Ctrl, 4 Alt; 16 and up are mouse buttons.
    struct Step
    {
        int rawFlags;
        bool uninstall;
    };
    const Step steps[] = {
        { 1, true }, // Shift held from the very first report
        { 0, false },
        { 2, false }, // Ctrl alone
        { 0, false },
        { 4, false }, // Alt alone
        { 3, true }, // Shift and Ctrl change together (Alt released)
        { 2, false }, // Shift released, Ctrl still down
        { 16, false }, // a mouse button is no modifier
        { 17, true },
        { 16 | 8, false },
        { 0, false },
    };

    for (const auto& step : steps)
    {
        access.modifierKeysChanged (step.rawFlags);
        EXPECT_EQ (access.uninstallMode(), step.uninstall) << "flags " << step.rawFlags;
    }
}

TEST_F (Install, EachSubsetInstallsExactlyTheSelectedFormats)
{
    for (int subset = 0; subset < 8; ++subset)
    {
        SCOPED_TRACE (subset);
        home.deleteRecursively();
        home.createDirectory();

        MainComponent screen;
        MainComponentTestAccess access (screen);

        for (int i = 0; i < 3; ++i)
            if ((subset >> i) & 1)
                access.click (format_names[i]);

        clickAndSettle (access, "INSTALL");

        for (int i = 0; i < 3; ++i)
        {
            const auto folder = home.getChildFile (folderNames[i]);

            if ((subset >> i) & 1)
                expectInstalled (folder, i);
            else
                EXPECT_FALSE (folder.exists()) << "untouched: " << folderNames[i];
        }

        expectDoneState (access);
        EXPECT_FALSE (access.installFailed());
        EXPECT_EQ (access.status(), "");
    }
}

TEST_F (Install, ReplacesWhateverIsAtTheBundlePlace)
{
    // An old VST3 folder with extra files, an old CLAP file, and for LV2 a symbolic link
    // to a bundle kept elsewhere, which must survive untouched.
    const auto elsewhere = home.getChildFile ("elsewhere");
    makeOldBundle (elsewhere, 2);
    makeOldBundle (home.getChildFile (".vst3"), 0);
    makeOldBundle (home.getChildFile (".clap"), 1);
    ASSERT_TRUE (home.getChildFile (".lv2").createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Lumbra.lv2").createSymbolicLink (home.getChildFile (".lv2/Lumbra.lv2"), false));

    MainComponent screen;
    MainComponentTestAccess access (screen);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (access.selected (i)) << "installed bundles start selected";

    clickAndSettle (access, "INSTALL");

    for (int i = 0; i < 3; ++i)
    {
        expectInstalled (home.getChildFile (folderNames[i]), i);
        expectNoLeftovers (home.getChildFile (folderNames[i]));
    }

    expectOldBundle (elsewhere, 2);
    EXPECT_FALSE (access.installFailed());
}

TEST_F (Install, DanglingLinkAndMissingFoldersOnTheWay)
{
    ASSERT_TRUE (home.getChildFile (".clap").createDirectory());
    ASSERT_TRUE (home.getChildFile ("gone").createSymbolicLink (home.getChildFile (".clap/Lumbra.clap"), false));

    std::array<bool, 3> selected { true, true, false };
    const std::array<juce::File, 3> folders { home.getChildFile ("a/b/vst3"), home.getChildFile (".clap"), juce::File() };

    EXPECT_TRUE (installFormats (selected, folders, "Lumbra", false, embeddedArchives()).failedFormats.isEmpty());
    expectInstalled (folders[0], 0);
    expectInstalled (folders[1], 1);
    EXPECT_FALSE (home.getChildFile ("gone").exists());
}

TEST_F (Install, PermissionsDoNotDependOnTheUmask)
{
    const auto previous = ::umask (077);
    std::array<bool, 3> selected { true, true, true };
    const std::array<juce::File, 3> folders { home.getChildFile (".vst3"), home.getChildFile (".clap"), home.getChildFile (".lv2") };
    const auto failed = installFormats (selected, folders, "Lumbra", false, embeddedArchives()).failedFormats;
    ::umask (previous);

    EXPECT_TRUE (failed.isEmpty());
    for (int i = 0; i < 3; ++i)
        expectInstalled (folders[(size_t) i], i);

    // The figures that matter to a plug-in host, spelled out.
    EXPECT_EQ (modeOf (home.getChildFile (".vst3/Lumbra.vst3/Contents/x86_64-linux/Lumbra.so")), 0755);
    EXPECT_EQ (modeOf (home.getChildFile (".vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json")), 0644);
    EXPECT_EQ (modeOf (home.getChildFile (".clap/Lumbra.clap")), 0755);
    EXPECT_EQ (modeOf (home.getChildFile (".lv2/Lumbra.lv2")), 0755);
    EXPECT_EQ (modeOf (home.getChildFile (".lv2/Lumbra.lv2/manifest.ttl")), 0644);
}

TEST_F (Install, ShiftClickUninstallsTheSelectedBundles)
{
    for (int i = 0; i < 2; ++i)
        makeOldBundle (home.getChildFile (folderNames[i]), i);

    const auto elsewhere = home.getChildFile ("elsewhere");
    makeOldBundle (elsewhere, 2);
    ASSERT_TRUE (home.getChildFile (".lv2").createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Lumbra.lv2").createSymbolicLink (home.getChildFile (".lv2/Lumbra.lv2"), false));

    MainComponent screen;
    MainComponentTestAccess access (screen);
    access.click ("CLAP"); // leaves VST3 and the LV2 link selected
    access.modifierKeysChanged (1);
    clickAndSettle (access, "INSTALL");
    access.modifierKeysChanged (0); // releasing Shift afterwards changes nothing on disk

    EXPECT_FALSE (home.getChildFile (".vst3/Lumbra.vst3").exists());
    expectOldBundle (home.getChildFile (".clap"), 1);
    EXPECT_FALSE (home.getChildFile (".lv2/Lumbra.lv2").isSymbolicLink());
    expectOldBundle (elsewhere, 2);
    EXPECT_TRUE (home.getChildFile (".vst3").isDirectory()) << "only the bundle goes";

    expectDoneState (access);
    EXPECT_FALSE (access.installFailed());
    EXPECT_EQ (access.status(), "");
}

TEST_F (Install, NothingSelectedStillFinishesWithoutTouchingTheDisk)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    clickAndSettle (access, "INSTALL");

    expectDoneState (access);
    EXPECT_FALSE (access.installFailed());
    for (auto folder : folderNames)
        EXPECT_FALSE (home.getChildFile (folder).exists());
}

TEST_F (InstallFailure, FolderWithoutWritePermission)
{
    if (runsElsewhereAsUnprivilegedUser())
        return;

    const auto vst3 = home.getChildFile (".vst3");
    makeOldBundle (vst3, 0);
    ASSERT_EQ (::chmod (vst3.getFullPathName().toRawUTF8(), 0555), 0);

    {
        MainComponent screen;
        MainComponentTestAccess access (screen);
        access.click ("SELECT_ALL");
        clickAndSettle (access, "INSTALL");

        expectDoneState (access);
        EXPECT_TRUE (access.installFailed());
        EXPECT_EQ (access.status(), "Could not install VST3");

        // Hover help that ends gives the line back to the failure, every time.
        for (auto name : { "EULA", "CHANGES", "EULA" })
        {
            access.setStatus ("Click to read End-User License Agreement");
            access.reportStateChange (name);
            EXPECT_EQ (access.status(), "Could not install VST3") << name;
        }
    }

    expectOldBundle (vst3, 0);
    expectNoLeftovers (vst3);
    expectInstalled (home.getChildFile (".clap"), 1);
    expectInstalled (home.getChildFile (".lv2"), 2);

    // Uninstalling from there fails too, and says so; all three start selected.
    {
        MainComponent screen;
        MainComponentTestAccess access (screen);
        access.modifierKeysChanged (1);
        clickAndSettle (access, "INSTALL");

        EXPECT_TRUE (access.installFailed());
        EXPECT_EQ (access.status(), "Could not uninstall VST3");
        EXPECT_FALSE (home.getChildFile (".clap/Lumbra.clap").exists());
        EXPECT_FALSE (home.getChildFile (".lv2/Lumbra.lv2").exists());
    }

    // Nothing of the bundle was deleted: it could not be moved out of its place.
    expectOldBundle (vst3, 0);
    expectNoLeftovers (vst3);

    ::chmod (vst3.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (InstallFailure, CorruptArchivesLeaveTheOldBundles)
{
    for (int i = 0; i < 3; ++i)
        makeOldBundle (home.getChildFile (folderNames[i]), i);

    // VST3: cut short, so the archive's directory is gone. CLAP: the compressed data
    // of its one entry overwritten in the middle.
    auto archives = embeddedArchives();
    const juce::MemoryBlock truncated (archives[0].data, archives[0].size / 2);
    juce::MemoryBlock damaged (archives[1].data, archives[1].size);
    {
        const auto* bytes = static_cast<const unsigned char*> (damaged.getData());
        const int dataStart = 30 + (bytes[26] | bytes[27] << 8) + (bytes[28] | bytes[29] << 8);
        const int compressed = (int) (bytes[18] | bytes[19] << 8 | bytes[20] << 16 | bytes[21] << 24);
        ASSERT_GT (compressed, 64);
        for (int k = compressed / 2; k < compressed / 2 + 32; ++k)
            damaged[(size_t) (dataStart + k)] = (char) 0xa5;
    }
    archives[0] = { static_cast<const char*> (truncated.getData()), truncated.getSize(), false };
    archives[1] = { static_cast<const char*> (damaged.getData()), damaged.getSize(), false };

    MainComponent screen;
    MainComponentTestAccess access (screen);
    access.installFrom (archives);

    EXPECT_TRUE (access.installFailed());
    EXPECT_EQ (access.status(), "Could not install VST3, CLAP");
    expectOldBundle (home.getChildFile (".vst3"), 0);
    expectOldBundle (home.getChildFile (".clap"), 1);
    expectInstalled (home.getChildFile (".lv2"), 2);
    for (auto folder : folderNames)
        expectNoLeftovers (home.getChildFile (folder));
}

// A damaged archive fails its format, whatever the damage, and the old bundle stays byte
// for byte: every entry is checked against the size and CRC-32 the archive records.
TEST_F (InstallFailure, DamagedArchivesKeepTheOldBundle)
{
    const std::string library = "Lumbra.vst3/Contents/x86_64-linux/Lumbra.so";
    const std::string moduleInfo = "Lumbra.vst3/Contents/Resources/moduleinfo.json";
    const auto intact = [] {
        const auto archive = embeddedArchives()[0];
        return std::string (archive.data, archive.size);
    }();

    struct Case
    {
        const char* what;
        std::function<void (std::string&)> damage;
        bool installs = false;
    };

    const auto flip = [] (size_t count, std::function<size_t (const EntryPlace&)> where, const std::string& name) {
        return [=] (std::string& zip) {
            const EntryPlace entry (zip, name);
            for (size_t k = 0; k < count; ++k)
                zip[where (entry) + k] = (char) (zip[where (entry) + k] ^ 0x5a);
        };
    };

    const Case cases[] = {
        { "the intact archive", [] (std::string&) {}, true },
        { "first byte of the library's data flipped", flip (1, [] (const EntryPlace& e) { return e.data; }, library) },
        { "bytes in the middle of the library's data flipped",
          flip (8, [] (const EntryPlace& e) { return e.data + e.compressedSize / 2; }, library) },
        { "byte near the end of the library's data flipped",
          flip (1, [] (const EntryPlace& e) { return e.data + e.compressedSize - 3; }, library) },
        { "byte of the module information's data flipped",
          flip (1, [] (const EntryPlace& e) { return e.data + e.compressedSize / 2; }, moduleInfo) },
        { "wrong CRC recorded for the library",
          [&] (std::string& zip) { EntryPlace (zip, library).change (zip, 14, [] (std::uint32_t v) { return v ^ 1u; }); } },
        { "wrong CRC recorded for the module information",
          [&] (std::string& zip) { EntryPlace (zip, moduleInfo).change (zip, 14, [] (std::uint32_t v) { return ~v; }); } },
        { "library recorded one byte longer than its data",
          [&] (std::string& zip) { EntryPlace (zip, library).change (zip, 22, [] (std::uint32_t v) { return v + 1; }); } },
        { "library recorded one byte shorter than its data",
          [&] (std::string& zip) { EntryPlace (zip, library).change (zip, 22, [] (std::uint32_t v) { return v - 1; }); } },
        { "library's compressed data cut short",
          [&] (std::string& zip) { EntryPlace (zip, library).change (zip, 18, [] (std::uint32_t v) { return v / 2; }); } },
        { "archive cut in half", [] (std::string& zip) { zip.resize (zip.size() / 2); } },
        { "an entry outside the bundle",
          [&] (std::string& zip) {
              EntryPlace (zip, moduleInfo).rename (zip, "Lumbra.vst3/", "Lumbra.vst4/");
          } },
        { "an entry climbing out of the bundle",
          [&] (std::string& zip) {
              EntryPlace (zip, moduleInfo).rename (zip, "Lumbra.vst3/Contents/", "Lumbra.vst3/../ABCDE/");
          } },
    };

    const auto vst3 = home.getChildFile (".vst3");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        emptyFolder (home);
        makeOldBundle (vst3, 0);
        const auto before = snapshot (vst3);

        auto zip = intact;
        c.damage (zip);
        ArchiveTable archives;
        archives[0] = { zip.data(), zip.size(), false };
        std::array<bool, 3> selected { true, false, false };
        const std::array<juce::File, 3> folders { vst3, juce::File(), juce::File() };

        const auto failed = installFormats (selected, folders, "Lumbra", false, archives).failedFormats;

        if (c.installs)
        {
            EXPECT_TRUE (failed.isEmpty());
            expectInstalled (vst3, 0);
        }
        else
        {
            EXPECT_EQ (failed, juce::Array<int> { 0 });
            EXPECT_EQ (snapshot (vst3), before);
        }

        expectNoLeftovers (vst3);
        EXPECT_FALSE (home.getChildFile (".vst3/../ABCDE").exists());
    }
}

// Parts of an old bundle that its owner made read-only go with it, on install and on
// uninstall, and leave no hidden copy behind.
TEST_F (Install, ReadOnlyFoldersOfAnOldBundleGoWithIt)
{
    if (runsElsewhereAsUnprivilegedUser())
        return;

    for (bool uninstall : { false, true })
    {
        SCOPED_TRACE (uninstall ? "uninstall" : "install");
        const auto vst3 = home.getChildFile (".vst3");
        const auto bundle = vst3.getChildFile ("Lumbra.vst3");
        makeOldBundle (vst3, 0);
        ASSERT_TRUE (bundle.getChildFile ("Contents/locked/inner/file.txt").create().wasOk());

        for (auto path : { "Contents/locked/inner", "Contents/locked", "Contents", "" })
            ASSERT_EQ (::chmod (bundle.getChildFile (path).getFullPathName().toRawUTF8(), 0555), 0);

        const bool done = uninstall ? removeBundle (bundle) : installBundle (bundle, embeddedArchives()[0]);

        EXPECT_TRUE (done);
        if (uninstall)
            EXPECT_FALSE (bundle.exists());
        else
            expectInstalled (vst3, 0);

        expectNoLeftovers (vst3);
    }
}

// Work folders as the installer makes them, for tests about what a killed run leaves:
// a live one is held as the instance that made it holds it, and a dead one is what is
// left once that instance is gone.
class WorkFolderMaker
{
public:
    WorkFolderMaker (const juce::File& formatFolder, const std::string& bundleName)
    {
        EXPECT_TRUE (formatFolder.createDirectory());
        parent = openFolder (formatFolder.getFullPathName().toStdString());
        work = WorkFolder::create (parent.get(), bundleName);
        EXPECT_TRUE (work.has_value());
        const auto link = juce::File ("/proc/self/fd/" + juce::String (work.has_value() ? work->fd() : -1));
        folder = link.getLinkedTarget();
    }

    // The maker dies: the lock goes, the folder and what it holds stay.
    juce::File die()
    {
        if (work.has_value())
            work->keep();

        work.reset();
        return folder;
    }

    juce::File folder;

private:
    UniqueFd parent;
    std::optional<WorkFolder> work;
};

juce::File deadWorkFolder (const juce::File& formatFolder, int format,
                           const std::function<void (const juce::File&)>& fill = {})
{
    WorkFolderMaker maker (formatFolder, bundleNames[format]);
    if (fill)
        fill (maker.folder);
    return maker.die();
}

// Everything under root but the bundles themselves, byte for byte, links by target.
std::map<std::string, std::string> snapshotBesideBundles (const juce::File& root)
{
    auto entries = snapshot (root);

    for (auto it = entries.begin(); it != entries.end();)
    {
        bool inBundle = false;
        for (int i = 0; i < 3; ++i)
            inBundle = inBundle || it->first.rfind (std::string (folderNames[i]) + "/" + bundleNames[i], 0) == 0;

        it = inBundle ? entries.erase (it) : std::next (it);
    }

    return entries;
}

void writeText (const juce::File& f, const juce::String& text)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    ASSERT_TRUE (f.replaceWithText (text));
}

// Entries of the user's named like the installer's work folders, whatever their ending,
// and a work folder's marker copied or made up, are not the installer's to delete.
// Install and uninstall of every format leave each byte for byte, while a real work
// folder of a killed run still goes.
TEST_F (Install, UsersLookAlikeEntriesStayByteForByte)
{
    struct LookAlike
    {
        const char* what;
        const char* suffix; // after "." and the bundle's name
        std::function<void (const juce::File&)> make;
    };

    const auto mine = home.getChildFile ("mine");
    writeText (mine.getChildFile ("notes.txt"), "the user's notes");

    const LookAlike lookAlikes[] = {
        { "a folder with a year for an ending", ".old-2024",
          [] (const juce::File& f) { writeText (f.getChildFile ("notes.txt"), "notes"); } },
        { "a folder with a word of hex digits", ".staging-beef",
          [] (const juce::File& f) { writeText (f.getChildFile ("notes.txt"), "notes"); } },
        { "a file with a word of hex digits", ".staging-cafe", [] (const juce::File& f) { writeText (f, "cafe"); } },
        { "a file with an old ending", ".old-face", [] (const juce::File& f) { writeText (f, "face"); } },
        { "a folder with the very name the installer gives, no marker", ".staging-0123456789abcdef",
          [] (const juce::File& f) { writeText (f.getChildFile ("Lumbra/notes.txt"), "notes"); } },
        { "a folder with a made-up marker", ".staging-00000000000beef0",
          [] (const juce::File& f) {
              writeText (f.getChildFile (".stashkeep-work"), "stashkeep work folder 1 2\n");
              writeText (f.getChildFile ("aside/notes.txt"), "notes");
          } },
        { "a link to a folder of the user's", ".staging-1111111111111111",
          [&] (const juce::File& f) { ASSERT_TRUE (mine.createSymbolicLink (f, false)); } },
        { "a link to a file", ".staging-2222222222222222",
          [&] (const juce::File& f) { ASSERT_TRUE (mine.getChildFile ("notes.txt").createSymbolicLink (f, false)); } },
        { "a FIFO", ".staging-3333333333333333",
          [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a folder with the very name and mode, holding another work folder's marker", ".staging-4444444444444444",
          [&] (const juce::File& f) {
              const auto donor = deadWorkFolder (mine.getChildFile (".vst3"), 0);
              ASSERT_EQ (::mkdir (f.getFullPathName().toRawUTF8(), (mode_t) modeOf (donor)), 0);
              ASSERT_EQ (modeOf (f), modeOf (donor));
              ASSERT_TRUE (donor.getChildFile (".stashkeep-work").copyFileTo (f.getChildFile (".stashkeep-work")));
              writeText (f.getChildFile ("aside/notes.txt"), "notes");
          } },
    };

    std::vector<juce::File> killed;

    for (int i = 0; i < 3; ++i)
    {
        const auto folder = home.getChildFile (folderNames[i]);

        for (const auto& lookAlike : lookAlikes)
            lookAlike.make (folder.getChildFile ("." + juce::String (bundleNames[i]) + lookAlike.suffix));

        // A killed install's folder, with the old bundle it had exchanged out, and a copy
        // of it that the user made: a copy is not the folder the installer made.
        killed.push_back (deadWorkFolder (folder, i, [&] (const juce::File& work) { makeOldBundle (work, i); }));
        std::filesystem::copy (killed.back().getFullPathName().toStdString(),
                               folder.getChildFile ("." + juce::String (bundleNames[i]) + ".staging-feedfacefeedface")
                                   .getFullPathName().toStdString(),
                               std::filesystem::copy_options::recursive);
    }

    for (const auto& work : killed)
        ASSERT_TRUE (work.isDirectory());

    // What must stay: everything but the killed runs' folders, which are set apart for a
    // moment while it is recorded.
    const auto tempCopy = home.getSiblingFile (home.getFileName() + "-killed");
    std::vector<juce::File> keptCopies;
    for (size_t k = 0; k < killed.size(); ++k)
    {
        keptCopies.push_back (tempCopy.getChildFile (juce::String ((int) k)));
        ASSERT_TRUE (tempCopy.createDirectory());
        ASSERT_EQ (::rename (killed[k].getFullPathName().toRawUTF8(), keptCopies.back().getFullPathName().toRawUTF8()), 0);
    }
    const auto before = snapshotBesideBundles (home);
    for (size_t k = 0; k < killed.size(); ++k)
        ASSERT_EQ (::rename (keptCopies[k].getFullPathName().toRawUTF8(), killed[k].getFullPathName().toRawUTF8()), 0);
    tempCopy.deleteRecursively();

    const std::array<juce::File, 3> folders { home.getChildFile (".vst3"), home.getChildFile (".clap"), home.getChildFile (".lv2") };

    for (bool uninstall : { false, true, true })
    {
        SCOPED_TRACE (uninstall ? "uninstall" : "install");
        FailIfStuck failIfStuck (60);
        std::array<bool, 3> selected { true, true, true };
        EXPECT_TRUE (installFormats (selected, folders, "Lumbra", uninstall, embeddedArchives()).failedFormats.isEmpty());

        for (const auto& work : killed)
            EXPECT_FALSE (work.exists()) << work.getFileName();

        EXPECT_EQ (snapshotBesideBundles (home), before);
    }
}
// The folder of a run still going on in another instance is never touched; once that
// instance is gone, the next install or uninstall of the format removes it, read-only
// parts included.
TEST_F (Install, DeadWorkFoldersGoButNotThoseInUse)
{
    const auto vst3 = home.getChildFile (".vst3");
    const auto dead = deadWorkFolder (vst3, 0, [] (const juce::File& work) {
        makeOldBundle (work, 0);
        ASSERT_EQ (::chmod (work.getChildFile ("Lumbra.vst3/Contents").getFullPathName().toRawUTF8(), 0555), 0);
    });
    WorkFolderMaker live (vst3, "Lumbra.vst3");
    makeOldBundle (live.folder, 0);

    EXPECT_TRUE (installBundle (vst3.getChildFile ("Lumbra.vst3"), embeddedArchives()[0]));
    EXPECT_FALSE (dead.exists());
    expectOldBundle (live.folder, 0);

    live.die();
    EXPECT_TRUE (removeBundle (vst3.getChildFile ("Lumbra.vst3")));
    EXPECT_FALSE (live.folder.exists());
    EXPECT_FALSE (vst3.getChildFile ("Lumbra.vst3").exists());
    expectNoLeftovers (vst3);
}

// A run killed while the old bundle waited in its work folder, its place empty, as on a
// file system that cannot exchange two entries: the old bundle is still the installed
// one. The next start puts it back before the screen shows anything; the next install or
// uninstall does so too before its own work, and a bundle that another run has put in
// the place since wins over the old copy.
TEST_F (Install, BundleSetAsideByAKilledRunGoesBack)
{
    enum class Next
    {
        start,
        install,
        uninstall
    };

    struct Case
    {
        const char* what;
        Next next;
        bool placeTaken; // a newer bundle already there
    };

    const Case cases[] = {
        { "the next start", Next::start, false },
        { "the next start, with the place taken", Next::start, true },
        { "the next install", Next::install, false },
        { "the next install, with the place taken", Next::install, true },
        { "the next uninstall", Next::uninstall, false },
        { "the next uninstall, with the place taken", Next::uninstall, true },
    };

    for (int format : { 0, 1 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (bundleNames[format]) + ", " + c.what);
            emptyFolder (home);
            const auto folder = home.getChildFile (folderNames[format]);
            const auto bundle = folder.getChildFile (bundleNames[format]);
            const auto work = deadWorkFolder (folder, format, [&] (const juce::File& w) {
                makeOldBundle (w, format);
                ASSERT_TRUE (w.getChildFile (bundleNames[format]).moveFileTo (w.getChildFile ("aside")));
            });

            if (c.placeTaken)
                writeText (format == 1 ? bundle : bundle.getChildFile ("newer.txt"), "newer");

            if (c.next == Next::start)
            {
                MainComponent screen;
                MainComponentTestAccess access (screen);
                EXPECT_TRUE (access.selected (format)) << "starts as installed";

                if (c.placeTaken)
                    EXPECT_EQ ((format == 1 ? bundle : bundle.getChildFile ("newer.txt")).loadFileAsString(), "newer");
                else
                    expectOldBundle (folder, format);

                // The start deletes nothing; the next install clears up.
                EXPECT_TRUE (work.isDirectory());
                EXPECT_TRUE (installBundle (bundle, embeddedArchives()[(size_t) format]));
            }
            else if (c.next == Next::install)
            {
                EXPECT_TRUE (installBundle (bundle, embeddedArchives()[(size_t) format]));
            }
            else
            {
                EXPECT_TRUE (removeBundle (bundle));
            }

            if (c.next == Next::uninstall)
                EXPECT_FALSE (bundle.exists());
            else
                expectInstalled (folder, format);

            expectNoLeftovers (folder);
        }
    }
}

// A file system mounted again comes back under another device number, and some give
// their entries other inode numbers each time; a copy of the whole home with its modes
// gives both. The work folders of runs killed before the copy are still known in it: the
// next start puts back an old bundle that waited set aside with its place empty, and the
// next install or uninstall removes every one of them, also the one that held an old
// copy on its way out.
TEST_F (Install, WorkFoldersOfKilledRunsAreKnownInACopyOfTheHome)
{
    for (int format : { 0, 1 })
    {
        for (bool uninstall : { false, true })
        {
            SCOPED_TRACE (juce::String (bundleNames[format]) + (uninstall ? ", uninstall" : ", install"));
            emptyFolder (home);
            const auto earlier = home.getChildFile ("earlier").getChildFile (folderNames[format]);
            const auto setAside = deadWorkFolder (earlier, format, [&] (const juce::File& w) {
                makeOldBundle (w, format);
                ASSERT_TRUE (w.getChildFile (bundleNames[format]).moveFileTo (w.getChildFile ("aside")));
            });
            deadWorkFolder (earlier, format, [&] (const juce::File& w) {
                makeOldBundle (w, format);
                ASSERT_TRUE (w.getChildFile (bundleNames[format]).moveFileTo (w.getChildFile ("discarded")));
            });

            const auto folder = home.getChildFile (folderNames[format]);
            juce::ChildProcess copy;
            ASSERT_TRUE (copy.start (juce::StringArray { "cp", "-a", earlier.getFullPathName(), folder.getFullPathName() }));
            ASSERT_EQ (exitCodeOnceEnded (copy), 0u);
            const auto copied = folder.getChildFile (setAside.getFileName());
            ASSERT_TRUE (copied.isDirectory());
            ASSERT_NE (inodeOf (copied), inodeOf (setAside));
            ASSERT_TRUE (home.getChildFile ("earlier").deleteRecursively());

            {
                MainComponent screen;
                MainComponentTestAccess access (screen);
                EXPECT_TRUE (access.selected (format)) << "starts as installed";
                expectOldBundle (folder, format);
            }

            const auto bundle = folder.getChildFile (bundleNames[format]);

            if (uninstall)
            {
                EXPECT_TRUE (removeBundle (bundle));
                EXPECT_FALSE (bundle.exists());
            }
            else
            {
                EXPECT_TRUE (installBundle (bundle, embeddedArchives()[(size_t) format]));
                expectInstalled (folder, format);
            }

            expectNoLeftovers (folder);
        }
    }
}

// An earlier version marked its work folders with their device and inode numbers. What
// it left set aside before an update is still put back while those numbers hold.
TEST_F (Install, WorkFolderOfAnEarlierVersionIsStillKnown)
{
    const auto vst3 = home.getChildFile (".vst3");
    deadWorkFolder (vst3, 0, [] (const juce::File& w) {
        makeOldBundle (w, 0);
        ASSERT_TRUE (w.getChildFile ("Lumbra.vst3").moveFileTo (w.getChildFile ("aside")));
        struct stat info {};
        ASSERT_EQ (::stat (w.getFullPathName().toRawUTF8(), &info), 0);
        ASSERT_TRUE (w.getChildFile (".stashkeep-work")
                         .replaceWithText ("stashkeep work folder " + juce::String ((juce::uint64) info.st_dev) + " "
                                           + juce::String ((juce::uint64) info.st_ino) + "\n",
                                           false, false, "\n"));
    });

    {
        MainComponent screen;
        MainComponentTestAccess access (screen);
        EXPECT_TRUE (access.selected (0));
        expectOldBundle (vst3, 0);
    }

    EXPECT_TRUE (installBundle (vst3.getChildFile ("Lumbra.vst3"), embeddedArchives()[0]));
    expectInstalled (vst3, 0);
    expectNoLeftovers (vst3);
}

// When the old bundle cannot go back (here its folder has become read-only), it stays
// set aside, never deleted, and the uninstall that needed it back says it failed. Once
// the folder is writable again, the next start restores it.
TEST_F (InstallFailure, SetAsideBundleThatCannotGoBackStays)
{
    if (runsElsewhereAsUnprivilegedUser())
        return;

    const auto vst3 = home.getChildFile (".vst3");
    const auto work = deadWorkFolder (vst3, 0, [] (const juce::File& w) {
        makeOldBundle (w, 0);
        ASSERT_TRUE (w.getChildFile ("Lumbra.vst3").moveFileTo (w.getChildFile ("aside")));
    });
    ASSERT_EQ (::chmod (vst3.getFullPathName().toRawUTF8(), 0555), 0);

    {
        MainComponent screen;
        MainComponentTestAccess access (screen);
        EXPECT_FALSE (access.selected (0));
        access.click ("VST3");
        access.modifierKeysChanged (1);
        clickAndSettle (access, "INSTALL");
        EXPECT_EQ (access.status(), "Could not uninstall VST3");
    }

    EXPECT_EQ (work.getChildFile ("aside/Contents/old.txt").loadFileAsString(), "old");
    ::chmod (vst3.getFullPathName().toRawUTF8(), 0755);

    MainComponent screen;
    MainComponentTestAccess access (screen);
    EXPECT_TRUE (access.selected (0));
    expectOldBundle (vst3, 0);
}

TEST_F (InstallFailure, FormatWithoutFolderGetsNoFileOperation)
{
    // A bundle at the file-system root would be the mistake: make sure none is there first.
    for (auto name : bundleNames)
        ASSERT_FALSE (juce::File ("/").getChildFile (name).exists());

    for (bool uninstall : { false, true })
    {
        SCOPED_TRACE (uninstall ? "uninstall" : "install");
        home.deleteRecursively();
        home.createDirectory();

        MainComponent screen;
        MainComponentTestAccess access (screen);
        access.setFormatFolder (1, juce::File());
        access.click ("SELECT_ALL");
        access.modifierKeysChanged (uninstall ? 1 : 0);
        clickAndSettle (access, "INSTALL");

        expectDoneState (access);
        EXPECT_TRUE (access.installFailed());
        EXPECT_EQ (access.status(), uninstall ? "Could not uninstall CLAP" : "Could not install CLAP");
        for (auto name : bundleNames)
            EXPECT_FALSE (juce::File ("/").getChildFile (name).exists());

        if (! uninstall)
        {
            expectInstalled (home.getChildFile (".vst3"), 0);
            expectInstalled (home.getChildFile (".lv2"), 2);
        }
    }
}

TEST (InstallFailureLine, NamesTheFailedFormatsInOrder)
{
    EXPECT_EQ (installFailureLine ({ 0, 2 }, false), "Could not install VST3, LV2");
    EXPECT_EQ (installFailureLine ({ 1 }, true), "Could not uninstall CLAP");
}
