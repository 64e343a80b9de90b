/*
 * Each test sets the screen's size or state, or puts plugin bundles under the fixture's home
 * folder, paints with paintScreen and only then reads button bounds and the unit from
 * MainComponentTestAccess, so expected places follow the current layout. Positions and sizes are
 * written in units of access.scale() and colours as palette entries blended onto colorDark1 with
 * onGround. Single pixels are compared within two levels per channel and counts use the same
 * tolerance, while expectInk checks text. Several tests reuse one screen across cases, so each
 * paint must reread the disk and leave its drawables unchanged.
 */
#include "MainComponentTestAccess.h"
#include "TestHome.h"
#include "shell/Palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

// The screen painted into an image without a window: colours at chosen points, and texts
// judged by where their ink lies (its extent must match the string's width in the
// screen's font), never by comparing rendered glyphs.

namespace
{
// Scale 1.0 makes image pixels match component coordinates one to one, which every pixel position
// in these tests assumes; true includes the child buttons.
juce::Image paintScreen (MainComponent& screen)
{
    return screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
}

// What a translucent fill leaves on the screen's dark ground.
juce::Colour onGround (juce::Colour fill)
{
    // For example grey (0.5f) is colorLight2 at half alpha composited over colorDark1, the colour
    // a half-strength fill actually leaves.
    return colorDark1.overlaidWith (fill);
}

// Largest absolute difference over red, green and blue, with alpha ignored; (10, 20, 30) against
// (12, 25, 30) gives 5.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
{
    const auto actual = image.getPixelAt (x, y);

    // Two levels per channel absorbs rounding in blending and antialiasing.
    if (channelDistance (actual, expected) <= 2)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (false)
                                       << ", expected " << expected.toDisplayString (false);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    // Clipping to the image keeps getPixelAt in range; an area wholly outside counts 0.
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

// Near enough to tell the palette's two darks apart.
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return countPixels (image, area, [colour] (juce::Colour c) { return channelDistance (c, colour) <= 2; });
}

juce::Font screenFont (MainComponentTestAccess& access, float height)
{
    // Typeface slot 0 of the look-and-feel, the one the status label is expected to use.
    juce::Font font (access.lookAndFeel().getFont (0));
    font.setHeight (height);
    return font;
}

// A line of text where drawText or drawSingleLineText puts it: the start of its advance
// box and its baseline.
struct PlacedText
{
    juce::Font font;
    juce::String text;
    // x is the left of the advance box, not of the ink; baseline is a y coordinate.
    float x, baseline;
};

// Checks that the ink spans exactly what the glyphs' outlines span, so a wrong text,
// font, size or place, or a line cut off with an ellipsis, all show. A pixel counts as
// ink when it lies nearer the text's colour than the ground's.
void expectInk (const juce::Image& image, const PlacedText& placed, juce::Colour ground, juce::Colour colour,
                const std::string& what)
{
    juce::GlyphArrangement glyphs;
    // The outline of the laid-out glyphs gives the exact span real ink should cover, whatever the
    // typeface's side bearings.
    glyphs.addLineOfText (placed.font, placed.text, placed.x, placed.baseline);
    juce::Path outline;
    glyphs.createPath (outline);
    const auto ink = outline.getBounds();

    // The search band reaches 0.4 font heights past each side of the expected ink, so text drawn
    // too wide or shifted still shows; at height 18 that is 7.2 px per side, while the vertical
    // range stays the outline's own.
    const auto band = ink.withX (ink.getX() - 0.4f * placed.font.getHeight())
                          .withRight (ink.getRight() + 0.4f * placed.font.getHeight())
                          .getSmallestIntegerContainer()
                          .getIntersection (image.getBounds());

    // Starting first past the band's right and last before its left means no ink leaves first >
    // last, which the assertion reports.
    int first = band.getRight(), last = band.getX() - 1;

    for (int y = band.getY(); y < band.getBottom(); ++y)
        for (int x = band.getX(); x < band.getRight(); ++x)
            if (2 * channelDistance (image.getPixelAt (x, y), ground) > channelDistance (colour, ground))
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }

