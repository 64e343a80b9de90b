// A stand-in for the installer's start-up, for tests that start several at once: waits
// for the moment given (milliseconds since the epoch), applies the settings file of the
// home folder as the screen does, then prints whether the file was absent beforehand and
// the three install folders it ended with.
#include <juce_core/juce_core.h>

#include "installer/HomeFolder.h"
#include "installer/Settings.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    const auto startAt = juce::String (argv[1]).getLargeIntValue();

    while (juce::Time::currentTimeMillis() < startAt)
    {
        // Spinning rather than sleeping keeps the two starts within a fraction of a millisecond.
    }

    const auto home = userHomeFolder();
    const auto settingsFolder = folderInHome (home, settingsFolderInHome);
    std::array<juce::File, 3> folders{folderInHome (home, ".vst3"), folderInHome (home, ".clap"),
                                      folderInHome (home, ".lv2")};

    const bool absent = !settingsFolder.getChildFile ("StashkeepSettings.txt").exists();
    applySettingsFile (settingsFolder, folders);

    std::cout << (absent ? "absent" : "present") << "\n";
    for (const auto& folder : folders)
        std::cout << folder.getFullPathName() << "\n";

    return 0;
}
