/*
 * Checks how the installer's main screen builds itself. It covers the screen's size, scale and
 * status line, the product data read back through MainComponentTestAccess, and its eleven children
 * in creation order. It also checks which plugin formats start selected given what already sits in
 * the home folder, how the icons are recoloured, and that building the screen leaves the temporary
 * folder as it was. Every test runs in the TestHome fixture, so folders a case needs are made
 * under `home` before the screen is constructed.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "MainComponentTestAccess.h"
#include "TestHome.h"
#include "shell/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>

using ScreenConstruction = TestHome;

namespace
{
// Expected names of the first ten children, in creation order; the first test compares child i
// with entry i, so reordering either this list or the screen's buttons fails it.
const char* const buttonNames[] = { "EULA", "MANUAL", "WEBSITE", "SUPPORT", "CHANGES",
                                    "VST3", "CLAP", "LV2", "INSTALL", "SELECT_ALL" };

// Opaque pixels of a drawable rendered large on a transparent ground.
juce::Array<juce::uint32> opaqueColours (juce::Drawable& d)
{
    // The true argument clears the image to transparent, so only pixels the drawable itself covers
    // can reach full alpha.
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    {
        // Scoped so the Graphics context is released before the image is read back.
        juce::Graphics g (image);
        // Fits the drawable to the whole 256 by 256 area, centred, at full opacity, so even a
        // small icon yields many fully covered interior pixels.
        d.drawWithin (g, { 0.0f, 0.0f, 256.0f, 256.0f }, juce::RectanglePlacement::centred, 1.0f);
    }

    juce::Array<juce::uint32> colours;
    // Anti-aliased edge pixels blend with the transparent ground and would add in-between colours,
    // so only alpha 255 counts; duplicates are dropped, leaving the set of distinct solid colours.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                colours.addIfNotAlreadyThere (c.getARGB());
    // Empty when the drawable paints nothing fully opaque.
    return colours;
}
} // namespace

TEST_F (ScreenConstruction, StartsLaidOutWithEveryHitAreaAndTheVersion)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    EXPECT_EQ (screen.getWidth(), 600);
    EXPECT_EQ (screen.getHeight(), 600);
    // The scale is one hundredth of the width: 600 gives 6, just as 700 gives 7 in the panel
    // tests.
    EXPECT_EQ (access.scale(), 6.0f);
    EXPECT_EQ (access.status(), "1.2.0");
    // Comparing whole ARGB values also checks the alpha, so the status text must be the light
    // colour at exactly half opacity.
    EXPECT_EQ (access.statusLabel().findColour (juce::Label::textColourId).getARGB(), colorLight2.withAlpha (0.5f).getARGB());
    EXPECT_EQ (access.statusLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (access.uninstallMode());
    EXPECT_FALSE (access.installDone());
    // No panel exists until its tile is clicked.
    EXPECT_EQ (access.eulaPanel(), nullptr);
    EXPECT_EQ (access.supportPanel(), nullptr);
    EXPECT_EQ (access.changelogPanel(), nullptr);

    EXPECT_EQ (access.productName(), "Lumbra");
    EXPECT_EQ (access.productVersion(), "1.0.0");
    EXPECT_EQ (access.platformSuffix(), " for Linux");
    // Cuts away the scheme and host so only the path is compared; the next check pins the scheme.
    EXPECT_EQ (access.productPageUrl().toString (false).fromFirstOccurrenceOf ("://", false, false)
                   .fromFirstOccurrenceOf ("/", true, false),
               "/collections/software/products/ov517-lumbra");
    EXPECT_TRUE (access.productPageUrl().toString (false).startsWith ("https://"));
    EXPECT_TRUE (access.manualUrl().toString (false).endsWith ("/manuals/Lumbra_Manual.pdf"));
    EXPECT_TRUE (access.manualUrl().toString (false).startsWith ("https://"));
    // The settings folder is derived from the fixture's home folder.
    EXPECT_EQ (access.settingsFolder(), home.getChildFile ("Music/Orvane"));

    // Children in creation order: the ten buttons, then the status line.
    ASSERT_EQ (screen.getNumChildComponents(), 11);
    // Each button is an invisible hit area: no text and alpha 0, yet visible and with non-empty
    // bounds so the tests can click it.
    for (int i = 0; i < 10; ++i)
    {
        auto* b = dynamic_cast<juce::TextButton*> (screen.getChildComponent (i));
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName(), buttonNames[i]);
        EXPECT_TRUE (b->getButtonText().isEmpty());
        EXPECT_EQ (b->getAlpha(), 0.0f);
        EXPECT_TRUE (b->isVisible());
        EXPECT_FALSE (b->getBounds().isEmpty()) << buttonNames[i];
    }
    // The status label comes after all ten buttons, as the eleventh child.
    EXPECT_EQ (screen.getChildComponent (10), &access.statusLabel());
    EXPECT_TRUE (access.statusLabel().isVisible());
}

TEST_F (ScreenConstruction, DefaultFoldersAreInTheHomeFolder)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    // Format indexes 0, 1 and 2 stand for VST3, CLAP and LV2 here and in every selected() check
    // below.
    EXPECT_EQ (access.formatFolder (0), home.getChildFile (".vst3"));
    EXPECT_EQ (access.formatFolder (1), home.getChildFile (".clap"));
    EXPECT_EQ (access.formatFolder (2), home.getChildFile (".lv2"));
}

TEST_F (ScreenConstruction, SelectsExactlyTheFormatsAlreadyOnDisk)
{
    struct Case
    {
        bool vst3, clap, lv2;
    };

    for (const auto& c : { Case { false, false, false }, Case { true, true, true }, Case { true, false, true } })
    {
        // Each case starts from an empty home folder, so entries left by an earlier case cannot
        // leak into the next selection.
        home.deleteRecursively();
        home.createDirectory();

        if (c.vst3)
            home.getChildFile (".vst3/Lumbra.vst3").createDirectory();
        if (c.clap)
            home.getChildFile (".clap/Lumbra.clap").create();
        if (c.lv2)
            home.getChildFile (".lv2/Lumbra.lv2").createDirectory();

        // A fresh screen per case, made after the folders exist, because selection is read when
        // the screen is built.
        MainComponent screen;
        MainComponentTestAccess access (screen);
        EXPECT_EQ (access.selected (0), c.vst3);
        EXPECT_EQ (access.selected (1), c.clap);
        EXPECT_EQ (access.selected (2), c.lv2);
    }
}

TEST_F (ScreenConstruction, WrongKindOfEntryStillCountsAsPresent)
{
    home.getChildFile (".vst3/Lumbra.vst3").create(); // a file where a folder belongs
    home.getChildFile (".clap/Lumbra.clap").createDirectory(); // a folder where a file belongs

    MainComponent screen;
    MainComponentTestAccess access (screen);
    // Presence is judged by the path existing, whatever its kind: the file in the VST3 slot and
    // the folder in the CLAP slot both select their format.
    EXPECT_TRUE (access.selected (0));
    EXPECT_TRUE (access.selected (1));
    EXPECT_FALSE (access.selected (2));
}

TEST_F (ScreenConstruction, IconsTurnPureBlackIntoDarkGreyButTheLogoKeepsIt)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);

    // Nine drawables in all: the changelog icon, three format icons and five extra icons.
    std::vector<juce::Drawable*> icons { &access.changelogIcon() };
    for (int i = 0; i < 3; ++i)
        icons.push_back (&access.formatIcon (i));
    for (int i = 0; i < 5; ++i)
        icons.push_back (&access.extraIcon (i));

    // Overlapping anti-aliased edges may round a channel down by one.
    auto allNear = [] (const juce::Array<juce::uint32>& colours, int grey) {
        // Checks red, green and blue (shifts 0, 8 and 16) of each colour against the grey level,
        // within one step; alpha is skipped because opaqueColours only returns alpha 255.
        for (auto c : colours)
            for (int shift : { 0, 8, 16 })
                if (std::abs ((int) ((c >> shift) & 0xff) - grey) > 1)
                    return false;
        // An empty set fails, so an icon that draws nothing cannot pass vacuously.
        return ! colours.isEmpty();
    };

    for (auto* icon : icons)
    {
        const auto colours = opaqueColours (*icon);
        // Every opaque pixel must be near grey 0x17, and colorDark2 itself must occur, which ties
        // the recolouring to the palette.
        EXPECT_TRUE (allNear (colours, 0x17));
        EXPECT_TRUE (colours.contains (colorDark2.getARGB()));
    }

    // The logo must stay at 0 in every channel: its pure black is not recoloured.
    EXPECT_TRUE (allNear (opaqueColours (access.logo()), 0x00));
}

TEST_F (ScreenConstruction, LeavesTheTemporaryFolderAlone)
{
    // A temporary folder of the test's own, so that nothing else writing to /tmp
    // meanwhile can disturb the comparison.
    const auto temp = home.getChildFile ("tmp");
    // Made before TMPDIR is touched, so a failure here leaves the environment unchanged.
    ASSERT_TRUE (temp.createDirectory());
    // Saved as empty when TMPDIR is unset, so the end of the test knows whether to restore it or
    // remove it.
    const juce::String previous (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "");
    setenv ("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);
    ASSERT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory), temp);

    // Somebody else's script of that name must survive the screen.
    const auto script = temp.getChildFile ("script.sh");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"));
    const auto scriptText = script.loadFileAsString();

    {
        // Built and destroyed in its own scope, so whatever the screen does in the temporary
        // folder has happened before the checks.
        MainComponent screen;
    }

    // Only the script may remain as a visible entry, and the second check finds no dot-named
    // entries at all.
    EXPECT_EQ (temp.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (temp.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0);
    EXPECT_EQ (script.loadFileAsString(), scriptText);

    // An empty saved value means TMPDIR was unset or empty before, so it is removed rather than
    // set to an empty path.
    if (previous.isEmpty())
        unsetenv ("TMPDIR");
    else
        setenv ("TMPDIR", previous.toRawUTF8(), 1);
}
