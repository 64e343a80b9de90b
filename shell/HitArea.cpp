#include "shell/HitArea.h"

#include "shell/Palette.h"

std::unique_ptr<juce::TextButton> makeHitArea (juce::Component& owner, juce::Button::Listener& listener,
                                               const juce::String& name)
{
    auto button = std::make_unique<juce::TextButton>();
    owner.addAndMakeVisible (*button);
    button->setName (name);
    button->setAlpha (0.0f); // never drawn, still takes the mouse
    // A press released away from the button changes no button state, so nothing would
    // repaint the tile, which would stay in its pressed colour.
    button->setRepaintsOnMouseActivity (true);
    button->addListener (&listener);
    return button;
}

juce::Colour tileColour (const juce::Button& button)
{
    if (button.isMouseButtonDown (false))
        return colorHighlight1;

    return colorLight2.withAlpha (button.isMouseOver (false) ? 0.75f : 0.5f);
}
