#include "installer/MainComponent.h"

#include "BinaryData.h"
#include "installer/Settings.h"
#include "panels/panel_changelog.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"

namespace
{
// Puts a panel over the whole screen in the screen's current unit and in front of
// everything else; the bounds come last, so the panel lays itself out with that unit.
template <typename Panel>
void coverScreen (juce::Component& screen, Panel& panel, float unit)
{
    panel.scale = unit;
    panel.setBounds (screen.getBounds());
    panel.setAlwaysOnTop (true);
}
} // namespace

// Each opening builds a new panel; assigning it to the member deletes the previous one,
// which leaves the screen if it was still shown, so one panel of each kind is ever held.
void MainComponent::openEulaPanel()
{
    eulaPanel = std::make_unique<panel_eula> (ov_eula);
    addAndMakeVisible (*eulaPanel);
    coverScreen (*this, *eulaPanel, scale);
}

void MainComponent::openSupportPanel()
{
    supportPanel = std::make_unique<panel_support>();
    addAndMakeVisible (*supportPanel);
    supportPanel->scale = scale;
    // Without a home folder there is no settings file: name its usual place.
    supportPanel->settingsFolderPath =
        settingsFolder == juce::File() ? juce::String ("~/") + settingsFolderInHome : settingsFolder.getFullPathName();
    supportPanel->productName = productName;
    supportPanel->productVersion = productVersion;
    coverScreen (*this, *supportPanel, scale);
}

void MainComponent::openChangelogPanel()
{
    // Decoded afresh each time: the text is needed only while the panel is built.
    const auto notes = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    changelogPanel = std::make_unique<panel_changelog> (notes, productName);
    addAndMakeVisible (*changelogPanel);
    coverScreen (*this, *changelogPanel, scale);
}

// Held panels follow the window, closed ones too, so a panel is never left clipped or
// short of the screen; the release notes included.
void MainComponent::layoutPanels()
{
    if (eulaPanel != nullptr)
        coverScreen (*this, *eulaPanel, scale);

    if (supportPanel != nullptr)
        coverScreen (*this, *supportPanel, scale);

    if (changelogPanel != nullptr)
        coverScreen (*this, *changelogPanel, scale);
}
