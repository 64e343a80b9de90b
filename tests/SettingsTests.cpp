#include <juce_gui_basics/juce_gui_basics.h>

#include "ChildExit.h"
#include "MainComponentTestAccess.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"
#include "installer/HomeFolder.h"
#include "installer/Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <pwd.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string note =
    "These are the paths that all Orvane installers will use for their respective formats. Edit them to personal "
    "taste, but keep in mind that some formats have specific homes. Use this feature at your own risk; follow the "
    "naming and separator conventions exactly as you see them, or you could end up with unintended consequences. "
    "If you delete this file, the next time you run the Stashkeep for any OV product, a new one with the default "
    "locations will be written.";

// The file for three escaped path values, laid out by hand. `lines` lists the path
// attributes (C, V, L) in the order written, with "|" where a new line starts; the
// note always has the element's first line to itself.
std::string expectedFile (const std::string& vst3, const std::string& clap, const std::string& lv2,
                          const std::string& lines)
{
    const std::map<char, std::string> attributes{
        {'C', " CLAP_Path=\"" + clap + "\""}, {'V', " VST3_Path=\"" + vst3 + "\""}, {'L', " LV2_Path=\"" + lv2 + "\""}};
    const std::string newLine = "\r\n" + std::string (19, ' ');

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                       "<Stashkeep_Settings Important_Note:=\"" +
                       note + "\"" + newLine;

    for (char c : lines)
        text += c == '|' ? newLine : attributes.at (c);

    return text + "/>\r\n";
}

// Where the path attributes of the default folders break, for a home path of h characters.
std::string defaultLayout (size_t h) { return h <= 11 ? "CVL" : h <= 41 ? "CV|L" : "C|V|L"; }

// Every entry in a folder, hidden ones included, sorted.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

using Folders = std::array<juce::File, 3>;
} // namespace

class SettingsFile : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        settingsFolder = home.getChildFile ("Music/Orvane");
        file = settingsFolder.getChildFile ("StashkeepSettings.txt");
    }

    Folders defaults() const
    {
        return {home.getChildFile (".vst3"), home.getChildFile (".clap"), home.getChildFile (".lv2")};
    }

    Folders apply() const
    {
        auto folders = defaults();
        applySettingsFile (settingsFolder, folders);
        return folders;
    }

    // Empties the home folder between the cases of a table.
    void freshHome() const { emptyFolder (home); }

    juce::File settingsFolder, file;
};

TEST_F (SettingsFile, WritesTheDefaultsByteForByteWrappedByHomePathLength)
{
    for (size_t h : {2u, 11u, 12u, 41u, 42u, 90u})
    {
        SCOPED_TRACE (h);
        freshHome();
        ASSERT_TRUE (settingsFolder.createDirectory());

        // The folders need not exist to be written, so a home path of any length will do.
        const std::string fakeHome = "/" + std::string (h - 1, 'h');
        Folders folders{juce::File (fakeHome + "/.vst3"), juce::File (fakeHome + "/.clap"),
                        juce::File (fakeHome + "/.lv2")};
        const auto given = folders;
        applySettingsFile (settingsFolder, folders);

        EXPECT_EQ (folders, given);
        EXPECT_EQ (bytesOf (file),
                   expectedFile (fakeHome + "/.vst3", fakeHome + "/.clap", fakeHome + "/.lv2", defaultLayout (h)));
        EXPECT_FALSE (juce::File (fakeHome).exists());
        EXPECT_EQ (namesIn (settingsFolder), juce::StringArray ("StashkeepSettings.txt"));
    }

    EXPECT_EQ (note.size(), 459u);
}

