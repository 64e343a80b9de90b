/*
 * Tests ChangelogMarkdown. parseMarkdown turns changelog text into blocks by each line's prefix
 * and drops the first non-empty line as a title. trimRight removes trailing whitespace.
 * splitInlineRuns cuts a line into plain, bold and italic runs at asterisk delimiters.
 * appendInlineRuns adds those runs to an AttributedString, with the font for each style and a
 * single colour. The equality and PrintTo overloads live in the library's namespace so that gtest
 * finds them by argument-dependent lookup to compare and print blocks and runs.
 */
#include <juce_graphics/juce_graphics.h>

#include "BinaryData.h"
#include "panels/ChangelogMarkdown.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using ChangelogMarkdown::Block;
using ChangelogMarkdown::InlineRun;
using ChangelogMarkdown::Kind;
using ChangelogMarkdown::RunStyle;

namespace ChangelogMarkdown
{
// Readable failures: kind and text of every block or run.
static const char* const kindNames[] = { "heading1", "heading2", "heading3", "paragraph", "bullet", "blank" };
// Both name arrays are indexed by the enum's integer value, so their order has to follow the order
// Kind and RunStyle are declared in.
static const char* const styleNames[] = { "plain", "bold", "italic" };

// Blocks match by kind and text alone, and runs by style and text.
bool operator== (const Block& a, const Block& b) { return a.kind == b.kind && a.text == b.text; }
bool operator== (const InlineRun& a, const InlineRun& b) { return a.style == b.style && a.text == b.text; }

// gtest calls these instead of dumping bytes when an expectation fails.
void PrintTo (const Block& b, std::ostream* os) { *os << kindNames[(int) b.kind] << " «" << b.text << "»"; }
void PrintTo (const InlineRun& r, std::ostream* os) { *os << styleNames[(int) r.style] << " «" << r.text << "»"; }
} // namespace ChangelogMarkdown

