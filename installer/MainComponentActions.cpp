#include "installer/MainComponent.h"

#include "panels/SupportMail.h"

// Every tile's command is its button's name.
void MainComponent::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name == "EULA")
    {
        openEulaPanel();
    }
    else if (name == "WEBSITE")
    {
        openLink (productPageUrl.toString (true));
    }
    else if (name == "MANUAL")
    {
        openLink (manualUrl.toString (true));
    }
    else if (name == "SUPPORT")
    {
        openSupportPanel();
    }
    else if (name == "CHANGES")
    {
        openChangelogPanel();
    }
    else if (const auto format = formatCardIndex (name); format >= 0)
    {
        auto& selected = formatSelected[(size_t) format];
        selected = ! selected;
        repaint();
    }
    else if (name == "INSTALL")
    {
        installSelected();
        repaint();
    }
    else if (name == "SELECT_ALL")
    {
        formatSelected.fill (true);
        repaint();
    }
}

// Only the low four flags count (Shift, Ctrl, Alt and one more); mouse buttons lie above.
void MainComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    const std::bitset<4> now ((unsigned long) (modifiers.getRawFlags() & 0xf));
    const auto changed = now ^ lastModifiers;

    for (size_t bit = 0; bit < 4; ++bit)
        if (changed[bit])
            modifierChanged ((int) bit, now[bit]);

    lastModifiers = now;
}

void MainComponent::modifierChanged (int bit, bool isDown)
{
    if (bit == 0)
        uninstallMode = isDown;

    repaint();
}

void MainComponent::installSelected()
{
    installSelected (embeddedArchives());
}

// The mode is the one in force at the click: nothing below can change it.
void MainComponent::installSelected (const ArchiveTable& archives)
{
    auto outcome = installFormats (formatSelected, formatFolders, productName, uninstallMode, archives);
    const auto& failed = outcome.failedFormats;

    installDone = true;
    installFailed = ! failed.isEmpty();

    for (auto& button : formatButtons)
        button->setVisible (false);

    selectAllButton->setVisible (false);
    installButton->setVisible (false);

    // Hiding the INSTALL button reports its state change, which clears the status line,
    // so the failure line goes in only now. From here on it is what the line returns to
    // whenever hover help would clear it.
    if (installFailed)
    {
        failureLine = installFailureLine (failed, uninstallMode);
        statusLabel->setText (failureLine, juce::dontSendNotification);
    }

    deleteInBackground (std::move (outcome.replaced));
}

// Every place already holds its new state, on the disk: the old bundles that left them
// are deleted while the screen shows the outcome, rather than before.
void MainComponent::deleteInBackground (std::vector<WorkFolder> replaced)
{
    if (replaced.empty())
        return;

    try
    {
        replacedDeletion = std::async (std::launch::async, [old = std::move (replaced)]() mutable { old.clear(); });
    }
    catch (const std::system_error&)
    {
        // Without a thread to run it, the task went at once, and the folders with it.
    }
}
