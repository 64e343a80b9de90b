#include "panels/panel_changelog.h"

void panel_changelog::parseMarkdown (const juce::String&) {}

juce::String panel_changelog::trimRight (const juce::String& text)
{
    return text.trimEnd();
}

void panel_changelog::appendInlineRuns (juce::AttributedString&, const juce::String&, const juce::Font&,
                                        const juce::Font&, const juce::Font&, juce::Colour)
{
}