namespace
{
std::vector<Block> parse (const juce::String& markdown)
{
    std::vector<Block> blocks;
    ChangelogMarkdown::parseMarkdown (markdown, blocks);
    return blocks;
}

// The test literals are UTF-8 bytes. Decoding them makes each multibyte sequence a single
// character, which the character-index cases rely on.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (ChangelogBlocks, ShippedNotesGiveHeadingBlankBulletBlank)
{
    const auto shipped = juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    // The shipped file is pinned here, so a change to it must come with a new expected list. Its
    // first line is taken as the title, which is why the blocks begin at the heading.
    ASSERT_EQ (shipped, utf8 ("# Lumbra \xe2\x80\x94 Changelog\n\n## v1.0.0\n\n- Initial public release\n\n"));

    const std::vector<Block> expected = {
        { Kind::heading2, "v1.0.0" },
        { Kind::blank, "" },
        { Kind::bullet, "Initial public release" },
        { Kind::blank, "" },
    };
    EXPECT_EQ (parse (shipped), expected);
}

TEST (ChangelogBlocks, LinesBecomeBlocksByTheirPrefix)
{
    struct Case
    {
        const char* what;
        const char* markdown;
        std::vector<Block> blocks;
    };

    // The first non-blank line is dropped, whatever its prefix. A run of whitespace-only lines
    // becomes one blank. CR, LF and CRLF each end a line, so "\r\r" leaves a blank. The prefixes
    // "# ", "## ", "### ", "- " and "* " are matched after indentation, and exactly one space
    // after them is removed. Anything else, including a bare prefix that trimming has cut to "#",
    // stays as a paragraph.
    const Case cases[] = {
        { "empty text", "", {} },
        { "only the title", "# Notes", {} },
        { "only the title, with a line end", "# Notes\n", {} },
        { "any first line is the title", "## v1.0.0\nnext", { { Kind::paragraph, "next" } } },
        { "a bullet as first line is the title too", "- x\n- y", { { Kind::bullet, "y" } } },
        { "empty lines around the title yield nothing", "\n  \n\t\n# T\n\n \t \nfirst",
          { { Kind::paragraph, "first" } } },
        { "a run of empty lines is one blank", "T\none\n\n\n\ntwo",
          { { Kind::paragraph, "one" }, { Kind::blank, "" }, { Kind::paragraph, "two" } } },
        { "empty lines at the end are one blank", "T\none\n\n \n\n",
          { { Kind::paragraph, "one" }, { Kind::blank, "" } } },
        { "two lines in a row are two blocks", "T\na\nb", { { Kind::paragraph, "a" }, { Kind::paragraph, "b" } } },
        { "carriage returns end lines too", "T\rone\r\ntwo\r\rthree",
          { { Kind::paragraph, "one" },
            { Kind::paragraph, "two" },
            { Kind::blank, "" },
            { Kind::paragraph, "three" } } },
        { "three heading levels", "T\n# a\n## b\n### c",
          { { Kind::heading1, "a" }, { Kind::heading2, "b" }, { Kind::heading3, "c" } } },
        { "trailing whitespace goes", "T\n## v1 \t ", { { Kind::heading2, "v1" } } },
        { "indentation goes", "T\n  - item", { { Kind::bullet, "item" } } },
        { "only the prefix's blank is removed", "T\n-  item\n##  x",
          { { Kind::bullet, " item" }, { Kind::heading2, " x" } } },
        { "a tab after the dash is no bullet", "T\n-\titem", { { Kind::paragraph, "-\titem" } } },
        { "star bullets", "T\n* item", { { Kind::bullet, "item" } } },
        { "a starred word is a paragraph", "T\n*item*", { { Kind::paragraph, "*item*" } } },
        { "unknown syntax shows as written", "T\n#### x\n#x\n1. x\n> q\n```",
          { { Kind::paragraph, "#### x" },
            { Kind::paragraph, "#x" },
            { Kind::paragraph, "1. x" },
            { Kind::paragraph, "> q" },
            { Kind::paragraph, "```" } } },
        { "a bare prefix is a paragraph of its characters", "T\n# \n- \n### ",
          { { Kind::paragraph, "#" }, { Kind::paragraph, "-" }, { Kind::paragraph, "###" } } },
        { "prefixes are character-exact", "T\n+ x\n#\xc2\xa0x",
          { { Kind::paragraph, "+ x" }, { Kind::paragraph, utf8 ("#\xc2\xa0x") } } },
        { "non-ASCII text is kept", "T\n- Gr\xc3\xb6\xc3\x9f\x65 \xe2\x80\x94 \xf0\x9f\x8e\xb5",
          { { Kind::bullet, utf8 ("Gr\xc3\xb6\xc3\x9f\x65 \xe2\x80\x94 \xf0\x9f\x8e\xb5") } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parse (utf8 (c.markdown)), c.blocks) << c.what;
}

TEST (ChangelogBlocks, TrimRightRemovesOnlyTrailingWhitespace)
{
    // Every kind of trailing whitespace goes, including CR, LF, vertical tab and form feed.
    // Leading space and inner characters stay.
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },           { " \t ", "" },        { "a \t", "a" },       { "  a", "  a" },
        { "a b  ", "a b" },   { "a\r\n\v\f", "a" },  { "x *", "x *" },
    };

    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ (ChangelogMarkdown::trimRight (text), juce::String (trimmed)) << "«" << text << "»";
}

TEST (ChangelogInline, DelimitersSplitTextIntoRuns)
{
    constexpr auto plain = RunStyle::plain;
    constexpr auto bold = RunStyle::bold;
    constexpr auto italic = RunStyle::italic;

    // "**" opens bold up to the next "**", and a single "*" opens italic up to the next single
    // "*". Delimiters with no partner stay as plain text. For example, in "***x***" the bold run
    // closes at the first later "**", which leaves "*x" bold and a lone "*" plain. Backslashes,
    // backticks, underscores and links have no meaning.
    const std::pair<const char*, std::vector<InlineRun>> cases[] = {
        { "**bold** and *italic*", { { bold, "bold" }, { plain, " and " }, { italic, "italic" } } },
        { "**a*b**", { { bold, "a*b" } } },
        { "***x***", { { bold, "*x" }, { plain, "*" } } },
        { "**", { { plain, "**" } } },
        { "*", { { plain, "*" } } },
        { "****", { { plain, "****" } } },
        { "a**b", { { plain, "a**b" } } },
        { "**a", { { plain, "**a" } } },
        { "**a**b**", { { bold, "a" }, { plain, "b**" } } },
        { "*a**b*", { { italic, "a" }, { italic, "b" } } },
        { "**a* b", { { plain, "*" }, { italic, "a" }, { plain, " b" } } },
        { "2 * 3 * 4", { { plain, "2 " }, { italic, " 3 " }, { plain, " 4" } } },
        { "**a *b* c**", { { bold, "a *b* c" } } },
        { "[x](y)", { { plain, "[x](y)" } } },
        { "", {} },
        { "plain `code` \\*x\\* _u_", { { plain, "plain `code` \\" }, { italic, "x\\" }, { plain, " _u_" } } },
        // Indices count characters, not bytes.
        { "\xc3\xa9**\xc3\xbc**\xe2\x80\x94*\xf0\x9f\x8e\xb5*.",
          { { plain, utf8 ("\xc3\xa9") }, { bold, utf8 ("\xc3\xbc") }, { plain, utf8 ("\xe2\x80\x94") },
            { italic, utf8 ("\xf0\x9f\x8e\xb5") }, { plain, "." } } },
    };

    for (const auto& [text, runs] : cases)
        EXPECT_EQ (ChangelogMarkdown::splitInlineRuns (utf8 (text)), runs) << "«" << text << "»";
}

TEST (ChangelogInline, RunsCarryTheFontOfTheirStyleAndTheOneColour)
{
    // The three heights differ, so the fonts compare unequal and each attribute shows which style
    // it came from.
    const juce::Font regular (10.0f), bold (11.0f, juce::Font::bold), italic (12.0f, juce::Font::italic);
    const auto colour = juce::Colour (0xff123456);

    juce::AttributedString text;
    // The delimiters are removed, so the 7 characters "a b c d" split into "a " regular [0,2), "b"
    // bold [2,3), " " regular [3,4), "c" italic [4,5) and " d" regular [5,7).
    ChangelogMarkdown::appendInlineRuns (text, "a **b** *c* d", regular, bold, italic, colour);

    EXPECT_EQ (text.getText(), "a b c d");

    const std::pair<juce::Range<int>, juce::Font> expected[] = {
        { { 0, 2 }, regular }, { { 2, 3 }, bold }, { { 3, 4 }, regular }, { { 4, 5 }, italic }, { { 5, 7 }, regular },
    };
    ASSERT_EQ (text.getNumAttributes(), (int) std::size (expected));

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        EXPECT_EQ (attribute.range, expected[i].first) << i;
        EXPECT_EQ (attribute.font, expected[i].second) << i;
        EXPECT_EQ (attribute.colour, colour) << i;
    }

    // Empty text adds no attribute at all, not even an empty one.
    juce::AttributedString empty;
    ChangelogMarkdown::appendInlineRuns (empty, "", regular, bold, italic, colour);
    EXPECT_EQ (empty.getNumAttributes(), 0);
}