    ASSERT_LE (first, last) << what << ": no ink at all";
    EXPECT_NEAR ((float) first, ink.getX(), 2.0f) << what;
    // last is an inclusive pixel index and the outline's right an exclusive edge, hence the +1;
    // two pixels of slack cover antialiased fringes.
    EXPECT_NEAR ((float) last + 1.0f, ink.getRight(), 2.0f) << what;
}

// Text drawn into a box with a justification, as drawText places it.
PlacedText boxedText (juce::Font font, const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
{
    // A string-width by font-height box is justified inside the given box and the baseline sits
    // one ascent below its top; bottomLeft thus puts the baseline at box bottom minus height plus
    // ascent.
    const auto placed = j.appliedToRectangle (juce::Rectangle<float> (font.getStringWidthFloat (text), font.getHeight()), box);
    return { font, text, placed.getX(), placed.getY() + font.getAscent() };
}

juce::Rectangle<float> bounds (MainComponentTestAccess& access, const char* name)
{
    // Integer bounds as laid out at the screen's current size, converted for unit arithmetic.
    return access.button (name)->getBounds().toFloat();
}

// Inside a card, clear of its icon, texts and outline.
juce::Point<int> cardFillPoint (juce::Rectangle<float> card, float u)
{
    // At 600 wide (u = 6) a card spanning x 306 to 576 gives x = 558, right of its texts yet off
    // the outline.
    return { (int) (card.getRight() - 3.0f * u), (int) card.getCentreY() };
}

void writeModuleInfo (const juce::File& bundle, const juce::String& version)
{
    // Parent folders are made first because replaceWithText only writes the file; the class
    // entry's 9.9.9 never appears in expected statuses, so only the top-level Version is shown.
    const auto info = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
    info.getParentDirectory().createDirectory();
    info.replaceWithText ("{\n  \"Name\": \"Lumbra\",\n  \"Version\": \"" + version
                          + "\",\n  \"Classes\": [ { \"Version\": \"9.9.9\", }, ],\n}\n");
}

juce::Colour grey (float alpha)
{
    // Alpha 0.35 is an unselected empty card, 0.5 a resting tile or corner dot, 0.1 the SELECT ALL
    // tile.
    return onGround (colorLight2.withAlpha (alpha));
}
} // namespace

using ScreenPaint = TestHome;

TEST_F (ScreenPaint, GroundStripeAndCornerDotsCoverEveryShape)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    // The sizes span square, very wide, very tall and tiny windows, so the ground must cover every
    // shape.
    for (const auto& size : { juce::Point<int> (600, 600), { 1000, 400 }, { 400, 1000 }, { 128, 128 },
                              { 128, 1000 }, { 1000, 128 }, { 2400, 2400 } })
    {
        const auto w = size.x, h = size.y;
        const auto where = std::to_string (w) + "x" + std::to_string (h);
        screen.setSize (w, h);
        const auto image = paintScreen (screen);
        const auto u = access.scale();

        // Top corners sit on the colorHighlight2 stripe; the pixel u + 1 below the top is already
        // ground, bounding the stripe to about one unit.
        EXPECT_TRUE (pixelIs (image, 0, 0, colorHighlight2)) << where;
        EXPECT_TRUE (pixelIs (image, w - 1, 0, colorHighlight2)) << where;
        EXPECT_TRUE (pixelIs (image, w / 2, (int) u + 1, colorDark1)) << where;
        EXPECT_TRUE (pixelIs (image, 0, h - 1, colorDark1)) << where;
        EXPECT_TRUE (pixelIs (image, w - 1, h - 1, colorDark1)) << where;

        // u is below 4 for widths under 400, as with 128 (u = 1.28).
        if (u < 4.0f)
            continue; // the dots are too small to have a solid centre

        const auto right = (float) w, bottom = (float) h;
        // Three grey dots form an L at 1.5u and 3.5u from the bottom-right corner while the fourth
        // place and the gap between dots stay ground; at 600x600 (u = 6) dots at (591, 591), (591,
        // 579), (579, 591), ground at (579, 579) and (585, 591).
        EXPECT_TRUE (pixelIs (image, (int) (right - 1.5f * u), (int) (bottom - 1.5f * u), grey (0.5f))) << where;
        EXPECT_TRUE (pixelIs (image, (int) (right - 1.5f * u), (int) (bottom - 3.5f * u), grey (0.5f))) << where;
        EXPECT_TRUE (pixelIs (image, (int) (right - 3.5f * u), (int) (bottom - 1.5f * u), grey (0.5f))) << where;
        EXPECT_TRUE (pixelIs (image, (int) (right - 3.5f * u), (int) (bottom - 3.5f * u), colorDark1)) << where;
        EXPECT_TRUE (pixelIs (image, (int) (right - 2.5f * u), (int) (bottom - 1.5f * u), colorDark1)) << where;
    }
}

