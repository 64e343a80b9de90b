#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "MainComponentTestAccess.h"
#include "TestHome.h"
#include "shell/LookAndFeel.h"
#include "shell/Palette.h"
#include "shell/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST (Palette, ColoursAreOpaqueAndExact)
{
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
    auto regular = lf.getFont (0);
    auto semibold = lf.getFont (1);
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (semibold, nullptr);
    EXPECT_NE (regular.get(), semibold.get());
    EXPECT_EQ (lf.getFont (2).get(), regular.get());
    EXPECT_EQ (lf.getFont (-1).get(), regular.get());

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
        lf.drawComboBox (g, 120, 24, true, 0, 0, 0, 0, box);
    }
    EXPECT_EQ (image.getPixelAt (60, 12).getARGB(), 0xff171717);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corner of radius 12 left clear";
    EXPECT_EQ (image.getPixelAt (119, 23).getAlpha(), 0);

    box.setSize (100, 30);
    juce::Label label;
    lf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 100, 28));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 21.0f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}

using FontResolution = TestHome;

TEST_F (FontResolution, FontsCachedBeforeTheScreenStillGetTheEmbeddedFace)
{
    // A font resolved under the stock look and feel lands in the framework's cache...
    juce::LookAndFeel_V4 stock;
    juce::LookAndFeel::setDefaultLookAndFeel (&stock);
    const auto before = juce::Font (17.0f, juce::Font::bold).getTypefacePtr();

    MainComponent screen;
    MainComponentTestAccess access (screen);
    auto regular = access.lookAndFeel().getFont (0);

    // ...and must not survive the screen installing its own.
    EXPECT_NE (before.get(), regular.get());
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
    const juce::File probe (OV_FONT_PROBE);
    ASSERT_TRUE (probe.existsAsFile());

    // A font of the user's own, where the framework would find it.
    const auto userFonts = home.getChildFile (".fonts");
    ASSERT_TRUE (userFonts.createDirectory());
    ASSERT_TRUE (
        userFonts.getChildFile ("Extra.otf")
            .replaceWithData (BinaryData::SFProRoundedSemibold_otf, (size_t) BinaryData::SFProRoundedSemibold_otfSize));

    const std::optional<std::string> callerPaths[] = {std::nullopt, userFonts.getFullPathName().toStdString()};

    for (const auto& callerPath : callerPaths)
    {
        SCOPED_TRACE (callerPath.value_or ("<unset>"));
        const ScopedEnvironmentVariable callerSetting ("JUCE_FONT_PATH", callerPath);

        juce::ChildProcess child;
        ASSERT_TRUE (child.start (probe.getFullPathName()));
        auto lines = juce::StringArray::fromLines (child.readAllProcessOutput().trimEnd());
        EXPECT_EQ (child.getExitCode(), 0u);

        // A debug build of the framework may print lines of its own first.
        lines.removeRange (0, lines.size() - 9);
        const juce::StringArray expected{"listed 0",
                                         juce::String ("path ") + callerPath.value_or ("<unset>"),
                                         "default embedded drawn",
                                         "bold-italic-serif embedded drawn",
                                         "monospaced embedded drawn",
                                         "unknown-family embedded drawn",
                                         "fallback embedded drawn",
                                         "popup-menu embedded drawn",
                                         "text-editor embedded drawn"};
        EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    }
}
