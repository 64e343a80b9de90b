/*
 * Declares the support panel, which paints its own headings and tiles under transparent buttons.
 * The public strings are read only while painting or on a mail click, so the values they hold at
 * that moment are the ones used. Any string left unset stays empty.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Community link, support e-mail and the about text, over the whole installer screen.
class panel_support : public juce::Component,
                      private juce::Button::Listener
{
public:
    panel_support();
    ~panel_support() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    float scale = 9.0f;
    // This path is shown with "/StashkeepSettings.txt" appended in the about text.
    juce::String settingsFolderPath;
    juce::String productName;
    juce::String productVersion;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::TextButton> mailButton;
    std::unique_ptr<juce::TextButton> discordButton;
    std::unique_ptr<juce::Drawable> discordIcon;
    std::unique_ptr<juce::Drawable> mailIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_support)
};
