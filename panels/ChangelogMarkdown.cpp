/*
 * Turns release-note Markdown into line blocks and splits a block's text into styled runs.
 * parseMarkdown trims each line, drops the first non-empty one, and hands the rest to classify,
 * which strips a heading or bullet prefix. splitInlineRuns scans code points for asterisk pairs,
 * and appendInlineRuns sets each resulting run in one of the three given fonts.
 */
#include "panels/ChangelogMarkdown.h"

#include <cstring>
#include <string>

namespace ChangelogMarkdown
{
namespace
{
struct LinePrefix
{
    const char* text;
    Kind kind;
};

// Tried in this order, so the longest heading marker wins.
constexpr LinePrefix linePrefixes[] = {
    { "### ", Kind::heading3 }, { "## ", Kind::heading2 }, { "# ", Kind::heading1 },
    { "- ", Kind::bullet },     { "* ", Kind::bullet },
};

// A prefix counts only with its space, so "#Title" or a bare "-" stays a paragraph with the marker
// kept in its text.
Block classify (const juce::String& line)
{
    for (const auto& prefix : linePrefixes)
        if (line.startsWith (prefix.text))
            return { prefix.kind, line.substring ((int) std::strlen (prefix.text)) };

    return { Kind::paragraph, line };
}

// Code points in an array, so that the scan below indexes them in constant time.
using CodePoints = std::basic_string<juce::juce_wchar>;

CodePoints toCodePoints (const juce::String& text)
{
    CodePoints result;
    result.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result.push_back (p.getAndAdvance());

    return result;
}

juce::String toString (const CodePoints& chars, size_t start, size_t end)
{
    return { juce::CharPointer_UTF32 (chars.data() + start), juce::CharPointer_UTF32 (chars.data() + end) };
}
} // namespace

void parseMarkdown (const juce::String& markdown, std::vector<Block>& blocks)
{
    juce::StringArray lines;
    lines.addLines (markdown);

    auto titleSeen = false;

    for (const auto& rawLine : lines)
    {
        // Leading whitespace is removed too, so an indented "- item" is still a bullet; a line
        // trimmed to "###" no longer matches "### " and becomes a paragraph.
        const auto line = trimRight (rawLine).trimStart();

        if (line.isEmpty())
        {
            // No blank goes before the first block or after another blank, so empty lines at the
            // top collapse away and a run of them becomes one blank; blocks is appended to, so a
            // last block already in it counts.
            if (titleSeen && ! blocks.empty() && blocks.back().kind != Kind::blank)
                blocks.push_back ({ Kind::blank, {} });

            continue;
        }

        // The first non-empty line is the title and is dropped, whatever its prefix.
        if (! titleSeen)
        {
            titleSeen = true;
            continue;
        }

        blocks.push_back (classify (line));
    }
}

juce::String trimRight (const juce::String& text)
{
    return text.trimEnd();
}

std::vector<InlineRun> splitInlineRuns (const juce::String& text)
{
    const auto chars = toCodePoints (text);
    const auto n = chars.size();
    const CodePoints boldMark { '*', '*' };

    std::vector<InlineRun> runs;
    size_t pendingStart = 0; // plain characters not yet emitted: [pendingStart, i)
    size_t i = 0;

    const auto flushPlain = [&] (size_t end)
    {
        if (pendingStart < end)
            runs.push_back ({ RunStyle::plain, toString (chars, pendingStart, end) });
    };

    while (i < n)
    {
        // Bold is tried first, so "**a *b* c**" becomes one bold run with the inner asterisks kept
        // as text.
        if (chars[i] == '*' && i + 1 < n && chars[i + 1] == '*')
        {
            const auto close = chars.find (boldMark, i + 2);

            // Requiring close > i + 2 refuses an empty pair: "****" stays four plain asterisks.
            if (close != CodePoints::npos && close > i + 2)
            {
                flushPlain (i);
                runs.push_back ({ RunStyle::bold, toString (chars, i + 2, close) });
                i = pendingStart = close + 2;
                continue;
            }
        }

        // An opening "**" without a closing pair falls through to here; in "**a*" its second
        // asterisk opens an italic, giving plain "*" and then italic "a".
        if (chars[i] == '*')
        {
            const auto close = chars.find ('*', i + 1);

            if (close != CodePoints::npos && close > i + 1)
            {
                flushPlain (i);
                runs.push_back ({ RunStyle::italic, toString (chars, i + 1, close) });
                i = pendingStart = close + 1;
                continue;
            }
        }

        ++i;
    }

    // Emits whatever plain text follows the last styled run, or the whole text when nothing
    // matched.
    flushPlain (n);
    return runs;
}

void appendInlineRuns (juce::AttributedString& target, const juce::String& text, const juce::Font& regular,
                       const juce::Font& bold, const juce::Font& italic, juce::Colour colour)
{
    for (const auto& run : splitInlineRuns (text))
        target.append (run.text, run.style == RunStyle::bold ? bold : run.style == RunStyle::italic ? italic : regular,
                       colour);
}
} // namespace ChangelogMarkdown