TEST_F (ScreenPaint, CardsShowTheStateOnDiskAtEveryPaint)
{
    struct Case
    {
        const char* what;
        int format;
        std::function<void()> makeBundle;
        juce::Colour fill;
        const char* status;
    };

    const auto vst3 = home.getChildFile (".vst3/Lumbra.vst3");
    // Installed cards share this blue; an older VST3 uses colorHighlight4 instead.
    const auto blue = onGround (colorHighlight2.withAlpha (0.9f));

    // 1.10.0 counts as newer than 1.0.0 because components compare as numbers, 10 against 0, and a
    // VST3 folder without moduleinfo.json shows INSTALLED with no version.
    const Case cases[] = {
        { "VST3 missing", 0, [] {}, grey (0.35f), "NOT INSTALLED" },
        { "VST3 without module information", 0, [&] { vst3.createDirectory(); }, blue, "INSTALLED" },
        { "VST3 at the carried version", 0, [&] { writeModuleInfo (vst3, "1.0.0"); }, blue, "v1.0.0 INSTALLED" },
        { "VST3 older", 0, [&] { writeModuleInfo (vst3, "0.9.0"); }, onGround (colorHighlight4.withAlpha (0.9f)),
          "v0.9.0 NEEDS UPDATE" },
        { "VST3 newer in natural order", 0, [&] { writeModuleInfo (vst3, "1.10.0"); }, blue, "v1.10.0 INSTALLED" },
        { "CLAP missing", 1, [] {}, grey (0.35f), "NOT INSTALLED" },
        { "CLAP present", 1, [&] { home.getChildFile (".clap/Lumbra.clap").create(); }, blue, "INSTALLED" },
        { "LV2 never shows a version", 2, [&] { writeModuleInfo (home.getChildFile (".lv2/Lumbra.lv2"), "0.9.0"); },
          blue, "INSTALLED" },
    };

    // One screen for every case: nothing may be remembered between paints.
    MainComponent screen;
    MainComponentTestAccess access (screen);
    // The unit is taken once; the screen keeps its starting size for all cases.
    const auto u = access.scale();
    const char* const names[] = { "VST3", "CLAP", "LV2" };

    for (const auto& c : cases)
    {
        // Clearing all three folders before each case leaves only that case's bundle on disk.
        for (const auto* folder : { ".vst3", ".clap", ".lv2" })
            home.getChildFile (folder).deleteRecursively();

        c.makeBundle();
        const auto image = paintScreen (screen);
        const auto card = bounds (access, names[c.format]);
        const auto fillPoint = cardFillPoint (card, u);

        EXPECT_TRUE (pixelIs (image, fillPoint.x, fillPoint.y, c.fill)) << c.what;

        // The text box is the card inset 1.5u and shifted 10u right, clear of the icon; the title
        // sits top-left at 2.975u, the status bottom-left at 2.55u, both dark on the card's fill.
        const auto textBox = card.reduced (1.5f * u).translated (10.0f * u, 0.0f);
        expectInk (image, boxedText (screenFont (access, 2.975f * u), names[c.format], textBox, juce::Justification::topLeft),
                   c.fill, colorDark1, std::string (c.what) + ", title");
        expectInk (image, boxedText (screenFont (access, 2.55f * u), c.status, textBox, juce::Justification::bottomLeft),
                   c.fill, colorDark1, std::string (c.what) + ", status");
    }
}

