#include "installer/MainComponent.h"

#include "BinaryData.h"
#include "installer/BundleDetection.h"
#include "installer/HomeFolder.h"
#include "installer/Links.h"
#include "installer/Settings.h"
#include "panels/panel_changelog.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"
#include "shell/HitArea.h"
#include "shell/Icons.h"
#include "shell/Palette.h"
#include "shell/ProjectInfo.h"

const juce::StringArray extra_names { "EULA", "MANUAL", "WEBSITE", "SUPPORT", "CHANGES" };
const juce::StringArray format_names { "VST3", "CLAP", "LV2", "AAX", "AudioUnit V2", "AudioUnit V3" };
const juce::StringArray format_extensions { ".vst3", ".clap", ".lv2" };

int formatCardIndex (const juce::String& buttonName)
{
    const auto index = format_names.indexOf (buttonName);
    return index < 3 ? index : -1;
}


MainComponent::MainComponent()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // The framework asks the look and feel only for fonts it has not cached yet; start
    // from an empty cache so every font really resolves to the embedded face.
    juce::Typeface::clearTypefaceCache();

    scale = 9.0f;
    uninstallMode = false;
    installDone = false;

    formatIcons[0] = loadRecolouredIcon (BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize);
    formatIcons[1] = loadRecolouredIcon (BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize);
    formatIcons[2] = loadRecolouredIcon (BinaryData::icon_lv2_svg, BinaryData::icon_lv2_svgSize);
    extraIcons[0] = loadRecolouredIcon (BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize);
    extraIcons[1] = loadRecolouredIcon (BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize);
    extraIcons[2] = loadRecolouredIcon (BinaryData::icon_web_svg, BinaryData::icon_web_svgSize);
    extraIcons[3] = loadRecolouredIcon (BinaryData::icon_help_svg, BinaryData::icon_help_svgSize);
    extraIcons[4] = loadRecolouredIcon (BinaryData::icon_install_svg, BinaryData::icon_install_svgSize);
    changelogIcon = loadRecolouredIcon (BinaryData::icon_changelog_svg, BinaryData::icon_changelog_svgSize);
    logo = loadIcon (BinaryData::logo_orvane_svg, BinaryData::logo_orvane_svgSize);

    platformSuffix = " for Linux";

    // Without a home folder the formats have no folder, as for an empty path setting.
    const auto home = userHomeFolder();
    formatFolders[1] = folderInHome (home, ".clap");
    formatFolders[0] = folderInHome (home, ".vst3");
    formatFolders[2] = folderInHome (home, ".lv2");

    productName = "Lumbra";
    productName = productName.replaceFirstOccurrenceOf ("_", " ");
    productVersion = "1.0.0";

    productPageUrl = juce::URL (Links::productPage);
    manualUrl = juce::URL (Links::manual);

    settingsFolder = folderInHome (home, settingsFolderInHome);

    applySettingsFile (settingsFolder, formatFolders);

    // Before anything reads the state: a bundle that a killed install left set aside is
    // still the installed one.
    recoverSetAsideBundles (formatFolders, productName);

    for (size_t i = 0; i < extraButtons.size(); ++i)
        extraButtons[i] = makeHitArea (*this, *this, extra_names[(int) i]);

    for (size_t j = 0; j < formatButtons.size(); ++j)
    {
        formatSelected[j] = isFormatInstalled ((int) j);
        formatButtons[j] = makeHitArea (*this, *this, format_names[(int) j]);
    }

    installButton = makeHitArea (*this, *this, "INSTALL");
    selectAllButton = makeHitArea (*this, *this, "SELECT_ALL");

    statusLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*statusLabel);
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setColour (juce::Label::textColourId, colorLight2.withAlpha (0.5f));
    statusLabel->setText (ProjectInfo::versionString, juce::dontSendNotification);

    // Last: the first layout needs every button and the status line.
    setSize (600, 600);
}

// Members go in reverse order of declaration: the panels and buttons before the look
// and feel, which the framework holds as default only through a weak reference.
MainComponent::~MainComponent() = default;

bool MainComponent::isFormatInstalled (int format) const
{
    return isBundleInstalled (formatFolders[(size_t) format], productName, format);
}
