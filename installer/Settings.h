#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Reads "StashkeepSettings.txt" in settingsFolder and takes the install folders it
// names, or, when there is no such file, writes one with the folders given.
void applySettingsFile (const juce::File& settingsFolder, std::array<juce::File, 3>& formatFolders);
