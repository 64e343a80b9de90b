#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's look and feel: the two embedded typefaces, the colours of the widgets
// the framework draws, and a plainer pop-up menu and combo box.
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    // Every font of the program draws with the regular embedded face, whatever family
    // or style it asks for.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // 1 gives the semibold face, anything else the regular one.
    juce::Typeface::Ptr getFont (int kind) const { return kind == 1 ? semiboldTypeface : regularTypeface; }

private:
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr semiboldTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
