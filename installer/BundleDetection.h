#pragma once

#include <juce_core/juce_core.h>

// Whether the carried product is installed in a format's folder, and for VST3 which
// version. Nothing is cached: every call asks the file system again.
struct BundleState
{
    juce::File bundleFile;
    bool isInstalled = false;
    juce::String installedVersion;
    bool needsUpdate = false;
};

// The bundle's place in the format folder. A format without a folder has no bundle
// place at all (an empty File), never one at the file-system root.
juce::File bundleFileFor (const juce::File& formatFolder, const juce::String& productName, int format);

bool isBundleInstalled (const juce::File& formatFolder, const juce::String& productName, int format);

BundleState detectBundle (const juce::File& formatFolder, const juce::String& productName,
                          const juce::String& productVersion, int format);
