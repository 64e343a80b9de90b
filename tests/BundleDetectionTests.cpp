/*
 * Tests the installer's bundle detection. Given a format folder, a product name, a carried version
 * and a format index, detectBundle reports the bundle's path, whether something is there, the
 * version a VST3 bundle declares in its moduleinfo.json, and whether that version is lower than
 * the carried one. The fixture builds on TestHome and keeps one folder per format under the test
 * home. Table cases empty that home before writing only the entries they need, so no case sees
 * another's files. The cases cover malformed, oversized and deeply nested module information,
 * natural version order, every kind of entry at the bundle path, and rereading the disk on each
 * call.
 */
#include <juce_core/juce_core.h>

#include "BinaryData.h"
#include "ModuleInfoShapes.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "installer/BundleDetection.h"
#include "installer/ModuleInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Format indices for detectBundle, bundleFileFor and isBundleInstalled, and also positions in the
// fixture's folders array, so their order has to follow the order SetUp builds that array in.
constexpr int vst3 = 0, clap = 1, lv2 = 2;

// The fixed text around the padding and the version is 23 characters. For padding 0 and version
// "0.5" the result is 26 bytes, so padded (limit - 40, "0.5") comes to limit - 14 bytes, under the
// limit, and padded (limit, "0.5") comes to limit + 26 bytes, over it.
std::string padded (size_t padding, const std::string& version)
{
    return "{\"pad\":\"" + std::string (padding, 'x') + "\",\"Version\":\"" + version + "\"}";
}

// nested (3) gives "[[[]]]", empty arrays depth levels deep. Placed as a member value, the
// enclosing object adds one level, so nested (255) makes 256 levels in all and nested (256) makes
// 257.
std::string nested (size_t depth) { return std::string (depth, '[') + std::string (depth, ']'); }
} // namespace

class BundleDetection : public TestHome
{
protected:
    // Runs TestHome's setup before reading home, so the three folders sit under the home that
    // setup provides. The folders are only named here, not created.
    void SetUp() override
    {
        TestHome::SetUp();
        folders = {home.getChildFile (".vst3"), home.getChildFile (".clap"), home.getChildFile (".lv2")};
    }

    // With the default carried "1.0.0", needsUpdate is expected only where the declared version
    // compares below 1.0.0.
    BundleState detect (int format, const juce::String& carried = "1.0.0") const
    {
        return detectBundle (folders[(size_t) format], "Lumbra", carried, format);
    }

    juce::File moduleInfo() const { return folders[0].getChildFile ("Lumbra.vst3/Contents/Resources/moduleinfo.json"); }

    // Empties the whole home, format folders included, so a case starts with no bundle in any
    // format.
    void freshHome() const { emptyFolder (home); }

    // Indexed by the format constants: vst3, clap, lv2.
    std::array<juce::File, 3> folders;
};