TEST_F (SettingsFile, EscapesPathsToPureAscii)
{
    ASSERT_TRUE (settingsFolder.createDirectory());
    Folders folders{juce::File (juce::String::fromUTF8 ("/x/a&b\"c<d>e'f^g`h\ti\r\n\x7f\xc3\xa9\xf0\x9f\x98\x80")),
                    juce::File ("/c"), juce::File ("/l")};
    applySettingsFile (settingsFolder, folders);

    EXPECT_EQ (bytesOf (file),
               expectedFile ("/x/a&amp;b&quot;c&lt;d&gt;e'f&#94;g&#96;h&#9;i&#13;&#10;&#127;&#233;&#128512;", "/c",
                             "/l", "CV|L"));
}

TEST_F (SettingsFile, TheScreenWritesTheFileForItsHomeFolderAndKeepsTheDefaults)
{
    ASSERT_TRUE (settingsFolder.createDirectory());
    MainComponent screen;
    MainComponentTestAccess access (screen);

    const auto h = home.getFullPathName().toStdString();
    EXPECT_EQ (bytesOf (file), expectedFile (h + "/.vst3", h + "/.clap", h + "/.lv2", defaultLayout (h.size())));
    for (int format = 0; format < 3; ++format)
    {
        EXPECT_EQ (access.formatFolder (format), defaults()[(size_t) format]);
        EXPECT_FALSE (access.formatFolder (format).exists()); // writing creates no install folder
    }
}

TEST_F (SettingsFile, WithoutTheMakersFolderNothingIsWrittenOrCreated)
{
    const juce::File missingFolders[] = {home.getChildFile ("Music"), home}; // no Music, or Music without Orvane

    for (const auto& existing : missingFolders)
    {
        SCOPED_TRACE (existing.getFullPathName());
        freshHome();
        existing.createDirectory();
        const auto before = namesIn (home);

        EXPECT_EQ (apply(), defaults());
        EXPECT_EQ (namesIn (home), before);
        EXPECT_FALSE (settingsFolder.exists());
    }

    // The maker's "folder" is a plain file: still nothing.
    freshHome();
    writeBytes (settingsFolder, "not a folder");
    EXPECT_EQ (apply(), defaults());
    EXPECT_EQ (bytesOf (settingsFolder), "not a folder");
}

TEST_F (SettingsFile, AWrittenFileReadsBackTheSameFoldersAndIsNeverRewritten)
{
    ASSERT_TRUE (settingsFolder.createDirectory());
    const Folders written{home.getChildFile (juce::String::fromUTF8 ("plug ins/v&3 \"\xc3\xa9\"")),
                          home.getChildFile ("a<b>/c^d`e\tf"), home.getChildFile ("deep/lv2/'x'")};
    auto folders = written;
    applySettingsFile (settingsFolder, folders);
    const auto bytes = bytesOf (file);
    const auto inode = file.getFileIdentifier();
    const auto modified = file.getLastModificationTime();

    Folders readBack{home.getChildFile ("other1"), home.getChildFile ("other2"), home.getChildFile ("other3")};
    applySettingsFile (settingsFolder, readBack);

    EXPECT_EQ (readBack, written);
    for (const auto& folder : written)
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName(); // named by the file, so created on reading
    EXPECT_EQ (bytesOf (file), bytes);
    EXPECT_EQ (file.getFileIdentifier(), inode);
    EXPECT_EQ (file.getLastModificationTime(), modified);
}

