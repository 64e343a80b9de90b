#include "panels/panel_eula.h"

#include "panels/PanelParts.h"
#include "shell/HitArea.h"
#include "shell/Palette.h"

panel_eula::panel_eula (juce::String text)
{
    scale = 9.0f;

    textEditor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    addAndMakeVisible (*textEditor);
    textEditor->setMultiLine (true, true);
    textEditor->setText (text, true);
    textEditor->applyColourToAllText (colorLight2, true);
    textEditor->setColour (juce::TextEditor::outlineColourId, colorDark1);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, colorDark1);
    // A licence is for reading: no caret and no typing, though it can still be selected and copied.
    textEditor->setReadOnly (true);

    closeButton = makeHitArea (*this, *this, "X");
}

// Children go in reverse order of declaration: the close control, then the editor.
panel_eula::~panel_eula() = default;

void panel_eula::paint (juce::Graphics& g)
{
    g.fillAll (colorDark1);
    PanelParts::paintTitle (g, scale, "LICENSE AGREEMENT");
    PanelParts::paintCloseControl (g, *closeButton, scale);
}

void panel_eula::resized()
{
    textEditor->setBounds (PanelParts::bodyBounds (scale));
    closeButton->setBounds (PanelParts::closeButtonBounds (scale));
}

// The close control is the panel's only button.
void panel_eula::buttonClicked (juce::Button*)
{
    PanelParts::close (*this);
}
