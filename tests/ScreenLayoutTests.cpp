#include "MainComponentTestAccess.h"
#include "TestHome.h"
#include "installer/HoverHelp.h"

#include <gtest/gtest.h>

#include <vector>

using ScreenLayout = TestHome;

namespace
{
struct BoundsCase
{
    int width, height;
    const char* name; // a button's name, or "status" for the status line
    juce::Rectangle<int> bounds;
};

// Pixel bounds at the widths that show the rounding: halves go to the even integer,
// and the right edge is the rounded x plus the rounded width.
const BoundsCase boundsCases[] = {
    { 600, 600, "EULA", { 24, 441, 60, 60 } },
    { 600, 600, "MANUAL", { 93, 441, 60, 60 } },
    { 600, 600, "WEBSITE", { 162, 441, 60, 60 } },
    { 600, 600, "SUPPORT", { 231, 441, 60, 60 } },
    { 600, 600, "CHANGES", { 300, 441, 60, 60 } },
    { 600, 600, "INSTALL", { 516, 441, 60, 60 } },
    { 600, 600, "SELECT_ALL", { 462, 132, 114, 30 } },
    { 600, 600, "VST3", { 24, 180, 270, 60 } },
    { 600, 600, "CLAP", { 306, 180, 270, 60 } },
    { 600, 600, "LV2", { 24, 252, 270, 60 } },
    { 600, 600, "status", { 24, 540, 552, 18 } },

    // 514.5, 108.5 and 269.5 round to even.
    { 700, 700, "EULA", { 28, 514, 70, 70 } },
    { 700, 700, "MANUAL", { 108, 514, 70, 70 } },
    { 700, 700, "WEBSITE", { 189, 514, 70, 70 } },
    { 700, 700, "SUPPORT", { 270, 514, 70, 70 } },
    { 700, 700, "CHANGES", { 350, 514, 70, 70 } },
    { 700, 700, "INSTALL", { 602, 514, 70, 70 } },
    { 700, 700, "SELECT_ALL", { 539, 154, 133, 35 } },
    { 700, 700, "CLAP", { 357, 210, 315, 70 } },
    { 700, 700, "status", { 28, 630, 644, 21 } },

    { 500, 500, "EULA", { 20, 368, 50, 50 } },
    { 500, 500, "MANUAL", { 78, 368, 50, 50 } },
    { 500, 500, "SUPPORT", { 192, 368, 50, 50 } },
    { 500, 500, "status", { 20, 450, 460, 15 } },

    { 128, 128, "EULA", { 5, 94, 13, 13 } },
    { 128, 128, "status", { 5, 115, 118, 4 } },

    // The height never enters: a short window cuts the tile row and loses the status
    // line below its bottom edge, a tall one leaves space below it.
    { 800, 600, "EULA", { 32, 588, 80, 80 } },
    { 800, 600, "LV2", { 32, 336, 360, 80 } },
    { 800, 600, "status", { 32, 720, 736, 24 } },
    { 800, 100, "EULA", { 32, 588, 80, 80 } },
    { 800, 100, "status", { 32, 720, 736, 24 } },
    { 400, 1000, "INSTALL", { 344, 294, 40, 40 } },
    { 400, 1000, "status", { 16, 360, 368, 12 } },
};

struct UnitCase
{
    int width;
    float scale, statusFontHeight; // both single precision
};

const UnitCase unitCases[] = {
    { 600, 6.0f, 18.0f },
    { 700, 7.0f, 21.0f },
    { 500, 5.0f, 15.0f },
    { 128, 1.28f, 3.84f },
    { 800, 8.0f, 24.0f },
};

const char* const formatNames[] = { "VST3", "CLAP", "LV2" };
} // namespace

TEST_F (ScreenLayout, BoundsFollowTheWidthAlone)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    for (const auto& c : boundsCases)
    {
        screen.setSize (c.width, c.height);
        const juce::String name (c.name);
        auto* target = name == "status" ? static_cast<juce::Component*> (&access.statusLabel()) : access.button (name);
        ASSERT_NE (target, nullptr) << c.name;
        EXPECT_EQ (target->getBounds(), c.bounds) << c.width << "x" << c.height << " " << c.name;
    }
}

TEST_F (ScreenLayout, UnitAndStatusFontFollowTheWidth)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    for (const auto& c : unitCases)
    {
        screen.setSize (c.width, 300);
        EXPECT_EQ (access.scale(), c.scale) << c.width;
        const auto font = access.statusLabel().getFont();
        EXPECT_EQ (font.getHeight(), c.statusFontHeight) << c.width;
        EXPECT_EQ (font.getTypefacePtr(), access.lookAndFeel().getFont (0)) << c.width;
    }
}

TEST (HoverHelp, GivesEachButtonItsHelp)
{
    struct Case
    {
        const char* name;
        bool installed;
        std::optional<juce::String> help;
    };

    const Case cases[] = {
        { "EULA", false, juce::String ("Click to read End-User License Agreement") },
        { "MANUAL", false, juce::String ("Click to open product manual in your web browser") },
        { "WEBSITE", false, juce::String ("Click to open product page on the Orvane website") },
        { "SUPPORT", false, juce::String ("Email and Discord support") },
        { "CHANGES", false, juce::String ("Click to view release notes") },
        { "VST3", false, juce::String ("Select to install VST3") },
        { "VST3", true, juce::String ("Select to update VST3 to 1.0.0") },
        { "CLAP", false, juce::String ("Select to install CLAP") },
        { "CLAP", true, juce::String ("Select to update CLAP to 1.0.0") },
        { "LV2", true, juce::String ("Select to update LV2 to 1.0.0") },
        { "INSTALL", true, juce::String ("Click to install selected. Shift-click to uninstall selected") },
        { "SELECT_ALL", true, std::nullopt },
        // Names are matched exactly; formats without a card have no help.
        { "vst3", true, std::nullopt },
        { "AAX", true, std::nullopt },
        { "", true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        std::vector<int> asked;
        const auto help = hoverHelpFor (c.name, "1.0.0", [&] (int format) {
            asked.push_back (format);
            return c.installed;
        });
        EXPECT_EQ (help, c.help) << c.name;

        // Only a format card looks at the disk, and for its own format.
        const auto format = juce::StringArray (formatNames).indexOf (c.name);
        EXPECT_EQ (asked, format >= 0 ? std::vector<int> { format } : std::vector<int> {}) << c.name;
    }
}

TEST_F (ScreenLayout, StateChangeAwayFromThePointerClearsTheStatusLine)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    // Without a window no pointer is over any button: every report clears the line,
    // SELECT ALL's included, and the version never comes back.
    for (const auto* name : { "SELECT_ALL", "EULA", "VST3", "INSTALL" })
    {
        access.setStatus ("1.2.0");
        access.reportStateChange (name);
        EXPECT_EQ (access.status(), "") << name;
    }
}
