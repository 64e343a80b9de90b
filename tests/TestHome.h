#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// A fresh, empty home folder for each test, removed afterwards.
class TestHome : public testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::String (std::getenv ("HOME"));
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("ov_home", "", false);
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively (false);
    }

    juce::File home;

private:
    juce::String previousHome;
};
