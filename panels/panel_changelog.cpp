#include "panels/panel_changelog.h"

panel_changelog::ChangelogContent::ChangelogContent (std::vector<Block>& blocksToShow) : blocks (blocksToShow) {}
panel_changelog::ChangelogContent::~ChangelogContent() = default;
void panel_changelog::ChangelogContent::layoutForWidth (int, float) {}
void panel_changelog::ChangelogContent::paint (juce::Graphics&) {}

panel_changelog::panel_changelog (const juce::String&, const juce::String& name) : productName (name) {}
panel_changelog::~panel_changelog() = default;
void panel_changelog::paint (juce::Graphics&) {}
void panel_changelog::resized() {}
void panel_changelog::buttonClicked (juce::Button*) {}