TEST_F (SettingsFile, ReadsTheThreePathsAndCreatesWhatIsMissing)
{
    struct Case
    {
        const char* what;
        const char* content;                 // $HOME stands for the home folder's path
        std::array<const char*, 3> expected; // VST3, CLAP, LV2; "" for no folder; $HOME and $CWD expand
    };

    const Case cases[] = {
        {"the written form",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Stashkeep_Settings Important_Note:=\"n\"\r\n"
         "  CLAP_Path=\"$HOME/c\" VST3_Path=\"$HOME/v\" LV2_Path=\"$HOME/l\"/>\r\n",
         {"$HOME/v", "$HOME/c", "$HOME/l"}},
        {"another root tag, tilde and relative paths",
         "<Other VST3_Path=\"~/t/vst3\" CLAP_Path=\"rel/clap\" LV2_Path=\"$HOME/a/b/c/lv2\"/>",
         {"$HOME/t/vst3", "$CWD/rel/clap", "$HOME/a/b/c/lv2"}},
        {"names in another letter case count as absent",
         "<S vst3_path=\"/x\" CLAP_PATH=\"/y\" LV2_Path=\"$HOME/l\"/>",
         {"", "", "$HOME/l"}},
        {"absent and empty paths leave no folder", "<S CLAP_Path=\"\"/>", {"", "", ""}},
        {"doubled and trailing separators, dot segments",
         "<S VST3_Path=\"~/.\" CLAP_Path=\"$HOME//c//d/\" LV2_Path=\"./x/../y/.\"/>",
         {"$HOME", "$HOME/c/d", "$CWD/y"}},
        {"tilde alone, parent folders",
         "<S VST3_Path=\"~\" CLAP_Path=\"..\" LV2_Path=\"~/x/../other\"/>",
         {"$HOME", "$HOME", "$HOME/other"}},
        // The framework reads a component "~name" as that user's home folder.
        {"after \"~/\" a tilde with a name is a name inside the home folder",
         "<S VST3_Path=\"~/~root/probe\" CLAP_Path=\"~/~\" LV2_Path=\"~//~root\"/>",
         {"$HOME/~root/probe", "$HOME/~", "$HOME/~root"}},
        {"parent folders after \"~/\" stop at the home folder",
         "<S VST3_Path=\"~/..\" CLAP_Path=\"~/../x\" LV2_Path=\"~/a/../../../b/./c/..\"/>",
         {"$HOME", "$HOME/x", "$HOME/b"}},
        {"a tilde with a name is just a relative path",
         "<S VST3_Path=\"~root/v\" CLAP_Path=\"~x\" LV2_Path=\"~x/../y\"/>",
         {"$CWD/~root/v", "$CWD/~x", "$CWD/y"}},
        {"references are decoded",
         "<S VST3_Path=\"$HOME/a&amp;b&#233;&lt;&#10;\" CLAP_Path='$HOME/q\"uote'/>",
         {"$HOME/a&b\xc3\xa9<\n", "$HOME/q\"uote", ""}},
        {"other attributes, children, comments and text are ignored",
         "<!-- c --><S Other=\"1\" LV2_Path=\"$HOME/l\"><child VST3_Path=\"/no\"/>text</S>",
         {"", "", "$HOME/l"}},
        {"markup that only looks like a closing tag",
         "<?pi a?>\n<!-- <S/> --><S VST3_Path=\"$HOME/a>b/>c\" CLAP_Path='$HOME/c\"/>'>"
         "<![CDATA[</S>]]><!-- </S> --><c LV2_Path=\"/no\"></c >text></S >",
         {"$HOME/a>b/>c", "$HOME/c\"/>", ""}},
        {"content after the element is ignored", "<S VST3_Path=\"$HOME/v\"/>\n<more/> trailing", {"$HOME/v", "", ""}},
    };

    const auto previousFolder = juce::File::getCurrentWorkingDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshHome();
        const auto cwd = home.getChildFile ("cwd");
        ASSERT_TRUE (cwd.createDirectory());
        ASSERT_TRUE (cwd.setAsCurrentWorkingDirectory());

        const auto content = juce::String::fromUTF8 (c.content).replace ("$HOME", home.getFullPathName()).toStdString();
        writeBytes (file, content);

        const auto folders = apply();

        for (size_t format = 0; format < 3; ++format)
        {
            const auto expected = juce::String::fromUTF8 (c.expected[format]);
            const auto want =
                expected.isEmpty()
                    ? juce::File()
                    : juce::File (
                          expected.replace ("$HOME", home.getFullPathName()).replace ("$CWD", cwd.getFullPathName()));
            EXPECT_EQ (folders[format].getFullPathName(), want.getFullPathName()) << format;
            EXPECT_TRUE (want == juce::File() || want.isDirectory()) << format;
        }

        EXPECT_EQ (bytesOf (file), content);
        for (const auto& folder : defaults())
            EXPECT_FALSE (folder.exists());
    }

    previousFolder.setAsCurrentWorkingDirectory();
}

