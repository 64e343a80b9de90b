#include "panels/panel_changelog.h"

#include "panels/PanelParts.h"
#include "shell/HitArea.h"
#include "shell/Palette.h"

namespace
{
// How each kind of block is set, lengths in scale units. A heading's plain text asks for
// bold and its italic runs for bold italic.
struct BlockStyle
{
    float fontHeight;
    int plainStyle;
    int boldStyle;
    int italicStyle;
    bool heading; // colorLight1, else colorLight2
    float spaceBefore;
    float spaceAfter;
    float indent;
};

constexpr int plain = juce::Font::plain;
constexpr int boldFace = juce::Font::bold;
constexpr int italicFace = juce::Font::italic;

// Indexed by Kind; a blank has no text.
constexpr BlockStyle blockStyles[] = {
    { 5.0f, boldFace, boldFace, boldFace | italicFace, true, 1.5f, 0.6f, 0.0f }, // heading1
    { 4.0f, boldFace, boldFace, boldFace | italicFace, true, 1.0f, 0.5f, 0.0f }, // heading2
    { 3.5f, boldFace, boldFace, boldFace | italicFace, true, 0.8f, 0.4f, 0.0f }, // heading3
    { 3.0f, plain, boldFace, italicFace, false, 0.0f, 0.3f, 0.0f },             // paragraph
    { 3.0f, plain, boldFace, italicFace, false, 0.0f, 0.3f, 4.0f },             // bullet
};

constexpr float topMargin = 1.0f;
constexpr float bottomMargin = 1.0f;
constexpr float rightMargin = 1.0f;
constexpr float blankHeight = 1.5f;

// The bullet sign's box beside the first line of its item.
constexpr float bulletX = 0.5f;
constexpr float bulletWidth = 3.0f;
constexpr float bulletHeight = 3.5f;
constexpr float bulletFontHeight = 3.0f;
constexpr juce::juce_wchar bulletSign = 0x2022;
} // namespace

//==============================================================================
panel_changelog::ChangelogContent::ChangelogContent (std::vector<Block>& blocksToShow) : blocks (blocksToShow) {}

panel_changelog::ChangelogContent::~ChangelogContent() = default;

float panel_changelog::ChangelogContent::textWidth (const LaidBlock& laid) const
{
    return (float) layoutWidth - laid.indent - rightMargin * scale;
}

void panel_changelog::ChangelogContent::layoutForWidth (int width, float unit)
{
    scale = unit;
    layoutWidth = width;

    auto y = topMargin * unit;
    laidBlocks.clear();

    for (const auto& block : blocks)
    {
        LaidBlock laid;
        laid.kind = block.kind;

        if (block.kind == Kind::blank)
        {
            laid.y = y;
            laid.height = blankHeight * unit;
            y += laid.height;
        }
        else
        {
            const auto& style = blockStyles[(size_t) block.kind];
            const auto fontHeight = style.fontHeight * unit;

            laid.text.setJustification (juce::Justification::topLeft);
            laid.text.setWordWrap (juce::AttributedString::byWord);
            appendInlineRuns (laid.text, block.text, juce::Font (fontHeight, style.plainStyle),
                              juce::Font (fontHeight, style.boldStyle), juce::Font (fontHeight, style.italicStyle),
                              style.heading ? colorLight1 : colorLight2);

            laid.indent = style.indent * unit;

            juce::TextLayout measured;
            measured.createLayout (laid.text, textWidth (laid));
            laid.height = measured.getHeight();

            laid.y = y + style.spaceBefore * unit;
            y = laid.y + laid.height + style.spaceAfter * unit;
        }

        laidBlocks.push_back (std::move (laid));
    }

    setSize (layoutWidth, juce::roundToInt (y + bottomMargin * unit));
}

void panel_changelog::ChangelogContent::paint (juce::Graphics& g)
{
    const auto u = scale;

    for (const auto& laid : laidBlocks)
    {
        if (laid.kind == Kind::blank)
            continue;

        if (laid.kind == Kind::bullet)
        {
            g.setColour (colorLight2);
            g.setFont (juce::Font (bulletFontHeight * u, juce::Font::bold));
            g.drawText (juce::String::charToString (bulletSign),
                        juce::Rectangle<float> (bulletX * u, laid.y, bulletWidth * u, bulletHeight * u).toNearestInt(),
                        juce::Justification::topLeft, false);
        }

        // One unit more than measured, so descenders of the last line are never clipped.
        laid.text.draw (g, { laid.indent, laid.y, textWidth (laid), laid.height + u });
    }
}

//==============================================================================
panel_changelog::panel_changelog (const juce::String& markdown, const juce::String& name) : productName (name)
{
    parseMarkdown (markdown);

    content = std::make_unique<ChangelogContent> (blocks);

    viewport = std::make_unique<juce::Viewport>();
    addAndMakeVisible (*viewport);
    viewport->setViewedComponent (content.get(), false);
    viewport->setScrollBarsShown (true, false, false, false);

    closeButton = makeHitArea (*this, *this, "X");
}

panel_changelog::~panel_changelog() = default;

void panel_changelog::parseMarkdown (const juce::String& markdown)
{
    ChangelogMarkdown::parseMarkdown (markdown, blocks);
}

juce::String panel_changelog::trimRight (const juce::String& text)
{
    return ChangelogMarkdown::trimRight (text);
}

void panel_changelog::appendInlineRuns (juce::AttributedString& target, const juce::String& text,
                                        const juce::Font& regular, const juce::Font& bold, const juce::Font& italic,
                                        juce::Colour colour)
{
    ChangelogMarkdown::appendInlineRuns (target, text, regular, bold, italic, colour);
}

void panel_changelog::paint (juce::Graphics& g)
{
    g.fillAll (colorDark1);
    PanelParts::paintTitle (g, scale, "CHANGELOG - " + productName.toUpperCase());
    PanelParts::paintCloseControl (g, *closeButton, scale);
}

void panel_changelog::resized()
{
    viewport->setBounds (PanelParts::bodyBounds (scale));
    content->layoutForWidth (viewport->getMaximumVisibleWidth(), scale);

    // The layout may have brought the vertical scroll bar in (or taken it away, after a
    // resize): lay out once more for the width now visible, so no line runs under the bar.
    // A narrower width only makes the content taller and a wider one shorter, so the bar
    // stays as it is after this second pass.
    if (viewport->getMaximumVisibleWidth() != content->layoutWidth)
        content->layoutForWidth (viewport->getMaximumVisibleWidth(), scale);

    closeButton->setBounds (PanelParts::closeButtonBounds (scale));
}

void panel_changelog::buttonClicked (juce::Button*)
{
    PanelParts::close (*this);
}
