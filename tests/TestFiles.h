#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

// Lets test failures show a File as its path rather than as raw bytes.
namespace juce
{
inline void PrintTo (const File& f, std::ostream* os)
{
    *os << (f == File() ? "(no path)" : ("\"" + f.getFullPathName() + "\"").toStdString());
}
} // namespace juce

// Writes exactly these bytes, creating the parent folders; an empty text gives an empty file.
inline void writeBytes (const juce::File& f, const std::string& bytes)
{
    f.getParentDirectory().createDirectory();
    // The framework deletes the file when asked to fill it with nothing.
    ASSERT_TRUE (bytes.empty() ? f.deleteFile() && f.create().wasOk() : f.replaceWithData (bytes.data(), bytes.size()));
}

inline std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

// Removes a file or folder, whatever it holds, without following links. (The framework
// takes a socket for a folder, whose "mode & S_IFDIR" is not zero, and cannot delete it.)
inline void removeAll (const juce::File& f)
{
    std::error_code ignored;
    std::filesystem::remove_all (f.getFullPathName().toStdString(), ignored);
}

// Removes everything inside a folder but keeps the folder itself, whose name stays taken.
inline void emptyFolder (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        removeAll (entry.getFile());
}

// Entries that are not regular files, made in a file's place (its parent folder is
// created). Opening a FIFO for reading waits for a writer, reading a device such as
// /dev/zero never ends, and a socket cannot be opened at all: a reader of small files
// must refuse each of them without waiting.
struct OddEntry
{
    const char* what;
    std::function<void (const juce::File&)> make;
};

inline void makeFifo (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0);
}

inline void makeSocket (const juce::File& f)
{
    f.getParentDirectory().createDirectory();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = f.getFullPathName().toStdString();
    ASSERT_LT (path.size(), sizeof (address.sun_path));
    path.copy (address.sun_path, path.size());
    const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (s, 0);
    EXPECT_EQ (::bind (s, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (s); // the socket's entry stays
}

inline void makeLink (const juce::File& f, const juce::File& target)
{
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.createSymbolicLink (f, true));
}

inline std::vector<OddEntry> oddEntries()
{
    return {
        {"a FIFO", makeFifo},
        {"a link to a FIFO",
         [] (const juce::File& f)
         {
             makeFifo (f.getSiblingFile ("fifo"));
             makeLink (f, f.getSiblingFile ("fifo"));
         }},
        {"a socket", makeSocket},
        {"a link to an endless device", [] (const juce::File& f) { makeLink (f, juce::File ("/dev/zero")); }},
        {"a link to an empty device", [] (const juce::File& f) { makeLink (f, juce::File ("/dev/null")); }},
        {"a folder", [] (const juce::File& f) { f.createDirectory(); }},
        {"a link to nowhere", [] (const juce::File& f) { makeLink (f, f.getSiblingFile ("gone")); }},
    };
}

// A reader that waits on another process would hang the test run; the alarm ends the
// whole test program instead, which fails it at once.
struct FailIfStuck
{
    explicit FailIfStuck (unsigned seconds) { ::alarm (seconds); }
    ~FailIfStuck() { ::alarm (0); }
};