TEST_F (BundleDetection, VersionFromTheVst3ModuleInformation)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& info)> make; // nothing: the bundle has no module information
        const char* version;
        bool needsUpdate;
    };

    // text gives a writer that stores the content byte for byte. version builds on it to write a
    // one-member object with the value as a JSON string.
    auto text = [] (std::string content) { return [content] (const juce::File& f) { writeBytes (f, content); }; };
    auto version = [&text] (const char* v) { return text (std::string ("{\"Version\": \"") + v + "\"}"); };

    // The table shows the reading rules. Only a top-level member named exactly "Version", after
    // escapes are decoded, is read, and a later one replaces an earlier one. A string gives its
    // decoded text. A number gives its text as written, not a parsed value. true and false give
    // "1" and "0". null, objects, arrays and any parse error anywhere in the document give "".
    // needsUpdate follows only a non-empty version below 1.0.0. For example, "1.0" is lower, while
    // "1.10.0" is higher by numbers.
    const Case cases[] = {
        {"no module information", nullptr, "", false},
        {"empty", text (""), "", false},
        {"not JSON", text ("Version = 0.5"), "", false},
        {"an array at the top", text ("[{\"Version\": \"0.5\"}]"), "", false},
        {"a string at the top", text ("\"0.5\""), "", false},
        {"no Version", text ("{\"Name\": \"Lumbra\"}"), "", false},
        {"Version in other case", text ("{\"version\": \"0.5\", \"VERSION\": \"0.5\"}"), "", false},
        {"only the classes' Versions", text ("{\"Classes\": [{\"Version\": \"0.5\"}]}"), "", false},
        {"empty Version", version (""), "", false},
        {"Version as an object", text ("{\"Version\": {\"Major\": 0}}"), "", false},
        {"Version as an array", text ("{\"Version\": [\"0.5\"]}"), "", false},
        {"Version as a number", text ("{\"Version\": 2}"), "2", false},
        {"Version as a lower number", text ("{\"Version\": 0.5}"), "0.5", true},
        // The framework's reader wrapped this one to a negative number.
        {"Version as a number beyond 64 bits", text ("{\"Version\": 18446744073709551617}"), "18446744073709551617",
         false},
        {"Version as a number shown as written", text ("{\"Version\": 1.50, \"Build\": 1e3}"), "1.50", false},
        {"Version as a negative number beyond 64 bits", text ("{\"Version\": - 99999999999999999999}"),
         "- 99999999999999999999", true},
        {"the last top-level Version counts, by its decoded name",
         text ("{\"Version\": \"0.1\", \"x\": ['1', 2, {\"Version\": 3}], \"Vers\\u0069on\": 99999999999999999999,}"),
         "99999999999999999999", false},
        {"a number Version in a document with numbers in strings",
         text ("{\"Name\": \"2 \\\" 3\", \"Version\": 0.9, \"Note\": '4\\' 5'}"), "0.9", true},
        {"equal", version ("1.0.0"), "1.0.0", false},
        {"higher patch", version ("1.0.1"), "1.0.1", false},
        {"higher by numbers, lower by characters", version ("1.10.0"), "1.10.0", false},
        {"higher major", version ("2.0.0"), "2.0.0", false},
        {"lower", version ("0.9.9"), "0.9.9", true},
        {"shorter", version ("1.0"), "1.0", true},
        {"trailing commas", text ("{\"Version\": \"0.5\", \"Flags\": {\"a\": 1,},}"), "0.5", true},
        {"text after the object", text ("{\"Version\": \"0.5\"} and more"), "0.5", true},
        {"byte order mark", text ("\xef\xbb\xbf{\"Version\": \"0.5\"}"), "0.5", true},
        {"brackets inside strings", text ("{\"Name\": \"" + std::string (5000, '[') + "\", \"Version\": \"0.5\"}"),
         "0.5", true},
        {"Version true", text ("{\"Version\": true}"), "1", true},
        {"Version false", text ("{\"Version\": false}"), "0", true},
        {"Version null", text ("{\"Version\": null}"), "", false},
        {"escapes decoded", text ("{\"Version\": \"\\u0031.\\u0032\\/\\q\"}"), "1.2/q", false},
        {"single quotes around the value", text ("{\"Version\": '0.5'}"), "0.5", true},
        {"single quotes around the name", text ("{'Version': \"0.5\"}"), "", false},
        {"an error after the Version", text ("{\"Version\": \"0.5\", \"Name\": }"), "", false},
        {"an empty member name", text ("{\"Version\": \"0.5\", \"\": 1}"), "", false},
        // The framework takes the first character after a minus for a digit, whatever it is.
        {"Version as a number that begins oddly", text ("{\"Version\": -.5}"), "-.5", true},
        {"a number that takes a brace for a digit", text ("{\"Name\": -}, \"Version\": 0.5}"), "0.5", true},
        {"nested to the limit", text ("{\"Version\": \"0.5\", \"x\": " + nested (255) + "}"), "0.5", true},
        {"nested a level deeper", text ("{\"Version\": \"0.5\", \"x\": " + nested (256) + "}"), "", false},
        // Nested arrays sent the framework's reader into a stack overflow at every paint.
        {"nested far too deeply", text ("{\"Version\": \"0.5\", \"x\": " + std::string (200000, '[')), "", false},
        {"nested far too deeply where a count of brackets outside strings sees a string",
         text ("{\"Version\": \"0.5\", \"x\": [-'1, " + nested (100000) + "]}"), "", false},
        {"text after the object nested too deeply", text ("{\"Version\": \"0.5\"}" + std::string (300, '[')), "",
         false},
        {"just under the size limit", text (padded (moduleInfoSizeLimit - 40, "0.5")), "0.5", true},
        {"larger than any module information", text (padded (moduleInfoSizeLimit, "0.5")), "", false},
    };

    // Each case gets a fresh home and the Resources folder, so the bundle exists even when make is
    // null. That is why isInstalled is expected for every row.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshHome();
        ASSERT_TRUE (moduleInfo().getParentDirectory().createDirectory());

        if (c.make)
            c.make (moduleInfo());

        const auto state = detect (vst3);
        EXPECT_TRUE (state.isInstalled);
        EXPECT_EQ (state.installedVersion, juce::String (c.version));
        EXPECT_EQ (state.needsUpdate, c.needsUpdate);
    }
}

