#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Where the settings file lives, relative to the home folder.
constexpr const char* settingsFolderInHome = "Music/Orvane";

// Reads "StashkeepSettings.txt" in settingsFolder and takes the install folders it
// names (VST3, CLAP, LV2), creating any that are missing; or, when there is no such
// file, writes one naming the folders given. It never creates settingsFolder and never
// rewrites or deletes an entry that is already in the file's place. A path attribute
// that is absent or empty leaves its format with no folder (an empty File).
void applySettingsFile (const juce::File& settingsFolder, std::array<juce::File, 3>& formatFolders);

// The folder a path setting names: "~" and "~/..." inside the home folder, always (see
// folderInHome), "/..." as given, anything else under the current working folder. Empty
// text, or a base that is unknown, gives an empty File rather than a path under the
// file-system root.
juce::File folderFromSetting (const juce::String& text);
