#pragma once

#include <juce_graphics/juce_graphics.h>

// The program's colours. Every unit that includes this builds its own equal copy
// before main; the translucent shades are made where they are used, with withAlpha.

static const juce::String ff ("FF");

static const juce::Colour colorDark1      = juce::Colour::fromString (ff + "111111");
static const juce::Colour colorDark2      = juce::Colour::fromString (ff + "171717");
static const juce::Colour colorLight1     = juce::Colour::fromString (ff + "F5F5F5");
static const juce::Colour colorLight2     = juce::Colour::fromString (ff + "AAA6A6");
static const juce::Colour colorHighlight1 = juce::Colour::fromString (ff + "86cf7a");
static const juce::Colour colorHighlight2 = juce::Colour::fromString (ff + "0094d8");
static const juce::Colour colorHighlight3 = juce::Colour::fromString (ff + "D3C55F");
static const juce::Colour colorHighlight4 = juce::Colour::fromString (ff + "E08A2A");
