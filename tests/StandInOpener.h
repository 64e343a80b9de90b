#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Puts a stand-in xdg-open first on PATH for the length of a test. It records the
// arguments it was started with, each followed by a NUL byte, so that a newline or any
// other character inside an argument stays visible.
class StandInOpener
{
public:
    StandInOpener()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("ov_opener", "", false);
        folder.getChildFile ("bin").createDirectory();
        record = folder.getChildFile ("record");

        const auto script = folder.getChildFile ("bin/xdg-open");
        script.replaceWithText ("#!/bin/sh\n"
                                "printf '%s\\0' \"$@\" > '" + record.getFullPathName() + ".part'\n"
                                "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        previousPath = juce::String (std::getenv ("PATH"));
        setenv ("PATH", (folder.getChildFile ("bin").getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~StandInOpener()
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The arguments of the next start, waiting a few seconds for it; empty if none came.
    juce::StringArray nextArguments()
    {
        for (int i = 0; i < 250 && ! record.existsAsFile(); ++i)
            juce::Thread::sleep (20);

        juce::MemoryBlock bytes;
        record.loadFileAsData (bytes);
        record.deleteFile();

        juce::StringArray arguments;
        const auto* data = static_cast<const char*> (bytes.getData());

        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
        {
            if (data[i] == 0)
            {
                arguments.add (juce::String::fromUTF8 (data + start, (int) (i - start)));
                start = i + 1;
            }
        }

        return arguments;
    }

    juce::File folder;

private:
    juce::File record;
    juce::String previousPath;
};
