#include "shell/LookAndFeel.h"

#include "BinaryData.h"
#include "shell/Palette.h"
#include "shell/ScopedEnvironmentVariable.h"

CustomLookAndFeel::CustomLookAndFeel()
{
    // The framework's first typeface of a process, even one made from memory, opens every
    // font file in the system's and the user's font folders to list them by name, a cost
    // that grows with every font installed, before the window can show. The program draws
    // only its embedded faces and looks no font up by name, so while they are made, the
    // variable through which the framework takes its font folders names a path that can
    // hold no file; it is read only when that list is first built. The caller's own value
    // comes back at once, for the programs we start (the browser, the mail client). The
    // look and feel is made at start-up, before the framework has started any thread that
    // could read the environment meanwhile.
    {
        const ScopedEnvironmentVariable noSystemFonts ("JUCE_FONT_PATH", "/dev/null");
        regularTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::SFProRoundedRegular_otf,
                                                                   BinaryData::SFProRoundedRegular_otfSize);
        semiboldTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::SFProRoundedSemibold_otf,
                                                                    BinaryData::SFProRoundedSemibold_otfSize);
    }

    setColour (juce::PopupMenu::backgroundColourId, colorDark1);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colorHighlight1.withAlpha (0.5f));
    setColour (juce::PopupMenu::textColourId, colorLight1);
    setColour (juce::PopupMenu::highlightedTextColourId, colorLight1);
    setColour (juce::AlertWindow::backgroundColourId, colorDark1);
    setColour (juce::AlertWindow::textColourId, colorLight2);
    setColour (juce::PropertyComponent::labelTextColourId, colorHighlight1.withAlpha (0.5f));
    setColour (juce::ScrollBar::thumbColourId, colorLight2);
    setColour (juce::ResizableWindow::backgroundColourId, colorDark1);
    setColour (juce::TextEditor::backgroundColourId, colorDark1);
    setColour (juce::ListBox::backgroundColourId, colorDark1);
    setColour (juce::TextButton::buttonColourId, colorDark1);
    setColour (juce::Label::textColourId, colorLight1);
}

CustomLookAndFeel::~CustomLookAndFeel()
{
    regularTypeface = nullptr;
    semiboldTypeface = nullptr;
}

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return regularTypeface;
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    juce::Font font;
    font.setSizeAndStyle (30.0f, juce::Font::plain, 1.0f, 0.1f);
    return font;
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    g.setColour (colorDark2);
    g.fillRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 0.5f * (float) height);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font ((float) box.getHeight() * 0.7f, juce::Font::plain);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centred);
    label.setText (label.getText (false), juce::dontSendNotification);
}
