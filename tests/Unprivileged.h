#pragma once

#include <juce_core/juce_core.h>

#include "ChildExit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// Root ignores file permissions, so a test about a folder without write permission
// proves nothing when run as root (as CI does). Such a test starts with
//
//     if (runsElsewhereAsUnprivilegedUser()) return;
//
// As root, this runs the same test again in a copy of the test program as the user
// "nobody" (through util-linux's setpriv) and reports that run's result here; as any
// other user it returns false and the test goes on in this process.
inline bool runsElsewhereAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return false;

    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const juce::String testName = juce::String (info->test_suite_name()) + "." + info->name();

    juce::String setpriv;
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (dir) && juce::File (dir).getChildFile ("setpriv").existsAsFile())
            setpriv = juce::File (dir).getChildFile ("setpriv").getFullPathName();

    if (setpriv.isEmpty())
    {
        [] { GTEST_SKIP() << "running as root without setpriv (util-linux): no unprivileged user to test with"; }();
        return true;
    }

    // The build folder may not be open to other users: run a copy from the temporary folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("ov_unprivileged", "", false);
    const auto program = folder.getChildFile ("ov_tests");
    EXPECT_TRUE (folder.createDirectory());
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::currentExecutableFile).copyFileTo (program));
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    ::chmod (program.getFullPathName().toRawUTF8(), 0755);

    juce::ChildProcess child;
    const bool started = child.start (juce::StringArray { setpriv, "--reuid=65534", "--regid=65534", "--clear-groups",
                                                          program.getFullPathName(), "--gtest_filter=" + testName });
    const auto output = started ? child.readAllProcessOutput() : juce::String();
    const auto exitCode = started ? exitCodeOnceEnded (child) : 1u;
    folder.deleteRecursively();

    EXPECT_TRUE (started && exitCode == 0 && output.contains ("[  PASSED  ] 1 test."))
        << "as the unprivileged user:\n"
        << output;
    return true;
}
