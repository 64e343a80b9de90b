/*
 * Tests panel_changelog. It parses the notes at construction and shows them in a Viewport holding
 * a ChangelogContent, with a transparent close button on top. The fixture installs the program's
 * look and feel as the default and clears the typeface cache, so the panel and the measuring
 * helpers lay text out in the same embedded typeface. open copies the screen's order: add the
 * panel, set the unit to 1% of the width, then set the bounds, after which the layout exists.
 * Tests compare layout figures in units, scrolling for tall notes, lit-pixel counts in snapshots,
 * and closing, which detaches the panel without destroying it.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "TestHome.h"
#include "panels/panel_changelog.h"
#include "shell/LookAndFeel.h"
#include "shell/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using Kind = panel_changelog::Kind;
using Content = panel_changelog::ChangelogContent;

// The changelog embedded in the program, the same text the markdown tests pin.
juce::String shippedNotes()
{
    return juce::String::createStringFromData (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
}

// Release notes far taller than the panel: paragraphs and bullets that wrap, the first
// one in short words, so its lines fill the width up to a few pixels.
juce::String longNotes()
{
    // "# Title" is dropped as the title, so the first block is a paragraph of 151 short words.
    // Each of the 30 releases adds a heading, a blank, a paragraph, a bullet and a blank. That
    // puts the first release paragraph at block 3 and gives 30 bullets.
    juce::String text ("# Title\nii");
    for (int i = 0; i < 150; ++i)
        text << " ii";
    text << "\n";
    for (int i = 0; i < 30; ++i)
        text << "## v1." << i << "\n\nA paragraph about release " << i
             << " that is long enough to wrap over more than one line at every window width.\n"
             << "- A bullet item whose text, too, runs on far enough to need a second line in the panel, "
                "at every window width, whichever the unit, since it goes on and on.\n\n";
    return text;
}

// The program's fonts: the screen installs its look and feel as the default, so every
// font of a panel resolves to the embedded typeface.
class ChangelogPanel : public TestHome
{
protected:
    // The default has to be set before any panel builds its fonts. Clearing the cache drops
    // typefaces resolved under an earlier default.
    void SetUp() override
    {
        TestHome::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        // Unset before the fixture's look and feel member is destroyed, so the default never
        // points at a dead object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        TestHome::TearDown();
    }

    // The opener's hand-over: visible child, unit, then the screen's bounds.
    std::unique_ptr<panel_changelog> open (const juce::String& markdown, int width, int height)
    {
        // The steps run in the order given above. Setting the unit before the bounds makes the
        // layout use it. At width 600 the unit is 6 pixels.
        screen.setSize (width, height);
        auto panel = std::make_unique<panel_changelog> (markdown, "Lumbra");
        screen.addAndMakeVisible (*panel);
        panel->scale = (float) width * 0.01f;
        panel->setBounds (screen.getBounds());
        panel->setAlwaysOnTop (true);
        return panel;
    }

    // The panel's children are found by position, viewport first and close button second, as the
    // construction test asserts. A different order would break these casts.
    static juce::Viewport& viewportOf (panel_changelog& panel)
    {
        return *dynamic_cast<juce::Viewport*> (panel.getChildComponent (0));
    }

    static Content& contentOf (panel_changelog& panel)
    {
        return *dynamic_cast<Content*> (viewportOf (panel).getViewedComponent());
    }

    static juce::TextButton& closeButtonOf (panel_changelog& panel)
    {
        return *dynamic_cast<juce::TextButton*> (panel.getChildComponent (1));
    }

    // Height of one text set in one font over the given width, as the framework lays it out.
    static float measured (const juce::String& text, const juce::Font& font, float width)
    {
        // Uses the same justification and word wrap as the panel's blocks, so a height from here
        // can be compared with a laid-out block's height exactly.
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, font, colorLight2);
        juce::TextLayout layout;
        layout.createLayout (s, width);
        return layout.getHeight();
    }

    static juce::Rectangle<int> inUnits (float u, float x, float y, float w, float h)
    {
        // Turns unit figures into pixels, rounded. At u = 6, (4, 12, 92, 80) becomes (24, 72, 552,
        // 480).
        return juce::Rectangle<float> (x * u, y * u, w * u, h * u).toNearestInt();
    }

    CustomLookAndFeel lookAndFeel;
    juce::Component screen;
};

// Pixels of the image within the area, lighter than the dark background by a margin.
int countLit (const juce::Image& image, juce::Rectangle<int> area)
{
    int lit = 0;
    // The area is clipped to the image, so a rectangle that runs past an edge counts only the
    // pixels that exist.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                ++lit;
    return lit;
}

// Keeps a rendering for a person to look at when OV_TEST_SHOTS names a folder.
void keepShot (const juce::Image& image, const juce::String& name)
{
    if (const char* folder = std::getenv ("OV_TEST_SHOTS"))
    {
        const auto file = juce::File (folder).getChildFile (name + ".png");
        // FileOutputStream appends to an existing file, so the old shot is deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
} // namespace

TEST_F (ChangelogPanel, ConstructionParsesTheNotesAndLaysNothingOut)
{
    panel_changelog panel (shippedNotes(), "Lumbra");

    // Before any unit is handed over, the unit is 9. The four blocks are parsed already, but the
    // bounds are empty and nothing is laid out.
    EXPECT_EQ (panel.scale, 9.0f);
    EXPECT_EQ (panel.productName, "Lumbra");
    ASSERT_EQ (panel.blocks.size(), 4u);
    EXPECT_EQ (panel.blocks[0].kind, Kind::heading2);
    EXPECT_TRUE (panel.getBounds().isEmpty());

    // Children in creation order: the viewport, then the close control's hit area.
    ASSERT_EQ (panel.getNumChildComponents(), 2);
    auto& viewport = viewportOf (panel);
    EXPECT_TRUE (viewport.isVisible());
    EXPECT_TRUE (viewport.getName().isEmpty());
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());

    auto& content = contentOf (panel);
    EXPECT_EQ (&content.blocks, &panel.blocks);
    EXPECT_TRUE (content.laidBlocks.empty());
    EXPECT_EQ (content.layoutWidth, 0);
    EXPECT_EQ (content.scale, 9.0f);

    auto& close = closeButtonOf (panel);
    EXPECT_EQ (close.getName(), "X");
    EXPECT_TRUE (close.getButtonText().isEmpty());
    // Fully transparent but visible, so the button takes clicks over the drawn close sign without
    // painting anything of its own.
    EXPECT_EQ (close.getAlpha(), 0.0f);
    EXPECT_TRUE (close.isVisible());
}

TEST_F (ChangelogPanel, ShippedNotesLayOutAtTheFiguresOfTheirFonts)
{
    // Widths of 333 and 128 give fractional units (3.33 and 1.28), which tests the rounding of
    // bounds.
    for (const int width : { 600, 1000, 333, 128 })
    {
        SCOPED_TRACE (width);
        auto panel = open (shippedNotes(), width, width);
        const auto u = panel->scale;
        auto& viewport = viewportOf (*panel);
        auto& content = contentOf (*panel);

        EXPECT_EQ (viewport.getBounds(), inUnits (u, 4, 12, 92, 80));
        EXPECT_EQ (closeButtonOf (*panel).getBounds(), inUnits (u, 88, 1.5f, 8, 8));
        EXPECT_EQ (content.scale, u);
        EXPECT_EQ (content.layoutWidth, viewport.getWidth());

        // The heading is laid out over the viewport width less a 1u right margin. The bullet text
        // loses a further 4u to its indent, 5u in all.
        const auto h1 = measured ("v1.0.0", juce::Font (4 * u, juce::Font::bold), (float) viewport.getWidth() - u);
        const auto h2 = measured ("Initial public release", juce::Font (3 * u), (float) viewport.getWidth() - 5 * u);
        // One line each: the program's typeface is in use and nothing wrapped.
        EXPECT_GT (h1, 3 * u);
        EXPECT_LT (h1, 6 * u);
        EXPECT_LT (h2, 4.5f * u);

        ASSERT_EQ (content.laidBlocks.size(), 4u);
        const auto& heading = content.laidBlocks[0];
        const auto& blank1 = content.laidBlocks[1];
        const auto& bullet = content.laidBlocks[2];
        const auto& blank2 = content.laidBlocks[3];
        // Positions are floats built from the unit, so they are compared within a tolerance that
        // scales with it.
        const auto near = 1e-3f * u;

        EXPECT_EQ (heading.kind, Kind::heading2);
        EXPECT_NEAR (heading.y, 2 * u, near);
        EXPECT_FLOAT_EQ (heading.height, h1);
        EXPECT_EQ (heading.indent, 0.0f);

        EXPECT_EQ (blank1.kind, Kind::blank);
        EXPECT_NEAR (blank1.y, 2.5f * u + h1, near);
        EXPECT_NEAR (blank1.height, 1.5f * u, near);
        EXPECT_TRUE (blank1.text.getText().isEmpty());

        EXPECT_EQ (bullet.kind, Kind::bullet);
        EXPECT_NEAR (bullet.y, 4 * u + h1, near);
        EXPECT_FLOAT_EQ (bullet.height, h2);
        EXPECT_NEAR (bullet.indent, 4 * u, near);

        EXPECT_EQ (blank2.kind, Kind::blank);
        EXPECT_NEAR (blank2.y, 4.3f * u + h1 + h2, near);

        // Traced through the layout: 1u top margin, then 1u before the heading puts it at 2u.
        // Adding 0.5u after it gives the blank at 2.5u + h1. The blank is 1.5u high, so the bullet
        // starts at 4u + h1. Adding 0.3u after it gives the second blank at 4.3u + h1 + h2, and
        // its 1.5u plus the 1u bottom margin make 6.8u + h1 + h2.
        EXPECT_EQ (content.getHeight(), juce::roundToInt (6.8f * u + h1 + h2));
        EXPECT_EQ (content.getWidth(), viewport.getWidth());
        EXPECT_FALSE (viewport.getVerticalScrollBar().isVisible());
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
    }
}

TEST_F (ChangelogPanel, EachKindHasItsFontsColourSpacingAndIndent)
{
    const auto notes = "Title\n"
                       "# one **b** *i*\n"
                       "## two **b** *i*\n"
                       "### three **b** *i*\n"
                       "four **b** *i*\n"
                       "- five **b** *i*";
    auto panel = open (notes, 600, 600);
    const auto u = panel->scale;
    const auto& laid = contentOf (*panel).laidBlocks;

    struct Expected
    {
        Kind kind;
        float height;
        bool plainIsBold;
        juce::Colour colour;
        float before, after, indent;
    };
    // Font heights, spacing before and after, and indent are in units. Headings use colorLight1
    // and bold even for plain runs, while paragraphs and bullets use colorLight2, and only bullets
    // are indented.
    const Expected expected[] = {
        { Kind::heading1, 5.0f, true, colorLight1, 1.5f, 0.6f, 0.0f },
        { Kind::heading2, 4.0f, true, colorLight1, 1.0f, 0.5f, 0.0f },
        { Kind::heading3, 3.5f, true, colorLight1, 0.8f, 0.4f, 0.0f },
        { Kind::paragraph, 3.0f, false, colorLight2, 0.0f, 0.3f, 0.0f },
        { Kind::bullet, 3.0f, false, colorLight2, 0.0f, 0.3f, 4.0f },
    };
    ASSERT_EQ (laid.size(), std::size (expected));

    // Starts at the 1u top margin. Each block's y is the previous block's end plus its after
    // spacing plus this block's before spacing.
    auto y = 1.0f * u;
    for (size_t k = 0; k < laid.size(); ++k)
    {
        const auto& e = expected[k];
        const auto& block = laid[k];
        SCOPED_TRACE ((int) e.kind);

        EXPECT_EQ (block.kind, e.kind);
        EXPECT_NEAR (block.indent, e.indent * u, 1e-4f);
        EXPECT_NEAR (block.y, y + e.before * u, 1e-3f);
        y = block.y + block.height + e.after * u;

        // Attributes of adjacent runs with equal fonts merge, so look the font up per character.
        const auto fontAt = [&block] (int index)
        {
            for (int i = 0; i < block.text.getNumAttributes(); ++i)
                if (block.text.getAttribute (i).range.contains (index))
                    return block.text.getAttribute (i).font;
            // A default Font, which fails the height checks, if no attribute covers the index.
            return juce::Font();
        };
        const auto& text = block.text.getText();
        const auto plainFont = fontAt (0);
        // No kind word contains "b", so indexOf finds the bold run. The italic "i" is always the
        // last character.
        const auto boldFont = fontAt (text.indexOf ("b"));
        const auto italicFont = fontAt (text.lastIndexOf ("i"));

        for (const auto& font : { plainFont, boldFont, italicFont })
            EXPECT_FLOAT_EQ (font.getHeight(), e.height * u);

        EXPECT_EQ (plainFont.isBold(), e.plainIsBold);
        EXPECT_FALSE (plainFont.isItalic());
        EXPECT_TRUE (boldFont.isBold());
        EXPECT_FALSE (boldFont.isItalic());
        EXPECT_EQ (italicFont.isBold(), e.plainIsBold);
        EXPECT_TRUE (italicFont.isItalic());

        for (int i = 0; i < block.text.getNumAttributes(); ++i)
            EXPECT_EQ (block.text.getAttribute (i).colour, e.colour);

        EXPECT_EQ (block.text.getJustification(), juce::Justification::topLeft);
        EXPECT_EQ (block.text.getWordWrap(), juce::AttributedString::byWord);
    }
    // The content ends 1u below the last block's spacing.
    EXPECT_EQ (contentOf (*panel).getHeight(), juce::roundToInt (y + u));
}

TEST_F (ChangelogPanel, NotesWithoutBlocksLeaveOnlyTheMargins)
{
    // Empty text and a title-only text both yield no blocks. The content is then 2u high, the top
    // and bottom margins, and as wide as the viewport.
    for (const auto* notes : { "", "# Lumbra \n\n\n" })
    {
        auto panel = open (notes, 600, 600);
        auto& content = contentOf (*panel);
        EXPECT_TRUE (content.laidBlocks.empty()) << notes;
        EXPECT_EQ (content.getWidth(), viewportOf (*panel).getWidth());
        EXPECT_EQ (content.getHeight(), juce::roundToInt (2 * panel->scale));
    }
}

TEST_F (ChangelogPanel, FollowsEveryNewSizeAndUnit)
{
    auto panel = open (shippedNotes(), 600, 600);

    // A window resize hands over a new unit and new bounds, as often as it likes, and
    // also to a panel that has closed itself.
    for (const int width : { 900, 450, 600, 600, 700 })
    {
        // At 700 the panel is detached first, and it must still follow the new unit and bounds.
        if (width == 700)
            panel->getParentComponent()->removeChildComponent (panel.get());

        // The height differs from the width here, to show that the layout depends on the unit and
        // the width handed over.
        screen.setSize (width, width + 100);
        panel->scale = (float) width * 0.01f;
        panel->setBounds (screen.getBounds());

        const auto u = panel->scale;
        EXPECT_EQ (viewportOf (*panel).getBounds(), inUnits (u, 4, 12, 92, 80)) << width;
        EXPECT_EQ (closeButtonOf (*panel).getBounds(), inUnits (u, 88, 1.5f, 8, 8)) << width;
        EXPECT_EQ (contentOf (*panel).scale, u);
        EXPECT_EQ (contentOf (*panel).layoutWidth, viewportOf (*panel).getWidth());
        EXPECT_EQ (contentOf (*panel).laidBlocks.size(), 4u);
    }
}

TEST_F (ChangelogPanel, BoundsBeforeTheUnitLayOutWithNine)
{
    panel_changelog panel (shippedNotes(), "Lumbra");
    screen.setSize (600, 600);
    screen.addAndMakeVisible (panel);
    panel.setBounds (screen.getBounds());

    EXPECT_EQ (viewportOf (panel).getBounds(), inUnits (9.0f, 4, 12, 92, 80));
    EXPECT_EQ (contentOf (panel).scale, 9.0f);
}

TEST_F (ChangelogPanel, TallNotesScrollAndKeepClearOfTheScrollBar)
{
    for (const int width : { 600, 1000, 128 })
    {
        SCOPED_TRACE (width);
        auto panel = open (longNotes(), width, width);
        const auto u = panel->scale;
        auto& viewport = viewportOf (*panel);
        auto& content = contentOf (*panel);

        keepShot (screen.createComponentSnapshot (screen.getLocalBounds(), false),
                  "changelog-long-" + juce::String (width));

        ASSERT_TRUE (viewport.getVerticalScrollBar().isVisible());
        EXPECT_FALSE (viewport.getHorizontalScrollBar().isVisible());
        EXPECT_GT (content.getHeight(), viewport.getHeight());

        // Laid out again for the width beside the bar, which the content now fills exactly.
        const auto visibleWidth = viewport.getWidth() - viewport.getScrollBarThickness();
        EXPECT_EQ (viewport.getMaximumVisibleWidth(), visibleWidth);
        EXPECT_EQ (content.layoutWidth, visibleWidth);
        EXPECT_EQ (content.getWidth(), visibleWidth);

        const auto& paragraph = content.laidBlocks[3];
        ASSERT_EQ (paragraph.kind, Kind::paragraph);
        EXPECT_FLOAT_EQ (paragraph.height,
                         measured (paragraph.text.getText(), juce::Font (3 * u), (float) visibleWidth - u));
        EXPECT_GT (paragraph.height, 4.5f * u) << "wraps";

        // The view scrolls to the end of the notes.
        viewport.setViewPosition (0, content.getHeight());
        EXPECT_EQ (viewport.getViewPositionY(), content.getHeight() - viewport.getMaximumVisibleHeight());
    }
}

TEST_F (ChangelogPanel, WrappedLinesStayWithinTheirColumn)
{
    // The content painted alone: text right of the visible width less 1u would run under
    // the scroll bar,
    // and a bullet's later lines must start at its indent, clear of the sign's column.
    auto panel = open (longNotes(), 600, 600);
    const auto u = panel->scale;
    auto& content = contentOf (*panel);
    const auto image = content.createComponentSnapshot (content.getLocalBounds(), false);
    keepShot (image, "changelog-long-content-600");

    // The text's right edge: visible width less the 1u margin, rounded up. No lit pixel may appear
    // more than one pixel past it.
    const auto textRight = (int) std::ceil ((float) viewportOf (*panel).getMaximumVisibleWidth() - u);
    EXPECT_EQ (countLit (image, { textRight + 1, 0, image.getWidth(), image.getHeight() }), 0);

    int bullets = 0;
    for (const auto& laid : content.laidBlocks)
    {
        if (laid.kind != Kind::bullet)
            continue;

        ++bullets;
        const auto top = (int) laid.y, bottom = (int) (laid.y + laid.height);
        // About 3.6u down is past the first 3u line. On later lines the columns left of the 4u
        // indent must stay dark, while text after the indent must be lit.
        const auto secondLine = (int) (laid.y + 3.6f * u);
        EXPECT_GT (countLit (image, { 0, top, (int) (3.5f * u), (int) (3.5f * u) }), 0) << "the sign";
        EXPECT_EQ (countLit (image, { 0, secondLine, (int) (4 * u) - 1, bottom - secondLine }), 0) << "later lines";
        EXPECT_GT (countLit (image, { (int) (4 * u), secondLine, textRight, bottom - secondLine }), 0) << "wrapped";
    }
    // One bullet for each of the 30 releases in longNotes.
    EXPECT_EQ (bullets, 30);
}

TEST_F (ChangelogPanel, PaintsTitleNotesAndCloseControl)
{
    for (const int width : { 600, 1000 })
    {
        SCOPED_TRACE (width);
        auto panel = open (shippedNotes(), width, width);
        const auto u = panel->scale;
        const auto image = screen.createComponentSnapshot (screen.getLocalBounds(), false);
        keepShot (image, "changelog-panel-" + juce::String (width));

        // The top-left and bottom-right corners show the dark background, so the panel fills the
        // screen.
        EXPECT_EQ (image.getPixelAt (1, 1), colorDark1);
        EXPECT_EQ (image.getPixelAt (width - 2, width - 2), colorDark1);

        const auto at = [u] (float x, float y, float w, float h) { return inUnits (u, x, y, w, h); };
        EXPECT_GT (countLit (image, at (4, 1.5f, 50, 5.5f)), 0) << "title";
        EXPECT_GT (countLit (image, at (89, 2.5f, 6, 6)), 0) << "close control";
        EXPECT_EQ (countLit (image, at (4, 8, 80, 4)), 0) << "nothing between title and notes";

        const auto& laid = contentOf (*panel).laidBlocks;
        // The notes area begins 12u down, at the viewport's top. Laid-out y and height are in
        // pixels, so dividing by u turns them back into units.
        const auto notesTop = 12.0f;
        EXPECT_GT (countLit (image, at (4, notesTop + laid[0].y / u, 30, laid[0].height / u)), 0) << "heading";
        EXPECT_GT (countLit (image, at (4, notesTop + laid[2].y / u, 4, 3.5f)), 0) << "bullet sign";
        EXPECT_GT (countLit (image, at (8, notesTop + laid[2].y / u, 40, laid[2].height / u)), 0) << "bullet text";
        EXPECT_EQ (countLit (image, at (4, notesTop + laid[1].y / u, 92, laid[1].height / u)), 0) << "blank";
        // The shipped notes end well above 40u, so everything from there to 90u must stay dark.
        EXPECT_EQ (countLit (image, at (4, 40, 92, 50)), 0) << "below the notes";
    }
}

TEST_F (ChangelogPanel, CloseControlRemovesThePanelButKeepsIt)
{
    auto panel = open (shippedNotes(), 600, 600);
    ASSERT_EQ (panel->getParentComponent(), &screen);

    closeButtonOf (*panel).triggerClick();
    // triggerClick delivers the click through the message loop, so the loop has to run before the
    // result can be checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (panel->getParentComponent(), nullptr);
    EXPECT_EQ (screen.getIndexOfChildComponent (panel.get()), -1);
    // The unique_ptr still owns the panel, and closing clears neither its content nor its layout.
    EXPECT_EQ (contentOf (*panel).laidBlocks.size(), 4u) << "the object lives on with its layout";
}
