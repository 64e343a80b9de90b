#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // No test may see the real home folder: everything runs against a scratch one,
    // and fixtures that need their own point HOME somewhere else again.
    const auto scratchHome = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getNonexistentChildFile ("ov_tests_home", "", false);
    scratchHome.createDirectory();
    setenv ("HOME", scratchHome.getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = RUN_ALL_TESTS();
    }

    scratchHome.deleteRecursively();
    return result;
}
