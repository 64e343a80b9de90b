/*
 * Tests the plug-in bundle archives embedded in the program. Their central directories are read by
 * hand to check the entries' names, order, permission bits, Unix origin and compression method.
 * The framework's zip reader must then unpack every file to its recorded size. Other tests check
 * that each library starts with the ELF magic and that the bundle's module info parses with the
 * expected version. The last test runs the external bundle packer over a temporary tree with
 * unusual modes. It runs once keeping the files' own permissions and once with the standard ones.
 */
#include <juce_core/juce_core.h>

#include "BinaryData.h"
#include "ChildExit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace
{
// One central-directory entry. method stays -1 until it is read, and mode holds only the low
// twelve permission bits.
struct RawEntry
{
    juce::String name;
    int method = -1;
    int mode = 0;
    bool madeOnUnix = false;
};

// ZIP stores its integers little-endian, so the first byte is the low one.
int read16 (const unsigned char* p) { return p[0] | (p[1] << 8); }
juce::uint32 read32 (const unsigned char* p) { return (juce::uint32) read16 (p) | ((juce::uint32) read16 (p + 2) << 16); }

// Walks the central directory by hand: the framework's reader hides the compression
// method and the host system an entry was made on.
std::vector<RawEntry> centralDirectory (const char* data, int size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    std::vector<RawEntry> entries;
    // The end record is at least 22 bytes long, so the scan starts there and moves backward past
    // any archive comment. Without a comment it stops at once. Input shorter than 22 bytes gives
    // an empty list.
    int end = size - 22;

    while (end >= 0 && read32 (bytes + end) != 0x06054b50)
        --end;

    if (end < 0)
        return entries;

    // The end record holds the total entry count at offset 10 and the offset of the first central
    // header at 16.
    const int count = read16 (bytes + end + 10);
    auto pos = (int) read32 (bytes + end + 16);

    for (int i = 0; i < count; ++i)
    {
        const auto* h = bytes + pos;
        // EXPECT rather than ASSERT, so a bad signature is reported and the walk goes on.
        EXPECT_EQ (read32 (h), 0x02014b50u);
        RawEntry e;
        // The high byte of "version made by" is the host system, and 3 means Unix.
        e.madeOnUnix = (read16 (h + 4) >> 8) == 3;
        e.method = read16 (h + 10);
        // A Unix mode sits in the top half of the external attributes. For example, 0x41ED0000
        // shifted down gives 040755, and the mask leaves 0755. Setgid and sticky bits survive the
        // mask, so 02775 is kept.
        e.mode = (int) ((read32 (h + 38) >> 16) & 07777);
        const int nameLength = read16 (h + 28);
        e.name = juce::String::fromUTF8 (reinterpret_cast<const char*> (h + 46), nameLength);
        entries.push_back (e);
        // The next header follows the 46 fixed bytes and this entry's name, extra field and
        // comment.
        pos += 46 + nameLength + read16 (h + 30) + read16 (h + 32);
    }

    return entries;
}

struct Expected
{
    const char* name;
    int mode;
};

void checkArchive (const char* data, int size, std::initializer_list<Expected> expected)
{
    const auto entries = centralDirectory (data, size);
    // This stops the test before indexing past the end when the counts differ.
    ASSERT_EQ (entries.size(), expected.size());

    size_t i = 0;
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto& actual = entries[i++];
        EXPECT_EQ (actual.name, juce::String (e.name));
        EXPECT_EQ (actual.mode, e.mode);
        EXPECT_TRUE (actual.madeOnUnix);
        // Method 0 means stored and 8 means deflated.
        EXPECT_EQ (actual.method, actual.name.endsWith ("/") ? 0 : 8) << "folders stored, files deflated";
    }

    // The framework's reader sees the same entries and can unpack every file.
    juce::ZipFile zip (new juce::MemoryInputStream (data, (size_t) size, false), true);
    ASSERT_EQ (zip.getNumEntries(), (int) expected.size());

    for (int j = 0; j < zip.getNumEntries(); ++j)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (j));
        ASSERT_NE (in, nullptr);
        juce::MemoryBlock content;
        in->readIntoMemoryBlock (content);
        // Each stream must yield exactly the uncompressed size its entry records.
        EXPECT_EQ ((juce::int64) content.getSize(), zip.getEntry (j)->uncompressedSize);
    }
}

// Returns an empty string when no entry has this name. The ZipFile deletes the stream it was
// given.
juce::String entryText (const char* data, int size, const juce::String& name)
{
    juce::ZipFile zip (new juce::MemoryInputStream (data, (size_t) size, false), true);
    const int index = zip.getIndexOfFileName (name);

    if (index < 0)
        return {};

    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    return in->readEntireStreamAsString();
}
} // namespace

// Entries are expected in this order, each folder before its contents.
TEST (Archives, Vst3BundleLayout)
{
    checkArchive (BinaryData::vst3_zip, BinaryData::vst3_zipSize,
                  { { "Lumbra.vst3/", 0755 },
                    { "Lumbra.vst3/Contents/", 0755 },
                    { "Lumbra.vst3/Contents/x86_64-linux/", 0755 },
                    { "Lumbra.vst3/Contents/x86_64-linux/Lumbra.so", 0755 },
                    { "Lumbra.vst3/Contents/Resources/", 0755 },
                    { "Lumbra.vst3/Contents/Resources/moduleinfo.json", 0644 } });
}

TEST (Archives, ClapBundleLayout)
{
    checkArchive (BinaryData::clap_zip, BinaryData::clap_zipSize, { { "Lumbra.clap", 0755 } });
}

