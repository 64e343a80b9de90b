#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Every clickable area of the program is a transparent text button that carries its
// command as its component name; the owner paints the tile underneath from the
// button's hover and press state.
std::unique_ptr<juce::TextButton> makeHitArea (juce::Component& owner, juce::Button::Listener& listener,
                                               const juce::String& name);

// Fill of a tile from its button: pressed, under the pointer, or resting.
juce::Colour tileColour (const juce::Button& button);
