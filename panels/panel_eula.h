/*
 * Declares a panel that covers the whole screen and shows the licence text read-only in a text
 * editor. A close button that is never drawn takes the clicks. scale is handed to the shared panel
 * parts for the title, body and close-control bounds.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The licence agreement, over the whole installer screen.
class panel_eula : public juce::Component,
                   private juce::Button::Listener
{
public:
    explicit panel_eula (juce::String text);
    ~panel_eula() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The layout unit passed to PanelParts. Its default of 9 stays in force unless the owner
    // changes it before layout.
    float scale = 9.0f;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_eula)
};
