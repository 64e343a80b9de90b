#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "installer/Install.h"
#include "shell/LookAndFeel.h"

#include <array>
#include <bitset>
#include <future>
#include <memory>
#include <vector>

class panel_eula;
class panel_support;
class panel_changelog;

// Button names, card titles and tile labels; indices follow the format order VST3, CLAP, LV2.
extern const juce::StringArray extra_names;
extern const juce::StringArray format_names;
extern const juce::StringArray format_extensions;
extern const juce::String ov_eula;

// The format index (0 VST3, 1 CLAP, 2 LV2) of a format card's button name, or -1 for any
// other name: only the first three format names have cards.
int formatCardIndex (const juce::String& buttonName);

// The installer screen: the window's whole content. It holds the product identity, the
// install folders, the selection and every tile; the tiles are invisible buttons over
// areas that paint() draws.
class MainComponent : public juce::Component,
                      private juce::Button::Listener
{
public:
    MainComponent();
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void modifierChanged (int bit, bool isDown);

    // The deletion of the old bundles that an install replaced, if it may still be going
    // on, for whoever is to wait for it once the screen is gone; without this, the
    // screen's destructor waits for it.
    std::future<void> takeUnfinishedDeletion() { return std::move (replacedDeletion); }

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;

    bool isFormatInstalled (int format) const;

    void installSelected();
    void installSelected (const ArchiveTable& archives);
    void deleteInBackground (std::vector<WorkFolder> replaced);
    void openEulaPanel();
    void openSupportPanel();
    void openChangelogPanel();
    void layoutPanels();

    std::bitset<4> lastModifiers;
    CustomLookAndFeel lookAndFeel;
    float scale = 6.0f;
    juce::String productName;
    juce::String productVersion;
    juce::String platformSuffix;
    std::array<std::unique_ptr<juce::TextButton>, 5> extraButtons;
    std::array<std::unique_ptr<juce::TextButton>, 3> formatButtons;
    std::unique_ptr<juce::TextButton> installButton;
    std::unique_ptr<juce::TextButton> selectAllButton;
    std::unique_ptr<panel_eula> eulaPanel;
    std::unique_ptr<panel_support> supportPanel;
    std::unique_ptr<panel_changelog> changelogPanel;
    std::unique_ptr<juce::Label> statusLabel;
    std::array<std::unique_ptr<juce::Drawable>, 3> formatIcons;
    std::array<std::unique_ptr<juce::Drawable>, 5> extraIcons;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> changelogIcon;
    juce::URL productPageUrl;
    juce::URL manualUrl;
    juce::File settingsFolder;
    bool uninstallMode = false;
    bool installDone = false;
    bool installFailed = false; // some selected format could not be fully installed or removed
    juce::String failureLine;   // names those formats; the status line's resting text from then on
    std::array<bool, 3> formatSelected {};
    std::array<juce::File, 3> formatFolders;
    // Last, so that it goes first: unless taken, the screen waits for the old bundles to
    // be deleted.
    std::future<void> replacedDeletion;

    friend struct MainComponentTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