// A version as long as a module information file can make it: the card shows as much of
// it as fits, the text running on past the card's right edge as the whole text would.
TEST_F (ScreenPaint, AVersionTooLongForItsCardFillsTheCard)
{
    // The version is "2.5" followed by 100000 copies of ".1", 200003 characters in all.
    writeModuleInfo (home.getChildFile (".vst3/Lumbra.vst3"), "2.5" + juce::String::repeatedString (".1", 100000));
    MainComponent screen;
    MainComponentTestAccess access (screen);
    const auto u = access.scale();
    const auto image = paintScreen (screen);

    const auto card = bounds (access, "VST3");
    const auto textBox = card.reduced (1.5f * u).translated (10.0f * u, 0.0f);
    // The status line's rows are the bottom 2.55u of the text box, its font height.
    const auto statusRows = textBox.withTop (textBox.getBottom() - 2.55f * u).getSmallestIntegerContainer();
    const auto fill = onGround (colorHighlight2.withAlpha (0.9f));
    // Same ink rule as expectInk, measured against the installed card's fill.
    const auto ink = [fill] (juce::Colour c)
    { return 2 * channelDistance (c, fill) > channelDistance (colorDark1, fill); };

    // Text from the box's left edge on, and still in the card's last unit.
    const auto firstUnit = statusRows.withWidth ((int) u);
    // This unit runs from 2u to 1u left of the card's right edge, so ink there means the status
    // still covers the card's last unit rather than stopping short.
    const auto lastUnit = statusRows.withX ((int) (card.getRight() - 2.0f * u)).withWidth ((int) u);
    EXPECT_GT (countPixels (image, firstUnit, ink), 0) << "no text at the start of the status";
    EXPECT_GT (countPixels (image, lastUnit, ink), 0) << "no text at the card's edge";
}

TEST_F (ScreenPaint, SelectedCardsAreOutlined)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    home.getChildFile (".clap/Lumbra.clap").create();
    // Selection and disk state are set apart so the outline can be shown to follow selection
    // alone.
    access.setSelected (0, true);  // selected, not installed
    access.setSelected (1, false); // installed, not selected
    access.setSelected (2, false);

    const auto image = paintScreen (screen);

    for (const auto& [name, outlined, fill] : { std::tuple ("VST3", true, grey (0.35f)),
                                                std::tuple ("CLAP", false, onGround (colorHighlight2.withAlpha (0.9f))),
                                                std::tuple ("LV2", false, grey (0.35f)) })
    {
        const auto card = bounds (access, name);
        const auto x = (int) card.getCentreX();
        const auto top = (int) card.getY(), left = (int) card.getX();
        // The outline is half a unit thick, centred on the card's edge.
        EXPECT_TRUE (pixelIs (image, x, top, outlined ? colorHighlight3 : fill)) << name;
        // A half-unit outline centred on the edge reaches a quarter unit outward, so the row above
        // the top edge is outline when selected and ground otherwise.
        EXPECT_TRUE (pixelIs (image, x, top - 1, outlined ? colorHighlight3 : colorDark1)) << name;
        EXPECT_TRUE (pixelIs (image, left, (int) card.getCentreY(), outlined ? colorHighlight3 : fill)) << name;
    }
}