TEST (Archives, Lv2BundleLayout)
{
    checkArchive (BinaryData::lv2_zip, BinaryData::lv2_zipSize,
                  { { "Lumbra.lv2/", 0755 },
                    { "Lumbra.lv2/libLumbra.so", 0755 },
                    { "Lumbra.lv2/ui.ttl", 0644 },
                    { "Lumbra.lv2/manifest.ttl", 0644 },
                    { "Lumbra.lv2/dsp.ttl", 0644 } });
}

// The escape is split from "ELF" because "\x7fE" would be read as one longer hex escape.
TEST (Archives, LibrariesAreSharedObjects)
{
    const std::pair<const char*, int> archives[] = { { BinaryData::vst3_zip, BinaryData::vst3_zipSize },
                                                     { BinaryData::clap_zip, BinaryData::clap_zipSize },
                                                     { BinaryData::lv2_zip, BinaryData::lv2_zipSize } };
    const char* libraries[] = { "Lumbra.vst3/Contents/x86_64-linux/Lumbra.so", "Lumbra.clap", "Lumbra.lv2/libLumbra.so" };

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (entryText (archives[i].first, archives[i].second, libraries[i]).startsWith ("\x7f" "ELF")) << libraries[i];
}

// The module's top-level Version and its first class's Version must be read as separate fields.
TEST (Archives, ModuleInfoCarriesTheProductVersion)
{
    const auto text = entryText (BinaryData::vst3_zip, BinaryData::vst3_zipSize, "Lumbra.vst3/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (text.isNotEmpty());

    const auto info = juce::JSON::parse (text);
    ASSERT_TRUE (info.isObject());
    EXPECT_EQ (info["Version"].toString(), "1.0.0");

    const auto classes = info["Classes"];
    ASSERT_TRUE (classes.isArray());
    ASSERT_GT (classes.size(), 0);
    EXPECT_TRUE (classes[0]["Version"].toString().isNotEmpty());
    EXPECT_NE (classes[0]["Version"].toString(), "1.0.0") << "the nested version must not be mistaken for the module's";

    // Commas before closing braces, as the product's own build writes them.
    EXPECT_TRUE (text.removeCharacters (" \n\r\t").contains (",}"));
}

// A real build's files keep their own permissions in its archive; only bundles put
// together in the build folder, whose modes follow the builder's umask, get the fixed
// 0755 and 0644.
TEST (Archives, TheBundlePackerRecordsEachEntrysOwnPermissions)
{
    // A fresh, not yet existing child of the temp folder, so runs do not clash.
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ov_bundlezip", "", false);
    const auto bundle = folder.getChildFile ("Lumbra.vst3");

    struct Made
    {
        const char* name; // folders end with "/"
        int mode;
        int standardMode;
    };

    // standardMode is what --standard-modes must record. In this table, entries with any execute
    // bit get 0755 and the others 0644, for example 0700 becomes 0755 and 0600 becomes 0644.
    const Made made[] = {
        {"Lumbra.vst3/", 0750, 0755},
        {"Lumbra.vst3/Contents/", 02775, 0755},
        {"Lumbra.vst3/Contents/plugin.so", 0700, 0755},
        {"Lumbra.vst3/Contents/private.json", 0600, 0644},
        {"Lumbra.vst3/Contents/shared.json", 0664, 0644},
        {"Lumbra.vst3/Contents/tool", 0751, 0755},
    };

    for (const auto& m : made)
    {
        const auto f = folder.getChildFile (m.name);
        // Folders are made as directories and files get their own name as text, so every file has
        // content.
        ASSERT_TRUE (juce::String (m.name).endsWith ("/") ? f.createDirectory().wasOk() : f.replaceWithText (m.name));
    }

    // Deepest first, so that a folder's own mode never keeps its contents from being made.
    for (auto m = std::rbegin (made); m != std::rend (made); ++m)
        ASSERT_EQ (::chmod (folder.getChildFile (m->name).getFullPathName().toRawUTF8(), (mode_t) m->mode), 0);

    // The same tree is packed twice, once with each option, into out.zip. That file sits beside
    // the bundle rather than inside it, so it is never packed itself.
    for (const bool standard : {false, true})
    {
        SCOPED_TRACE (standard ? "standard modes" : "own modes");
        const auto zip = folder.getChildFile ("out.zip");
        // The packer takes the output archive, then the bundle folder, and the flag goes in front
        // of both.
        juce::StringArray command{OV_BUNDLEZIP, zip.getFullPathName(), bundle.getFullPathName()};

        if (standard)
            command.insert (1, "--standard-modes");

        juce::ChildProcess packer;
        ASSERT_TRUE (packer.start (command));
        // The output is read before the exit code so that it can be shown if the packer fails.
        const auto output = packer.readAllProcessOutput();
        ASSERT_EQ (exitCodeOnceEnded (packer), 0u) << output;

        juce::MemoryBlock data;
        ASSERT_TRUE (zip.loadFileAsData (data));
        const auto entries = centralDirectory (static_cast<const char*> (data.getData()), (int) data.getSize());
        // The archive must list exactly the six made paths, in the table's order.
        ASSERT_EQ (entries.size(), std::size (made));

        for (size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE (made[i].name);
            EXPECT_EQ (entries[i].name, juce::String (made[i].name));
            EXPECT_EQ (entries[i].mode, standard ? made[i].standardMode : made[i].mode);
        }
    }

    ::chmod (bundle.getFullPathName().toRawUTF8(), 0755);
    // This removes the whole temporary tree, including out.zip.
    folder.deleteRecursively();
}
