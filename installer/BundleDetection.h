#pragma once

#include <juce_core/juce_core.h>

// Whether the carried product is installed in a format's folder, and for VST3 which
// version. Nothing is cached: every call asks the file system again.
struct BundleState
{
    juce::File bundleFile;
    bool isInstalled = false;
    juce::String installedVersion; // VST3 only; empty when the bundle declares none
    bool needsUpdate = false;      // the installed VST3 is older than the carried one
};

// The bundle's place in the format folder. A format without a folder has no bundle
// place at all (an empty File), never one at the file-system root.
juce::File bundleFileFor (const juce::File& formatFolder, const juce::String& productName, int format);

// The bundle is there as a file or a folder; a symbolic link counts by its target.
bool isBundleInstalled (const juce::File& formatFolder, const juce::String& productName, int format);

// All four answers. Reads the VST3 bundle's module information, once, and only when
// that bundle is there.
BundleState detectBundle (const juce::File& formatFolder, const juce::String& productName,
                          const juce::String& productVersion, int format);