TEST_F (ScreenPaint, TextsSitInTheirBoxesInTheScreenFont)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    // Uninstall mode changes the INSTALL label; the width 1000 pass checks that everything scales.
    for (const auto& [width, uninstall] : { std::pair (600, false), std::pair (600, true), std::pair (1000, false) })
    {
        screen.setSize (width, width);
        access.setUninstallMode (uninstall);
        const auto image = paintScreen (screen);
        const auto u = access.scale();
        const auto where = std::to_string (width) + (uninstall ? ", Shift" : "");
        // The title box spans the full width from 4u to the right edge, 8u to 20u down.
        const juce::Rectangle<float> titleBox (4.0f * u, 8.0f * u, (float) width, 12.0f * u);

        // Tile labels go in the tile's box moved 3.5u down, bottom-centred, so they sit under the
        // tile.
        auto below = [u] (juce::Rectangle<float> tile) { return tile.translated (0.0f, 3.5f * u); };
        auto line = [&] (float height, const juce::String& text, float x, float baseline) {
            // x and baseline are truncated to whole pixels, matching text placed at integer
            // coordinates.
            return PlacedText { screenFont (access, height * u), text, (float) (int) (x * u), (float) (int) (baseline * u) };
        };
        auto boxed = [&] (float height, const juce::String& text, juce::Rectangle<float> box, juce::Justification j) {
            return boxedText (screenFont (access, height * u), text, box, j);
        };

        const auto dim = grey (0.5f);
        const std::tuple<const char*, PlacedText, juce::Colour, juce::Colour> checks[] = {
            // what, where, ground, colour
            { "title", boxed (9.0f, "LUMBRA DEMO", titleBox, juce::Justification::topLeft), colorDark1, colorLight2 },
            { "version line", boxed (4.0f, "Version 1.0.0 for Linux", titleBox, juce::Justification::bottomLeft),
              colorDark1, dim },
            { "installer name", line (3.0f, "STASHKEEP", 75.0f, 4.0f), colorDark1, dim },
            { "installer version", line (2.0f, "v1.2.0", 75.0f, 6.0f), colorDark1, dim },
            { "FORMATS", line (4.0f, "FORMATS", 4.0f, 26.0f), colorDark1, colorLight2 },
            { "EXTRAS", line (4.0f, "EXTRAS", 4.0f, 70.0f), colorDark1, colorLight2 },
            { "EULA label", boxed (2.25f, "EULA", below (bounds (access, "EULA")), juce::Justification::centredBottom),
              colorDark1, colorLight2 },
            { "WEBSITE label", boxed (2.25f, "WEBSITE", below (bounds (access, "WEBSITE")), juce::Justification::centredBottom),
              colorDark1, colorLight2 },
            { "CHANGES label", boxed (2.25f, "CHANGES", below (bounds (access, "CHANGES")), juce::Justification::centredBottom),
              colorDark1, colorLight2 },
            { "INSTALL label", boxed (2.25f, uninstall ? "UNINSTALL" : "INSTALL", below (bounds (access, "INSTALL")),
                                      juce::Justification::centredBottom), colorDark1, colorLight2 },
            { "SELECT ALL", boxed (2.7f, "SELECT ALL", bounds (access, "SELECT_ALL"), juce::Justification::centred),
              grey (0.1f), colorLight2 },
        };

        for (const auto& [what, placed, ground, colour] : checks)
            expectInk (image, placed, ground, colour, where + ", " + what);

        // The rules under the headings, a quarter unit thick.
        EXPECT_TRUE (pixelIs (image, width / 2, (int) (27.5f * u), colorLight2)) << where;
        EXPECT_TRUE (pixelIs (image, width / 2, (int) (71.5f * u), colorLight2)) << where;

        // Resting tiles: the extra tiles and INSTALL at half strength, SELECT ALL barely there.
        for (const auto* name : { "EULA", "CHANGES", "INSTALL" })
        {
            const auto tile = bounds (access, name);
            // One pixel inside the tile's left edge lies on its fill.
            EXPECT_TRUE (pixelIs (image, (int) tile.getX() + 1, (int) tile.getCentreY(), grey (0.5f))) << where << name;
        }

        const auto selectAll = bounds (access, "SELECT_ALL");
        EXPECT_TRUE (pixelIs (image, (int) selectAll.getX() + 2, (int) selectAll.getCentreY(), grey (0.1f))) << where;
    }
}

TEST_F (ScreenPaint, LogoIsDrawnLightAndKeepsItsOwnBlack)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    const auto u = access.scale();

    const auto image = paintScreen (screen);
    // The logo occupies 26.7u by 3.7u from (4u, 2.5u).
    const auto logoArea = juce::Rectangle<float> (4.0f * u, 2.5f * u, 26.7f * u, 3.7f * u).getSmallestIntegerContainer();
    EXPECT_GT (countNear (image, logoArea, colorLight1), 50);
    // Over 50 light pixels and no black ones means the logo's black is painted as colorLight1.
    EXPECT_EQ (countNear (image, logoArea, juce::Colours::black), 0);

    // Between paints the drawable holds its black and none of the light colour.
    EXPECT_TRUE (access.logo().replaceColour (juce::Colours::black, juce::Colours::black));
    EXPECT_FALSE (access.logo().replaceColour (colorLight1, colorLight1));
}

