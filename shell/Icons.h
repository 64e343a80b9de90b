#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// An embedded SVG as a drawable. One that does not load draws nothing rather than
// bring the program down.
std::unique_ptr<juce::Drawable> loadIcon (const char* data, int size);

// The same, with the artwork's pure black turned into the program's dark grey; other
// colours of the artwork stay.
std::unique_ptr<juce::Drawable> loadRecolouredIcon (const char* data, int size);
