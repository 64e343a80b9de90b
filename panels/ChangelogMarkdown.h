#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

// The reader of the small Markdown subset that the release notes are written in. It
// needs strings, fonts and attributed strings only, no component, so it can be built
// and exercised on its own.
namespace ChangelogMarkdown
{
enum class Kind : std::int32_t
{
    heading1 = 0,
    heading2 = 1,
    heading3 = 2,
    paragraph = 3,
    bullet = 4,
    blank = 5
};

struct Block
{
    Kind kind = Kind::paragraph;
    juce::String text; // after the line's prefix; empty for a blank
};

// Appends one block per non-empty line after the first one (the document's title, which
// the panel replaces with its own), and one blank for each run of empty lines that
// follows a block.
void parseMarkdown (const juce::String& markdown, std::vector<Block>& blocks);

// The text without its trailing whitespace.
juce::String trimRight (const juce::String& text);

enum class RunStyle
{
    plain,
    bold,
    italic
};

struct InlineRun
{
    RunStyle style = RunStyle::plain;
    juce::String text;
};

// A block's text as plain, **bold** and *italic* runs, in order; runs never nest and
// an unmatched delimiter is plain text.
std::vector<InlineRun> splitInlineRuns (const juce::String& text);

// Appends the runs of a block's text, each with the font of its style and the one colour.
void appendInlineRuns (juce::AttributedString& target, const juce::String& text, const juce::Font& regular,
                       const juce::Font& bold, const juce::Font& italic, juce::Colour colour);
} // namespace ChangelogMarkdown