TEST_F (SettingsFile, APathNamingAFileIsKeptAsItIs)
{
    const auto plainFile = home.getChildFile ("not-a-folder");
    writeBytes (plainFile, "data");
    writeBytes (file, "<S VST3_Path=\"" + plainFile.getFullPathName().toStdString() + "\"/>");

    EXPECT_EQ (apply()[0], plainFile);
    EXPECT_EQ (bytesOf (plainFile), "data");
}

TEST_F (SettingsFile, CreatesMissingFoldersInFormatOrder)
{
    writeBytes (file, "<S LV2_Path=\"~/l/x\" CLAP_Path=\"~/c/x\" VST3_Path=\"~/v/x\"/>");

    // The home folder's own events show which top-level folder came first.
    const int watch = inotify_init1 (IN_NONBLOCK);
    ASSERT_GE (watch, 0);
    ASSERT_GE (inotify_add_watch (watch, home.getFullPathName().toRawUTF8(), IN_CREATE), 0);

    apply();

    juce::StringArray created;
    alignas (inotify_event) char buffer[4096];

    for (auto length = read (watch, buffer, sizeof (buffer)); length > 0;
         length = read (watch, buffer, sizeof (buffer)))
        for (auto* p = buffer; p < buffer + length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (p);
            created.add (event->name);
            p += sizeof (inotify_event) + event->len;
        }

    close (watch);
    EXPECT_EQ (created, juce::StringArray ("v", "c", "l"));
    EXPECT_TRUE (home.getChildFile ("l/x").isDirectory());
}

