/*
 * Maps a button name to its status-line help text. The fixed extra buttons are checked first, then
 * the format cards, whose text depends on whether the bundle is installed, then INSTALL.
 */
#include "installer/HoverHelp.h"

#include "installer/MainComponent.h"

std::optional<juce::String> hoverHelpFor (const juce::String& buttonName, const juce::String& productVersion,
                                          const std::function<bool (int format)>& isInstalled)
{
    if (buttonName == "EULA")
        return juce::String ("Click to read End-User License Agreement");

    if (buttonName == "MANUAL")
        return juce::String ("Click to open product manual in your web browser");

    if (buttonName == "WEBSITE")
        return juce::String ("Click to open product page on the Orvane website");

    if (buttonName == "SUPPORT")
        return juce::String ("Email and Discord support");

    if (buttonName == "CHANGES")
        return juce::String ("Click to view release notes");

    // For example, "CLAP" gives index 1; if isInstalled(1) holds and productVersion is "1.0.0",
    // the text is "Select to update CLAP to 1.0.0".
    if (const auto format = formatCardIndex (buttonName); format >= 0)
        return isInstalled (format) ? "Select to update " + buttonName + " to " + productVersion
                                    : "Select to install " + buttonName;

    if (buttonName == "INSTALL")
        return juce::String ("Click to install selected. Shift-click to uninstall selected");

    return std::nullopt;
}
