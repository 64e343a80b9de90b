#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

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

// Removes everything inside a folder but keeps the folder itself, whose name stays taken.
inline void emptyFolder (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        entry.getFile().deleteRecursively (false);
}