// A file cut short, by a full disk or an editor that stopped half way, is not a file
// whose remaining paths are absent: every format keeps its default folder.
TEST_F (SettingsFile, AFileCutShortGivesTheDefaultsAndStaysAsItWas)
{
    const auto h = home.getFullPathName().toStdString();
    const auto whole = expectedFile (h + "/v", h + "/c", h + "/l", "CV|L");

    struct Case
    {
        const char* what;
        const char* mark;
        bool after; // cut after the first occurrence of the mark, or before it
    };

    const Case cases[] = {
        {"inside the declaration", "<?xml ver", true},
        {"after the declaration", "?>\r\n\r\n", true},
        {"inside the root's name", "<Stashkeep_Sett", true},
        {"after the root's name", "<Stashkeep_Settings", true},
        {"inside the note", "are the paths", true},
        {"after the note", "written.\"", true},
        {"just before CLAP_Path", "CLAP_Path", false},
        {"after an equals sign", "CLAP_Path=", true},
        {"inside the VST3 value", "VST3_Path=\"/", true},
        {"after the VST3 value", "/v\"", true},
        {"just before the closing", "/>", false},
        {"between the slash and the bracket", ">\r\n", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshHome();
        const auto at = whole.find (c.mark);
        ASSERT_NE (at, std::string::npos);
        const auto cut = whole.substr (0, at + (c.after ? std::strlen (c.mark) : 0));
        writeBytes (file, cut);

        EXPECT_EQ (apply(), defaults());
        EXPECT_EQ (bytesOf (file), cut);
        EXPECT_EQ (namesIn (home), juce::StringArray ("Music"));
    }

    // The whole file, and the whole file without its last line end, are read.
    for (const auto& complete : {whole, whole.substr (0, whole.size() - 2)})
    {
        freshHome();
        writeBytes (file, complete);
        EXPECT_EQ (apply(), (Folders{home.getChildFile ("v"), home.getChildFile ("c"), home.getChildFile ("l")}));
    }

    // Root elements with content: an end tag cut short, or another element's, is no end.
    for (const std::string content : {"<S VST3_Path=\"~/v\">", "<S VST3_Path=\"~/v\"></S", "<S VST3_Path=\"~/v\"></T>",
                                      "<S VST3_Path=\"~/v\"><a></S></a>", "<S VST3_Path=\"~/v\"><![CDATA[</S>",
                                      "<S VST3_Path=\"~/v\"><!-- </S>", "<S VST3_Path=~/v/>", "<S VST3_Path/>"})
    {
        SCOPED_TRACE (content);
        freshHome();
        writeBytes (file, content);
        EXPECT_EQ (apply(), defaults());
        EXPECT_FALSE (home.getChildFile ("v").exists());
    }
}

// "~/~name" once named that user's home folder, and INSTALL would then replace bundles
// there. Another user's home must stay untouched whatever the file says.
TEST_F (SettingsFile, ATildePathNeverLeavesTheHomeFolder)
{
    const auto* root = ::getpwnam ("root");
    ASSERT_NE (root, nullptr);
    const auto rootHome = juce::File (root->pw_dir);
    const auto probe = rootHome.getChildFile ("ov_settings_probe");
    ASSERT_FALSE (probe.exists());

    writeBytes (file, "<S VST3_Path=\"~/~root/ov_settings_probe\" CLAP_Path=\"~/~root\" "
                      "LV2_Path=\"~/../../~root/ov_settings_probe\"/>");
    const auto folders = apply();

    const auto h = home.getFullPathName();
    EXPECT_EQ (folders[0].getFullPathName(), h + "/~root/ov_settings_probe");
    EXPECT_EQ (folders[1].getFullPathName(), h + "/~root");
    EXPECT_EQ (folders[2].getFullPathName(), h + "/~root/ov_settings_probe");
    EXPECT_TRUE (folders[0].isDirectory());
    EXPECT_FALSE (probe.exists());
    probe.deleteFile(); // had it been created after all
}

TEST (HomeFolder, FromHomeElseTheUserDatabaseElseNone)
{
    struct Case
    {
        const char* home;     // null: unset
        const char* database; // null: no entry
        const char* expected; // "" for none
    };

    const Case cases[] = {
        {"/home/me", "/db", "/home/me"},
        {"/home/me/", nullptr, "/home/me"},
        {"/", nullptr, "/"},
        {"", "/db", "/db"},
        {nullptr, "/db", "/db"},
        {"relative", "/db", "/db"}, // not a place of its own
        {"~root", "/db", "/db"},    // not another user's home folder
        {"", nullptr, ""},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"", "relative", ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.home ? c.home : "(unset)") + ", " + (c.database ? c.database : "(none)"));
        const auto home = homeFolderFrom (c.home, c.database);
        EXPECT_EQ (home.getFullPathName(), juce::String (c.expected));

        // Without a home folder nothing lies under the file-system root instead.
        for (const char* place : {".vst3", "Music/Orvane", ""})
            EXPECT_EQ (folderInHome (home, place), *c.expected ? home.getChildFile (place) : juce::File());
    }
}

// An empty or missing HOME made the default folders "/.vst3", "/.clap" and "/.lv2".
TEST_F (SettingsFile, AnEmptyOrMissingHomeTakesTheUserDatabasesHome)
{
    const auto* user = ::getpwuid (::geteuid());
    ASSERT_NE (user, nullptr);
    const juce::File databaseHome (user->pw_dir);

    for (const bool unset : {false, true})
    {
        SCOPED_TRACE (unset ? "unset" : "empty");

        if (unset)
            unsetenv ("HOME");
        else
            setenv ("HOME", "", 1);

        EXPECT_EQ (userHomeFolder(), databaseHome);
        EXPECT_EQ (folderFromSetting ("~/x"), databaseHome.getChildFile ("x"));

        // The screen only looks at the real home folder here, unless the maker's folder
        // is there: then it would read or write the user's settings, so it is not built.
        if (databaseHome.getChildFile (settingsFolderInHome).exists())
            continue;

        MainComponent screen;
        MainComponentTestAccess access (screen);
        EXPECT_EQ (access.formatFolder (0), databaseHome.getChildFile (".vst3"));
        EXPECT_EQ (access.formatFolder (1), databaseHome.getChildFile (".clap"));
        EXPECT_EQ (access.formatFolder (2), databaseHome.getChildFile (".lv2"));
        EXPECT_EQ (access.settingsFolder(), databaseHome.getChildFile ("Music/Orvane"));
    }
}