// The screen reads the module information at every paint: the largest file the reader
// accepts, in any shape, must not hold up the window. Each of these took the framework's
// reader seconds (numbers, tens of seconds) per read.
TEST_F (BundleDetection, LargestModuleInformationOfEveryShape)
{
    // Each shape is written at exactly the size limit and one byte over it. At the limit the
    // shape's own version must come back, and one byte over it nothing may.
    for (const auto& shape : hardModuleInfoShapes())
        for (const auto size : {moduleInfoSizeLimit, moduleInfoSizeLimit + 1})
        {
            SCOPED_TRACE (std::string (shape.name) + ", " + std::to_string (size) + " bytes");
            const auto sample = shape.make (size);
            // Without this check a shape builder that missed the size would leave the boundary
            // untested.
            ASSERT_EQ (sample.text.size(), size);
            writeBytes (moduleInfo(), sample.text);

            const auto version = detect (vst3).installedVersion.toStdString();
            const auto expected = size <= moduleInfoSizeLimit ? sample.version : "";
            // Compared as std::string so that a long mismatch prints only its first 40 characters
            // and its length.
            EXPECT_TRUE (version == expected) << "read \"" << version.substr (0, 40) << "\" (" << version.size()
                                              << " bytes), expected \"" << expected.substr (0, 40) << "\"";
        }
}

// The screen reads the module information at every paint, so an entry that makes a
// reader wait would freeze the window.
TEST_F (BundleDetection, OddEntriesInPlaceOfTheModuleInformationDeclareNoVersion)
{
    for (const auto& c : oddEntries())
    {
        SCOPED_TRACE (c.what);
        freshHome();
        c.make (moduleInfo());

        // Created after the odd entry is in place, so only the detection call is guarded.
        const FailIfStuck watchdog (10);
        const auto state = detect (vst3);
        EXPECT_TRUE (state.isInstalled);
        EXPECT_EQ (state.installedVersion, "");
        EXPECT_FALSE (state.needsUpdate);
    }
}

TEST_F (BundleDetection, NaturalOrderAgainstOtherCarriedVersions)
{
    struct Case
    {
        const char* installed;
        const char* carried;
        bool needsUpdate;
    };

    // Numbers inside the version compare as numbers ("1.9.0" below "1.10.0") and letter case is
    // ignored. "1.0.0-beta" and "v1.0.0" do not count as lower than "1.0.0". No fresh home is
    // needed, because each row writes to the same path.
    const Case cases[] = {
        {"1.9.0", "1.10.0", true},   {"1.10.0", "1.9.0", false},     {"0.9.9", "1.0.0", true},
        {"2", "1.0.0", false},       {"1.0.0", "1.0.0", false},      {"1.0.0a", "1.0.0B", true}, // case is ignored
        {"1.0.0B", "1.0.0a", false}, {"1.0.0-beta", "1.0.0", false}, {"v1.0.0", "1.0.0", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.installed) + " vs " + c.carried);
        writeBytes (moduleInfo(), std::string ("{\"Version\":\"") + c.installed + "\"}");
        const auto state = detect (vst3, c.carried);
        EXPECT_EQ (state.installedVersion, juce::String (c.installed));
        EXPECT_EQ (state.needsUpdate, c.needsUpdate);
    }
}

TEST_F (BundleDetection, TheCarriedVst3ArchiveDeclaresTheCarriedVersion)
{
    // The stream reads the embedded archive in place, and the zip takes ownership of the stream.
    // The shipped VST3 bundle must declare the same version as the default carried "1.0.0", or
    // this test fails.
    juce::ZipFile zip (new juce::MemoryInputStream (BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, false),
                       true);
    ASSERT_TRUE (zip.uncompressTo (folders[0]).wasOk());

    const auto state = detect (vst3);
    EXPECT_TRUE (state.isInstalled);
    EXPECT_EQ (state.installedVersion, "1.0.0");
    EXPECT_FALSE (state.needsUpdate);
}

