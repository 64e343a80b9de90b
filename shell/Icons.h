#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An embedded SVG as a drawable. One that does not load draws nothing rather than
// bring the program down.
std::unique_ptr<juce::Drawable> loadIcon (const char* data, int size);

// The same, with the artwork's pure black turned into the program's dark grey; other
// colours of the artwork stay.
std::unique_ptr<juce::Drawable> loadRecolouredIcon (const char* data, int size);

// Draws an icon fitted into an area, as juce::Drawable::drawWithin does, with the clip
// narrowed to that area first. The renderer sizes the scan-line table of every path it
// fills to the whole clip, and an SVG icon fills two paths per shape (its outline, even
// when unfilled, and its stroke): under a full-window clip the icons took close to half
// of the screen's first paint. Fitted, an icon never draws outside its area, so what it
// shows stays the same.
void drawIcon (juce::Graphics&, const juce::Drawable& icon, juce::Rectangle<float> area,
               juce::RectanglePlacement placement = juce::RectanglePlacement::centred);