TEST_F (ScreenPaint, ResultViewReplacesCardsAndSelectAll)
{
    struct Case
    {
        bool failed, uninstall;
        const char* headline;
        juce::Colour accent, headlineColour;
    };

    const Case cases[] = {
        { false, false, "SUCCESS!", colorHighlight1, colorLight1 },
        { false, true, "SUCCESS!", colorHighlight1, colorLight1 },
        { true, false, "FAILED!", colorHighlight4, colorHighlight4 },
    };

    // Bundles on disk would colour the cards if they were drawn.
    home.getChildFile (".clap/Lumbra.clap").create();
    // With bundles present the cards would be coloured if drawn, so a ground pixel proves they are
    // hidden.
    writeModuleInfo (home.getChildFile (".vst3/Lumbra.vst3"), "0.9.0");

    for (const auto& c : cases)
    {
        // A fresh screen per case keeps one case's done, failed or uninstall state from reaching
        // the next.
        MainComponent screen;
        MainComponentTestAccess access (screen);
        const auto u = access.scale();
        access.setInstallDone (true);
        access.setInstallFailed (c.failed);
        access.setUninstallMode (c.uninstall);

        // Painted twice: the icon must come back unchanged from the first paint.
        paintScreen (screen);
        // The first paint is thrown away; only the second is checked.
        const auto image = paintScreen (screen);
        const std::string what (c.headline + std::string (c.uninstall ? ", Shift" : ""));

        // The result view's area runs from (4u, 28u), 92u by 38u; its icon lies within it inset by
        // 12u.
        const juce::Rectangle<float> area (4.0f * u, 28.0f * u, 92.0f * u, 38.0f * u);
        const auto iconArea = area.reduced (12.0f * u).getSmallestIntegerContainer();
        EXPECT_GT (countNear (image, iconArea, c.accent), 200) << what;
        EXPECT_EQ (countNear (image, iconArea, colorDark2), 0) << what;

        const auto headline = boxedText (screenFont (access, 8.0f * u), c.headline, area, juce::Justification::centredBottom);
        expectInk (image, headline, colorDark1, c.headlineColour, what);
        // The bottom 8u, the headline's height, must hold over 100 pixels of the headline colour.
        EXPECT_GT (countNear (image, area.withTop (area.getBottom() - 8.0f * u).toNearestInt(), c.headlineColour), 100) << what;

        // No cards, no SELECT ALL tile.
        for (const auto* name : { "VST3", "CLAP", "LV2", "SELECT_ALL" })
        {
            const auto r = bounds (access, name);
            // Two pixels inside each card's or SELECT ALL's left edge stays ground.
            EXPECT_TRUE (pixelIs (image, (int) r.getX() + 2, (int) r.getCentreY(), colorDark1)) << what << name;
        }

        // The INSTALL tile stays, resting, with its icon in its own colour and its label.
        const auto install = bounds (access, "INSTALL");
        EXPECT_TRUE (pixelIs (image, (int) install.getX() + 1, (int) install.getCentreY(), grey (0.5f))) << what;
        // The INSTALL tile holds colorDark2 icon pixels and none of the result accent, so the
        // result colour does not reach it.
        EXPECT_GT (countNear (image, install.toNearestInt(), colorDark2), 20) << what;
        EXPECT_EQ (countNear (image, install.toNearestInt(), c.accent), 0) << what;
        expectInk (image, boxedText (screenFont (access, 2.25f * u), c.uninstall ? "UNINSTALL" : "INSTALL",
                                     install.translated (0.0f, 3.5f * u), juce::Justification::centredBottom),
                   colorDark1, colorLight2, what + ", INSTALL label");

        // After two paints the drawable at extraIcon index 4 still holds colorDark2 and none of
        // the accent.
        EXPECT_TRUE (access.extraIcon (4).replaceColour (colorDark2, colorDark2)) << what;
        EXPECT_FALSE (access.extraIcon (4).replaceColour (c.accent, c.accent)) << what;
    }
}
