/*
 * Checks the program's styling: that the palette colours are exact, that the custom look and feel
 * hands widgets the expected colours and fonts, how the combo box is drawn and its text placed,
 * that icons drawn within a narrowed clip match unclipped drawing, and that the embedded typeface
 * wins over fonts cached earlier and over system fonts. Most tests build the look and feel or an
 * image directly and then compare pixels or typeface pointers. The font tests use a TestHome
 * fixture, and the last one runs a separate probe program, so that a fresh process's font list and
 * font path variable can be seen in its printed lines.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "ChildExit.h"
#include "MainComponentTestAccess.h"
#include "TestHome.h"
#include "shell/Icons.h"
#include "shell/LookAndFeel.h"
#include "shell/Palette.h"
#include "shell/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST (Palette, ColoursAreOpaqueAndExact)
{
    // Each pair holds a palette colour and the ARGB word it must equal; every expected word has
    // alpha 0xff, so any palette colour that picked up transparency would fail here.
    const std::pair<juce::Colour, juce::uint32> cases[] = {
        { colorDark1, 0xff111111 },      { colorDark2, 0xff171717 },      { colorLight1, 0xfff5f5f5 },
        { colorLight2, 0xffaaa6a6 },     { colorHighlight1, 0xff86cf7a }, { colorHighlight2, 0xff0094d8 },
        { colorHighlight3, 0xffd3c55f }, { colorHighlight4, 0xffe08a2a },
    };

    for (const auto& [colour, argb] : cases)
        EXPECT_EQ (colour.getARGB(), argb) << std::hex << argb;
}

TEST (LookAndFeel, SetsTheWidgetColours)
{
    CustomLookAndFeel lf;
    // The menu highlight and property label colours are expected at alpha 0x80 over
    // colorHighlight1's value, so half-opaque; every other entry is an opaque palette colour.
    const std::pair<int, juce::uint32> cases[] = {
        { juce::PopupMenu::backgroundColourId, 0xff111111 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x8086cf7a },
        { juce::PopupMenu::textColourId, 0xfff5f5f5 },
        { juce::PopupMenu::highlightedTextColourId, 0xfff5f5f5 },
        { juce::AlertWindow::backgroundColourId, 0xff111111 },
        { juce::AlertWindow::textColourId, 0xffaaa6a6 },
        { juce::PropertyComponent::labelTextColourId, 0x8086cf7a },
        { juce::ScrollBar::thumbColourId, 0xffaaa6a6 },
        { juce::ResizableWindow::backgroundColourId, 0xff111111 },
        { juce::TextEditor::backgroundColourId, 0xff111111 },
        { juce::ListBox::backgroundColourId, 0xff111111 },
        { juce::TextButton::buttonColourId, 0xff111111 },
        { juce::Label::textColourId, 0xfff5f5f5 },
    };

    for (const auto& [id, argb] : cases)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (LookAndFeel, ServesTheRegularFaceForEveryFont)
{
    CustomLookAndFeel lf;
    // Indexes 0 and 1 give two distinct faces, while 2 and -1 both give the regular one, so any
    // index other than 1 falls back to regular.
    auto regular = lf.getFont (0);
    auto semibold = lf.getFont (1);
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (semibold, nullptr);
    EXPECT_NE (regular.get(), semibold.get());
    EXPECT_EQ (lf.getFont (2).get(), regular.get());
    EXPECT_EQ (lf.getFont (-1).get(), regular.get());

    // A bold italic request, a named serif family and an unknown family all resolve to the regular
    // face, so no style flag or family name ever reaches the semibold face.
    const juce::Font fonts[] = { juce::Font (12.0f, juce::Font::bold | juce::Font::italic),
                                 juce::Font ("Serif", 40.0f, juce::Font::bold | juce::Font::italic),
                                 juce::Font ("No Such Family", 3.0f, juce::Font::plain) };

    for (const auto& f : fonts)
        EXPECT_EQ (lf.getTypefaceForFont (f).get(), regular.get()) << f.getTypefaceName();

    EXPECT_EQ (lf.getPopupMenuFont().getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getExtraKerningFactor(), 0.1f);
}

TEST (LookAndFeel, ComboBoxIsARoundedDarkPill)
{
    CustomLookAndFeel lf;
    juce::ComboBox box;

    box.setSize (120, 24);
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    {
        juce::Graphics g (image);
        // The image starts transparent, so the centre pixel matching colorDark2 exactly shows the
        // pill is filled opaquely with that colour.
        lf.drawComboBox (g, 120, 24, true, 0, 0, 0, 0, box);
    }
    EXPECT_EQ (image.getPixelAt (60, 12).getARGB(), 0xff171717);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corner of radius 12 left clear";
    EXPECT_EQ (image.getPixelAt (119, 23).getAlpha(), 0);

    box.setSize (100, 30);
    juce::Label label;
    // For a 100 by 30 box the label sits one pixel in from the top and bottom (28 = 30 - 2), and
    // its font height of 21 is seven tenths of the box's height.
    lf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 100, 28));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 21.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}

// Narrowing the clip to an icon's area only saves work: every icon the program draws
// comes out exactly as the framework draws it unclipped, at whole and at fractional
// places and sizes, the logo's left-aligned placement included.
TEST (Icons, DrawnInTheirAreaExactlyAsUnclipped)
{
    // Each entry pairs embedded SVG data with its byte count; the count is also printed on failure
    // to tell which icon differed.
    const std::pair<const char*, int> icons[] = {
        {BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize},
        {BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize},
        {BinaryData::icon_lv2_svg, BinaryData::icon_lv2_svgSize},
        {BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize},
        {BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize},
        {BinaryData::icon_web_svg, BinaryData::icon_web_svgSize},
        {BinaryData::icon_help_svg, BinaryData::icon_help_svgSize},
        {BinaryData::icon_install_svg, BinaryData::icon_install_svgSize},
        {BinaryData::icon_changelog_svg, BinaryData::icon_changelog_svgSize},
        {BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize},
        {BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize},
        {BinaryData::logo_orvane_svg, BinaryData::logo_orvane_svgSize},
    };
    // Whole, half-pixel and fractional origins and sizes, the last two much wider than tall so
    // that centred and left-aligned placements differ; every area lies inside the 200 by 100
    // images.
    const juce::Rectangle<float> areas[] = {{4.0f, 4.0f, 60.0f, 60.0f},
                                            {70.5f, 3.5f, 45.0f, 45.0f},
                                            {24.0f, 66.0f, 160.2f, 22.2f},
                                            {3.3f, 70.7f, 13.35f, 9.9f}};
    // The second placement, left edge and vertical middle, is the one the logo uses.
    const juce::RectanglePlacement placements[] = {juce::RectanglePlacement::centred,
                                                   juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid};

    for (const auto& [data, size] : icons)
    {
        const auto icon = loadRecolouredIcon (data, size);

        for (const auto& area : areas)
            for (const auto& placement : placements)
            {
                // Both images are cleared to transparent, so any difference between them can come
                // only from the two ways of drawing.
                juce::Image clipped (juce::Image::ARGB, 200, 100, true);
                juce::Image unclipped (juce::Image::ARGB, 200, 100, true);
                {
                    juce::Graphics g (clipped);
                    drawIcon (g, *icon, area, placement);
                }
                {
                    juce::Graphics g (unclipped);
                    icon->drawWithin (g, area, placement, 1.0f);
                }

                // Counting drawn pixels as well keeps the test from passing when an icon draws
                // nothing at all and both images stay blank.
                int differing = 0, drawn = 0;
                for (int y = 0; y < unclipped.getHeight(); ++y)
                    for (int x = 0; x < unclipped.getWidth(); ++x)
                    {
                        differing += clipped.getPixelAt (x, y) != unclipped.getPixelAt (x, y) ? 1 : 0;
                        drawn += unclipped.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
                    }

                EXPECT_EQ (differing, 0) << size << " bytes at " << area.toString();
                EXPECT_GT (drawn, 0) << area.toString();
            }
    }
}

using FontResolution = TestHome;

TEST_F (FontResolution, FontsCachedBeforeTheScreenStillGetTheEmbeddedFace)
{
    // A font resolved under the stock look and feel lands in the framework's cache...
    juce::LookAndFeel_V4 stock;
    // The stock look and feel is made the default before the screen exists, so this bold request
    // is resolved and cached under it.
    juce::LookAndFeel::setDefaultLookAndFeel (&stock);
    const auto before = juce::Font (17.0f, juce::Font::bold).getTypefacePtr();

    MainComponent screen;
    MainComponentTestAccess access (screen);
    // Index 0 is the regular embedded face, the one every later request is compared against.
    auto regular = access.lookAndFeel().getFont (0);

    // ...and must not survive the screen installing its own.
    EXPECT_NE (before.get(), regular.get());
    // Requests of other sizes, styles and family names all return that same face, and the default
    // look and feel is now the screen's own.
    EXPECT_EQ (juce::Font (17.0f, juce::Font::bold).getTypefacePtr().get(), regular.get());
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr().get(), regular.get());
    EXPECT_EQ (juce::Font ("Sans", 9.0f, juce::Font::italic).getTypefacePtr().get(), regular.get());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &access.lookAndFeel());
}

// Making the embedded faces must not have the framework open every font file of the
// machine first, and must leave the font path variable as the caller had it, for the
// programs the installer starts. Every font the program draws still comes out in the
// embedded face, fallback included, although the framework then knows no system font.
TEST_F (FontResolution, EmbeddedFacesNeedNoSystemFontsAndLeaveTheFontPathAlone)
{
    // The probe is a separate program whose path is fixed at build time; it runs in a fresh
    // process so that the fonts the framework lists there can be observed.
    const juce::File probe (OV_FONT_PROBE);
    ASSERT_TRUE (probe.existsAsFile());

    // A font of the user's own, where the framework would find it.
    const auto userFonts = home.getChildFile (".fonts");
    ASSERT_TRUE (userFonts.createDirectory());
    // The semibold face is copied into the user's font folder to give the framework a real font
    // file it could pick up.
    ASSERT_TRUE (
        userFonts.getChildFile ("Extra.otf")
            .replaceWithData (BinaryData::SFProRoundedSemibold_otf, (size_t) BinaryData::SFProRoundedSemibold_otfSize));

    // One run with the variable unset and one with it naming the user font folder; the probe must
    // report each back unchanged.
    const std::optional<std::string> callerPaths[] = {std::nullopt, userFonts.getFullPathName().toStdString()};

    for (const auto& callerPath : callerPaths)
    {
        SCOPED_TRACE (callerPath.value_or ("<unset>"));
        // The variable is set or removed only for this iteration, and the child inherits it.
        const ScopedEnvironmentVariable callerSetting ("JUCE_FONT_PATH", callerPath);

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (probe.getFullPathName()));
        auto lines = juce::StringArray::fromLines (child.readAllProcessOutput().trimEnd());
        EXPECT_EQ (exitCodeOnceEnded (child), 0u);

        // A debug build of the framework may print lines of its own first.
        lines.removeRange (0, lines.size() - 9);
        // "listed 0" says the probe's framework knew no system fonts; the next line echoes the
        // font path it saw, and each remaining line names one kind of font request that was drawn
        // in the embedded face.
        const juce::StringArray expected{"listed 0",
                                         juce::String ("path ") + callerPath.value_or ("<unset>"),
                                         "default embedded drawn",
                                         "bold-italic-serif embedded drawn",
                                         "monospaced embedded drawn",
                                         "unknown-family embedded drawn",
                                         "fallback embedded drawn",
                                         "popup-menu embedded drawn",
                                         "text-editor embedded drawn"};
        // Comparing the joined text shows all nine lines of a differing output in one failure
        // message.
        EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    }
}
