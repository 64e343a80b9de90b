#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// A fresh, empty home folder for each test, removed afterwards.
class TestHome : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::String (std::getenv ("HOME"));
        // A name no other test process can pick at the same moment (ctest runs them side by side).
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("ov_home.XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (mkdtemp (pattern.data()), nullptr);
        home = juce::File (pattern);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        // Whatever a test left there, sockets included, without following links.
        std::error_code ignored;
        std::filesystem::remove_all (home.getFullPathName().toStdString(), ignored);
    }

    juce::File home;

private:
    juce::String previousHome;
};
