#include "panels/panel_support.h"

panel_support::panel_support() {}
panel_support::~panel_support() = default;
void panel_support::paint (juce::Graphics&) {}
void panel_support::resized() {}
void panel_support::buttonClicked (juce::Button*) {}