TEST_F (SettingsFile, BadFilesGiveTheDefaultsAndStayAsTheyWere)
{
    const std::string valid = "<S VST3_Path=\"~/taken\"/>";

    struct Case
    {
        const char* what;
        std::string content;
    };

    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += (char) ((i * 7919 + 13) % 256);

    const Case cases[] = {
        {"empty", ""},
        {"blank", " \r\n\t "},
        {"not XML", "VST3_Path=/somewhere"},
        {"unclosed child", "<S VST3_Path=\"~/taken\"><child>"},
        {"binary", binary},
        {"a declaration only", "<?xml version=\"1.0\"?>"},
        // A self-referring entity sent the framework's reader into endless recursion.
        {"document type", "<!DOCTYPE S [<!ENTITY a \"x&a;\">]><S VST3_Path=\"~/taken&a;\"/>"},
        // So did elements nested some ten thousand deep.
        {"deeply nested",
         valid.substr (0, valid.size() - 2) + ">" + juce::String::repeatedString ("<a>", 60000).toStdString()},
        {"larger than any settings file", valid + std::string (1024 * 1024, ' ')},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshHome();
        writeBytes (file, c.content);

        EXPECT_EQ (apply(), defaults());
        EXPECT_EQ (bytesOf (file), c.content);
        EXPECT_EQ (namesIn (settingsFolder), juce::StringArray ("StashkeepSettings.txt"));
        EXPECT_FALSE (home.getChildFile ("taken").exists());
    }

    // Just under the size limit the file is still read.
    freshHome();
    writeBytes (file, valid + std::string (1000 * 1000, ' '));
    EXPECT_EQ (apply()[0], home.getChildFile ("taken"));
}

