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

// A VST3 bundle's module information lists the module's classes, a few hundred bytes
// each; the carried file, with its one class, is under a kilobyte. A file larger than
// this, room for hundreds of classes, is something else in its place and declares no
// version: the screen reads the file at every paint, which a larger file would slow.
constexpr size_t moduleInfoSizeLimit = 256 * 1024;

// The top-level "Version" of a VST3 bundle's Contents/Resources/moduleinfo.json as
// text; empty when the file is missing, unusable or larger than moduleInfoSizeLimit, or
// declares no version.
juce::String readModuleInfoVersion (const juce::File& vst3Bundle);

// The same from the file's text: the member as juce::JSON::parse would give it (strings
// decoded, the last of several, true and false as "1" and "0"), a number as written;
// empty when the document does not parse, nests too deeply or declares no version.
// Takes time in proportion to the text's length.
juce::String moduleInfoVersion (const juce::String& json);
