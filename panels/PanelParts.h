#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the three information panels share: geometry in their scale unit, the title
// line, and the circular close control in the top-right corner.
namespace PanelParts
{
    // A rectangle given in scale units, as whole-pixel component bounds.
    juce::Rectangle<int> boundsInUnits (float u, float x, float y, float w, float h);

    // The close control's place: (88, 1.5, 8, 8) in scale units.
    juce::Rectangle<int> closeButtonBounds (float u);

    // Where the licence text and the release notes go: (4, 12, 92, 80) in scale units.
    juce::Rectangle<int> bodyBounds (float u);

    void paintTitle (juce::Graphics&, float u, const juce::String& title);
    void paintCloseControl (juce::Graphics&, const juce::Button& closeButton, float u);

    // A panel closes by leaving its parent; its owner keeps the object.
    void close (juce::Component& panel);
}