TEST_F (BundleDetection, AnyKindOfEntryNamedLikeTheBundleCountsByWhatItIs)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& bundle)> make;
        bool installed;
    };

    // An entry counts by what it resolves to. Folders, files and links to either are installed,
    // while a dangling link or a link to itself is not. createSymbolicLink is called on the target
    // with the bundle path as the link to make.
    const Case cases[] = {
        {"nothing", [] (const juce::File&) {}, false},
        {"no format folder either", [] (const juce::File& b) { b.getParentDirectory().deleteRecursively(); }, false},
        {"a folder", [] (const juce::File& b) { b.createDirectory(); }, true},
        {"a file", [] (const juce::File& b) { b.create(); }, true},
        {"a link to a folder",
         [] (const juce::File& b)
         {
             b.getSiblingFile ("target").createDirectory();
             b.getSiblingFile ("target").createSymbolicLink (b, true);
         },
         true},
        {"a link to a file",
         [] (const juce::File& b)
         {
             b.getSiblingFile ("target").create();
             b.getSiblingFile ("target").createSymbolicLink (b, true);
         },
         true},
        {"a link to nowhere", [] (const juce::File& b) { b.getSiblingFile ("gone").createSymbolicLink (b, true); },
         false},
        {"a link to itself", [] (const juce::File& b) { b.createSymbolicLink (b, true); }, false},
    };

    // Every entry kind is checked for every format. detectBundle has to agree with bundleFileFor
    // and isBundleInstalled, and no module information is written, so no version is read.
    for (int format : {vst3, clap, lv2})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " for format " + juce::String (format));
            freshHome();
            const auto bundle =
                folders[(size_t) format].getChildFile (juce::String ("Lumbra") + (format == vst3   ? ".vst3"
                                                                                  : format == clap ? ".clap"
                                                                                                   : ".lv2"));
            // The format folder has to exist before make places an entry in it. The "no format
            // folder" row deletes it again.
            folders[(size_t) format].createDirectory();
            c.make (bundle);

            const auto state = detect (format);
            EXPECT_EQ (state.bundleFile, bundle);
            EXPECT_EQ (bundleFileFor (folders[(size_t) format], "Lumbra", format), bundle);
            EXPECT_EQ (state.isInstalled, c.installed);
            EXPECT_EQ (isBundleInstalled (folders[(size_t) format], "Lumbra", format), c.installed);
            EXPECT_EQ (state.installedVersion, "");
            EXPECT_FALSE (state.needsUpdate);
        }
}

// A moduleinfo.json inside a CLAP or LV2 bundle is ignored: the bundle is installed but has no
// version.
TEST_F (BundleDetection, OnlyTheVst3BundleHasAVersion)
{
    for (int format : {clap, lv2})
    {
        const auto bundle = bundleFileFor (folders[(size_t) format], "Lumbra", format);
        writeBytes (bundle.getChildFile ("Contents/Resources/moduleinfo.json"), "{\"Version\": \"0.1\"}");

        const auto state = detect (format);
        EXPECT_TRUE (state.isInstalled);
        EXPECT_EQ (state.installedVersion, "");
        EXPECT_FALSE (state.needsUpdate);
    }
}

TEST_F (BundleDetection, AFormatWithoutAFolderHasNoBundleAnywhere)
{
    for (int format : {vst3, clap, lv2})
    {
        // An empty folder gives an empty File as the bundle, not a path relative to the working
        // directory, and never counts as installed.
        const auto state = detectBundle ({}, "Lumbra", "1.0.0", format);
        EXPECT_EQ (state.bundleFile, juce::File());
        EXPECT_TRUE (state.bundleFile.getFullPathName().isEmpty());
        EXPECT_FALSE (state.isInstalled);
        EXPECT_FALSE (isBundleInstalled ({}, "Lumbra", format));
        EXPECT_EQ (bundleFileFor ({}, "Lumbra", format), juce::File());
    }
}

// Nothing is cached between calls. Rewriting the file changes the version ("0.5" is below 1.0.0,
// so an update is needed), and deleting the bundle clears both installed and version.
TEST_F (BundleDetection, EveryCallLooksAtTheDiskAfresh)
{
    EXPECT_FALSE (detect (vst3).isInstalled);

    writeBytes (moduleInfo(), "{\"Version\": \"0.5\"}");
    EXPECT_EQ (detect (vst3).installedVersion, "0.5");
    EXPECT_TRUE (detect (vst3).needsUpdate);

    writeBytes (moduleInfo(), "{\"Version\": \"1.0.0\"}");
    EXPECT_EQ (detect (vst3).installedVersion, "1.0.0");
    EXPECT_FALSE (detect (vst3).needsUpdate);

    ASSERT_TRUE (folders[0].getChildFile ("Lumbra.vst3").deleteRecursively());
    EXPECT_FALSE (detect (vst3).isInstalled);
    EXPECT_EQ (detect (vst3).installedVersion, "");
}

// The bundle is the format folder's child named product plus extension. A space in the product
// name is kept as it is.
TEST_F (BundleDetection, TheBundleIsNamedAfterTheProduct)
{
    EXPECT_EQ (bundleFileFor (folders[0], "Lumbra", vst3), home.getChildFile (".vst3/Lumbra.vst3"));
    EXPECT_EQ (bundleFileFor (folders[1], "Lumbra", clap), home.getChildFile (".clap/Lumbra.clap"));
    EXPECT_EQ (bundleFileFor (folders[2], "Lumbra", lv2), home.getChildFile (".lv2/Lumbra.lv2"));
    EXPECT_EQ (bundleFileFor (folders[2], "Lumbra Pro", lv2), home.getChildFile (".lv2/Lumbra Pro.lv2"));
}
