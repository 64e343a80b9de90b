/*
 * Places and draws the parts the panels share, with every length scaled by the unit u.
 */
#include "panels/PanelParts.h"

#include "shell/Palette.h"

namespace PanelParts
{
juce::Rectangle<int> boundsInUnits (float u, float x, float y, float w, float h)
{
    // Each value is multiplied by u before rounding, so with u = 10 the close control comes out as
    // (880, 15, 80, 80).
    return juce::Rectangle<float> (x * u, y * u, w * u, h * u).toNearestInt();
}

juce::Rectangle<int> closeButtonBounds (float u)
{
    return boundsInUnits (u, 88.0f, 1.5f, 8.0f, 8.0f);
}

juce::Rectangle<int> bodyBounds (float u)
{
    return boundsInUnits (u, 4.0f, 12.0f, 92.0f, 80.0f);
}

void paintTitle (juce::Graphics& g, float u, const juce::String& title)
{
    g.setColour (colorLight1);
    g.setFont (4.0f * u);
    g.drawSingleLineText (title, (int) (4.0f * u), (int) (6.0f * u), juce::Justification::left);
}

void paintCloseControl (juce::Graphics& g, const juce::Button& closeButton, float u)
{
    const auto r = closeButton.getBounds().toFloat().reduced (2.0f * u);
    // Full colour only while the pointer is over the button itself, its children not counted; half
    // alpha otherwise.
    g.setColour (closeButton.isMouseOver (false) ? colorLight2 : colorLight2.withAlpha (0.5f));
    g.drawEllipse (r, 0.25f * u);
    g.setFont (3.0f * u);
    g.drawText ("X", r, juce::Justification::centred, true);
}

void close (juce::Component& panel)
{
    // A panel that has no parent is left as it is.
    if (auto* parent = panel.getParentComponent())
        parent->removeChildComponent (&panel);
}
} // namespace PanelParts
