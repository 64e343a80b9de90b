/*
 * Gives tests direct read and write access to the installer screen's private state, and drives its
 * commands the way a user would. The per-format accessors cast an int index to size_t with no
 * bounds check, so callers must pass a valid format. Commands are found by name among the screen's
 * child buttons and clicked through clickAndWait. Installs block until the background removal of
 * replaced bundles has finished, so a test can check the disk as soon as the call returns.
 */
#pragma once

#include "Clicks.h"
#include "installer/MainComponent.h"

#include <gtest/gtest.h>

// Reaches into the screen's state for tests; the program itself never needs it.
struct MainComponentTestAccess
{
    explicit MainComponentTestAccess (MainComponent& s) : screen (s) {}

    float scale() const { return screen.scale; }
    bool uninstallMode() const { return screen.uninstallMode; }
    bool installDone() const { return screen.installDone; }
    bool installFailed() const { return screen.installFailed; }
    void installFrom (const ArchiveTable& archives)
    {
        // The wait that follows makes the disk state final before this returns.
        screen.installSelected (archives);
        waitForDeletions();
    }

    // The old bundles that an install replaced go in the background; tests look at the
    // disk once they have.
    void waitForDeletions()
    {
        // Waits only if a deletion has been started; otherwise it returns at once.
        if (screen.replacedDeletion.valid())
            screen.replacedDeletion.wait();
    }
    // No bounds check: a format outside the screen's arrays is undefined behaviour.
    bool selected (int format) const { return screen.formatSelected[(size_t) format]; }
    void setSelected (int format, bool isSelected) { screen.formatSelected[(size_t) format] = isSelected; }
    const juce::File& formatFolder (int format) const { return screen.formatFolders[(size_t) format]; }
    void setFormatFolder (int format, const juce::File& f) { screen.formatFolders[(size_t) format] = f; }
    const juce::File& settingsFolder() const { return screen.settingsFolder; }
    // The screen's pointers are dereferenced here without a null check.
    juce::Label& statusLabel() const { return *screen.statusLabel; }
    juce::String status() const { return screen.statusLabel->getText(); }
    const juce::String& productName() const { return screen.productName; }
    const juce::String& productVersion() const { return screen.productVersion; }
    const juce::String& platformSuffix() const { return screen.platformSuffix; }
    const juce::URL& productPageUrl() const { return screen.productPageUrl; }
    const juce::URL& manualUrl() const { return screen.manualUrl; }
    CustomLookAndFeel& lookAndFeel() const { return screen.lookAndFeel; }
    juce::Drawable& formatIcon (int i) const { return *screen.formatIcons[(size_t) i]; }
    juce::Drawable& extraIcon (int i) const { return *screen.extraIcons[(size_t) i]; }
    juce::Drawable& changelogIcon() const { return *screen.changelogIcon; }
    juce::Drawable& logo() const { return *screen.logo; }
    panel_eula* eulaPanel() const { return screen.eulaPanel.get(); }
    panel_support* supportPanel() const { return screen.supportPanel.get(); }
    panel_changelog* changelogPanel() const { return screen.changelogPanel.get(); }
    void setUninstallMode (bool on) { screen.uninstallMode = on; }
    void setInstallDone (bool done) { screen.installDone = done; }
    void setInstallFailed (bool failed) { screen.installFailed = failed; }
    // The text is set without notifying the label's listeners.
    void setStatus (const juce::String& text) { screen.statusLabel->setText (text, juce::dontSendNotification); }
    // This passes nullptr to the screen if no child button has that name.
    void reportStateChange (const juce::String& name) { screen.buttonStateChanged (button (name)); }
    void modifierKeysChanged (int rawFlags) { screen.modifierKeysChanged (juce::ModifierKeys (rawFlags)); }

    // The invisible button that carries a command, found by its name.
    juce::Button* button (const juce::String& name) const
    {
        // Only direct children are searched, and the first button whose name matches is returned.
        for (auto* child : screen.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getName() == name)
                return b;

        return nullptr;
    }

    // Clicks a button as the framework would, once its click has been delivered.
    void click (const juce::String& name) const
    {
        auto* b = button (name);
        // On failure, ASSERT_NE returns from this void function, so clickAndWait never gets a null
        // button. The name is added to the failure message.
        ASSERT_NE (b, nullptr) << name.toStdString();
        clickAndWait (*b);
    }

    // This is held by reference, so the screen must outlive this object.
    MainComponent& screen;
};
