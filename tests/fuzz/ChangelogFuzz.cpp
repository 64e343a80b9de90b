// Feeds arbitrary bytes through both stages of the release-notes reader, as the panel
// does with its embedded notes, and checks what must hold for every input.

#include "panels/ChangelogMarkdown.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "broken: %s\n", what);
        std::abort();
    }
}

using namespace ChangelogMarkdown;

void checkBlocks (const std::vector<Block>& blocks, int numLines)
{
    require ((int) blocks.size() <= numLines, "no more blocks than lines");
    require (blocks.empty() || blocks.front().kind != Kind::blank, "no blank before the first block");

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const auto& block = blocks[i];

        if (block.kind == Kind::blank)
        {
            require (block.text.isEmpty(), "a blank has no text");
            require (i == 0 || blocks[i - 1].kind != Kind::blank, "never two blanks in a row");
            continue;
        }

        require (block.text.isNotEmpty(), "every other block has text");
        require (block.text == trimRight (block.text), "no trailing whitespace");

        if (block.kind == Kind::paragraph)
            require (! juce::CharacterFunctions::isWhitespace (block.text[0]), "no leading whitespace in a paragraph");
    }
}

// The runs, with their delimiters put back, must give the block's text again.
void checkRuns (const juce::String& text)
{
    const auto runs = splitInlineRuns (text);
    require (text.isEmpty() == runs.empty(), "a non-empty text yields runs");

    juce::String rebuilt;

    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& run = runs[i];
        require (run.text.isNotEmpty(), "no empty run");

        switch (run.style)
        {
            case RunStyle::plain:
                require (i == 0 || runs[i - 1].style != RunStyle::plain, "plain neighbours form one run");
                rebuilt << run.text;
                break;
            case RunStyle::bold:
                require (! run.text.contains ("**"), "a bold run ends at the first closing mark");
                rebuilt << "**" << run.text << "**";
                break;
            case RunStyle::italic:
                require (! run.text.containsChar ('*'), "an italic run ends at the first star");
                rebuilt << "*" << run.text << "*";
                break;
        }
    }

    require (rebuilt == text, "runs and delimiters give the text back");

    static const juce::Font regular (12.0f), bold (12.0f, juce::Font::bold), italic (12.0f, juce::Font::italic);
    juce::AttributedString styled;
    appendInlineRuns (styled, text, regular, bold, italic, juce::Colours::white);
    require (styled.getText().length() <= text.length(), "delimiters are dropped, nothing is added");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    // Decoded as the installer decodes its embedded notes, which the resource table
    // follows with an uncounted zero. The framework relies on it: given only a UTF-8
    // byte-order mark, it reads the byte after the data.
    std::vector<char> resource (data, data + size);
    resource.push_back (0);
    const auto markdown = juce::String::createStringFromData (resource.data(), (int) size);

    juce::StringArray lines;
    lines.addLines (markdown);

    std::vector<Block> blocks;
    parseMarkdown (markdown, blocks);
    checkBlocks (blocks, lines.size());

    for (const auto& block : blocks)
        checkRuns (block.text);

    // Lines that became no block at all still go through the inline stage.
    for (const auto& line : lines)
        checkRuns (line);

    return 0;
}