TEST_F (SettingsFile, WhateverHoldsTheFilesNameIsLeftAlone)
{
    auto cases = oddEntries();
    cases.push_back ({"a folder with content", [] (const juce::File& f) { f.getChildFile ("inside").create(); }});
    cases.push_back ({"a link to a folder", [this] (const juce::File& f)
                      {
                          home.getChildFile ("elsewhere").createDirectory();
                          makeLink (f, home.getChildFile ("elsewhere"));
                      }});

    // The type of the entry itself, not of what a link leads to.
    auto typeOf = [] (const juce::File& f)
    {
        struct stat info = {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0u;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        freshHome();
        ASSERT_TRUE (settingsFolder.createDirectory());
        c.make (file);
        const auto type = typeOf (file);
        const auto before = namesIn (settingsFolder);

        {
            const FailIfStuck watchdog (10);
            EXPECT_EQ (apply(), defaults());
        }

        EXPECT_EQ (typeOf (file), type);
        EXPECT_EQ (namesIn (settingsFolder), before); // no temporary file left behind either
    }

    // A link to a real settings file is read through.
    freshHome();
    const auto real = home.getChildFile ("real.xml");
    writeBytes (real, "<S VST3_Path=\"~/linked\"/>");
    settingsFolder.createDirectory();
    ASSERT_TRUE (real.createSymbolicLink (file, true));
    EXPECT_EQ (apply()[0], home.getChildFile ("linked"));
    EXPECT_TRUE (file.isSymbolicLink());
}

TEST_F (SettingsFile, AnUnreadableFileGivesTheDefaults)
{
    if (runsElsewhereAsUnprivilegedUser())
        return;

    writeBytes (file, "<S VST3_Path=\"~/taken\"/>");
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    if (access (file.getFullPathName().toRawUTF8(), R_OK) == 0)
    {
        chmod (file.getFullPathName().toRawUTF8(), 0644);
        GTEST_SKIP() << "permissions do not apply to this user";
    }

    EXPECT_EQ (apply(), defaults());
    chmod (file.getFullPathName().toRawUTF8(), 0644);
    EXPECT_EQ (bytesOf (file), "<S VST3_Path=\"~/taken\"/>");
}

TEST_F (SettingsFile, TheScreenInstallsIntoTheFoldersTheFileNames)
{
    writeBytes (file, "<S VST3_Path=\"~/mine/vst3\" CLAP_Path=\"~/mine/clap\" LV2_Path=\"~/mine/lv2\"/>");
    home.getChildFile (".vst3/Lumbra.vst3").createDirectory(); // in the default folder only: not selected
    home.getChildFile ("mine/clap/Lumbra.clap").create();      // pre-creates the named folder too

    MainComponent screen;
    MainComponentTestAccess access (screen);

    EXPECT_EQ (access.formatFolder (0), home.getChildFile ("mine/vst3"));
    EXPECT_EQ (access.formatFolder (1), home.getChildFile ("mine/clap"));
    EXPECT_EQ (access.formatFolder (2), home.getChildFile ("mine/lv2"));
    EXPECT_TRUE (home.getChildFile ("mine/lv2").isDirectory());
    EXPECT_FALSE (access.selected (0));
    EXPECT_TRUE (access.selected (1));
    EXPECT_FALSE (access.selected (2));
}

// Two programs starting at once on a fresh home folder both find no file and both
// write one; the file that remains must be complete, exact and the only one there.
TEST_F (SettingsFile, TwoProcessesStartingTogetherLeaveOneCompleteFile)
{
    const juce::File writer (OV_SETTINGS_WRITER);
    ASSERT_TRUE (writer.existsAsFile());
    int roundsBothWrote = 0;

    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE (round);
        freshHome();
        ASSERT_TRUE (settingsFolder.createDirectory());

        // Both wait for the same moment, so that they reach the empty folder together.
        const auto startAt = juce::String (juce::Time::currentTimeMillis() + 150);
        juce::ChildProcess first, second;
        ASSERT_TRUE (first.start (juce::StringArray{writer.getFullPathName(), startAt}));
        ASSERT_TRUE (second.start (juce::StringArray{writer.getFullPathName(), startAt}));

        const auto out1 = first.readAllProcessOutput();
        const auto out2 = second.readAllProcessOutput();
        EXPECT_EQ (exitCodeOnceEnded (first), 0u);
        EXPECT_EQ (exitCodeOnceEnded (second), 0u);

        // Each reports whether it found the file absent, then the folders it ended with
        // (a debug build of the framework may print a line of its own first).
        const auto h = home.getFullPathName();
        const juce::StringArray expected{h + "/.vst3", h + "/.clap", h + "/.lv2"};
        int bothAbsent = 0;

        for (const auto& output : {out1, out2})
        {
            auto lines = juce::StringArray::fromLines (output.trimEnd());
            lines.removeRange (0, lines.size() - 4);
            EXPECT_TRUE (lines[0] == "absent" || lines[0] == "present") << output;
            bothAbsent += lines[0] == "absent" ? 1 : 0;
            lines.remove (0);
            EXPECT_EQ (lines, expected);
        }

        roundsBothWrote += bothAbsent == 2 ? 1 : 0;

        const auto hs = h.toStdString();
        EXPECT_EQ (bytesOf (file),
                   expectedFile (hs + "/.vst3", hs + "/.clap", hs + "/.lv2", defaultLayout (hs.size())));
        EXPECT_EQ (namesIn (settingsFolder), juce::StringArray ("StashkeepSettings.txt"));
    }

    std::cout << "rounds in which both processes found no file: " << roundsBothWrote << " of 25\n";
}
