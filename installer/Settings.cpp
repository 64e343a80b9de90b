#include "installer/Settings.h"

void applySettingsFile (const juce::File&, std::array<juce::File, 3>&)
{
}
