#pragma once

#include <juce_core/juce_core.h>

// The version that an installed VST3 bundle declares in its module information.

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
