/*
 * Tests the three panels the main screen opens from its tiles: licence, support and changelog.
 * Some tests construct a panel directly, set its `scale` and bounds, and check child layout in
 * that unit, colours sampled from a snapshot, and what its tiles ask to open. Others click tiles
 * through MainComponentTestAccess and check that the screen holds each panel, puts it in front,
 * covers itself at its own scale, resizes it even after closing and replaces it on reopening. The
 * helpers find direct children by name or type and count pixels near a colour.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "Clicks.h"
#include "MainComponentTestAccess.h"
#include "StandInOpener.h"
#include "TestHome.h"
#include "installer/Links.h"
#include "panels/SupportMail.h"
#include "panels/panel_changelog.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"
#include "shell/Palette.h"

#include <gtest/gtest.h>

#include <functional>

using Panels = TestHome;

namespace
{
void click (juce::Button& button)
{
    // Every click in this file goes through clickAndWait.
    clickAndWait (button);
}

void click (const MainComponentTestAccess& access, const juce::String& name)
{
    // ASSERT_NE in a void helper only returns from the helper: a missing button is reported and
    // not clicked, but the calling test carries on.
    auto* b = access.button (name);
    ASSERT_NE (b, nullptr) << name;
    click (*b);
}

juce::Button* childButton (juce::Component& parent, const juce::String& name)
{
    // Only direct children are searched; the first Button with that name wins, else nullptr.
    for (auto* child : parent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getName() == name)
            return b;

    return nullptr;
}

template <typename Type>
int childrenOfType (juce::Component& parent)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += dynamic_cast<Type*> (child) != nullptr ? 1 : 0;
    return n;
}

juce::Rectangle<int> boundsOf (juce::Component& parent, const juce::String& buttonName)
{
    auto* b = childButton (parent, buttonName);
    // An empty rectangle when the button is missing, so layout comparisons fail instead of
    // dereferencing null.
    return b != nullptr ? b->getBounds() : juce::Rectangle<int>();
}

// Channels within one step of each other: anti-aliasing and blending may round.
bool near (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    // Alpha is ignored; only the three colour channels are compared.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    // The area is half-open: its right and bottom edges are not sampled.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// One of the three panels as the screen holds it.
struct PanelKind
{
    // Name of the screen's button that opens this panel.
    const char* tile;
    // The panel the screen currently holds, or nullptr.
    std::function<juce::Component*(const MainComponentTestAccess&)> held;
    // Reads the panel's own `scale` field after casting to its concrete type.
    std::function<float(juce::Component&)> scaleOf;
    // How many of the screen's direct children have this panel's type.
    std::function<int(MainComponent&)> countOnScreen;
};

template <typename Panel>
PanelKind kind (const char* tile, Panel* (MainComponentTestAccess::*getter)() const)
{
    // The template keeps the concrete Panel type inside each lambda; the dynamic_cast to a
    // reference throws std::bad_cast if handed a component of another type.
    return { tile, [getter] (const MainComponentTestAccess& a) -> juce::Component* { return (a.*getter)(); },
             [] (juce::Component& c) { return dynamic_cast<Panel&> (c).scale; },
             [] (MainComponent& s) { return childrenOfType<Panel> (s); } };
}

// One entry per panel, checked in this order: licence, support, changelog.
const PanelKind panelKinds[] = {
    kind ("EULA", &MainComponentTestAccess::eulaPanel),
    kind ("SUPPORT", &MainComponentTestAccess::supportPanel),
    kind ("CHANGES", &MainComponentTestAccess::changelogPanel),
};
} // namespace

TEST_F (Panels, LicencePanelShowsTheTextReadOnlyInItsUnit)
{
    panel_eula panel (ov_eula);
    // The editor is the first child and the close button the second.
    ASSERT_EQ (panel.getNumChildComponents(), 2);
    auto* editor = dynamic_cast<juce::TextEditor*> (panel.getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (panel.getChildComponent (1), childButton (panel, "X"));
    EXPECT_EQ (panel.getChildComponent (1)->getAlpha(), 0.0f);
    // Before anyone sets it the scale is 9, and the panel has no bounds yet.
    EXPECT_EQ (panel.scale, 9.0f);
    EXPECT_TRUE (panel.getBounds().isEmpty());

    EXPECT_EQ (editor->getText(), ov_eula);
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_TRUE (editor->isReadOnly());
    EXPECT_FALSE (editor->isCaretVisible());
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), colorDark1);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), colorDark1);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), colorLight2);

    // Given bounds before any unit, it lays itself out in its own 9.
    panel.setBounds (0, 0, 600, 600);
    // Layout runs in units of `scale` pixels, not in the panel's size: at 9 the editor is at (4,
    // 12) units and 92 by 80 units, so it overflows the 600 by 600 bounds; the close button is 8
    // units wide at x 88 units.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (36, 108, 828, 720));
    EXPECT_EQ (boundsOf (panel, "X"), juce::Rectangle<int> (792, 14, 72, 72));

    panel.scale = 6.0f;
    // Height 601 rather than 600, because setBounds with unchanged bounds would not lay the panel
    // out again for the new scale.
    panel.setBounds (0, 0, 600, 601);
    // The same units at scale 6: 4, 12, 92 and 80 units become 24, 72, 552 and 480 pixels; the
    // button becomes 88 and 8 units, i.e. 528 and 48 pixels.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (24, 72, 552, 480));
    EXPECT_EQ (boundsOf (panel, "X"), juce::Rectangle<int> (528, 9, 48, 48));
    EXPECT_EQ (editor->getFont().getHeight(), 14.0f); // the licence text does not follow the unit

    // Long paragraphs wrap; the whole text is taller than its box and scrolls.
    EXPECT_LE (editor->getTextWidth(), editor->getWidth());
    EXPECT_GT (editor->getTextHeight(), editor->getHeight());

    // Typing, pasting and deleting leave the licence as it is.
    for (const auto& key : { juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::backspaceKey),
                             juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0),
                             juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0) })
        editor->keyPressed (key);
    EXPECT_EQ (editor->getText(), ov_eula);
}

TEST_F (Panels, LicencePanelPaintsTitleAndTextOnAnInvisibleBox)
{
    panel_eula panel (ov_eula);
    panel.scale = 6.0f;
    panel.setBounds (0, 0, 600, 600);
    // A snapshot of the panel, so pixels can be checked at known positions.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

    // A tolerance of 8 lets anti-aliased glyph pixels near the title colour count.
    EXPECT_GT (pixelsNear (image, { 24, 12, 300, 26 }, colorLight1, 8), 50); // "LICENSE AGREEMENT"
    EXPECT_GT (pixelsNear (image, { 24, 72, 540, 480 }, colorLight2, 8), 500); // the licence text
    // Two editor corners at scale 6, including the far corner (24 + 552 - 1, 72 + 480 - 1), plus
    // two panel corners must all be colorDark1, so the editor's box and outline do not show
    // against the panel.
    for (auto point : { juce::Point<int> (24, 72), juce::Point<int> (575, 72), juce::Point<int> (24, 551),
                        juce::Point<int> (2, 2), juce::Point<int> (590, 590) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), colorDark1) << point.toString();
}

TEST_F (Panels, SupportPanelBuildsItsTilesAndLaysThemOutInItsUnit)
{
    panel_support panel;
    EXPECT_EQ (panel.scale, 9.0f);
    // Empty until the screen fills them in when opening the panel.
    EXPECT_TRUE (panel.settingsFolderPath.isEmpty());
    EXPECT_TRUE (panel.productName.isEmpty());
    EXPECT_TRUE (panel.productVersion.isEmpty());

    const char* const names[] = { "X", "DISCORD", "MAIL" };
    // Three children in this order: the close button, the community tile and the mail tile.
    ASSERT_EQ (panel.getNumChildComponents(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (panel.getChildComponent (i)->getName(), names[i]);
        EXPECT_EQ (panel.getChildComponent (i)->getAlpha(), 0.0f);
    }

    panel.scale = 6.0f;
    panel.setBounds (0, 0, 600, 600);
    // At scale 6 the close button is again 88 and 8 units; both tiles are 10 units square at x 10
    // units, with y at 15 and 35 units.
    EXPECT_EQ (boundsOf (panel, "X"), juce::Rectangle<int> (528, 9, 48, 48));
    EXPECT_EQ (boundsOf (panel, "DISCORD"), juce::Rectangle<int> (60, 90, 60, 60));
    EXPECT_EQ (boundsOf (panel, "MAIL"), juce::Rectangle<int> (60, 210, 60, 60));

    panel.scale = 7.5f;
    panel.setBounds (0, 0, 750, 750);
    // At scale 7.5 the same units give 660 and 60 for the close button and 75 for the tiles, while
    // the tile tops at 15 and 35 units (112.5 and 262.5 pixels) come out as 112 and 262.
    EXPECT_EQ (boundsOf (panel, "X"), juce::Rectangle<int> (660, 11, 60, 60));
    EXPECT_EQ (boundsOf (panel, "DISCORD"), juce::Rectangle<int> (75, 112, 75, 75));
    EXPECT_EQ (boundsOf (panel, "MAIL"), juce::Rectangle<int> (75, 262, 75, 75));
}

TEST_F (Panels, SupportPanelPaintsTilesIconsAndTexts)
{
    panel_support panel;
    panel.scale = 6.0f;
    panel.settingsFolderPath = "/home/someone/Music/Orvane";
    panel.setBounds (0, 0, 600, 600);
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());

    // A resting tile is the light colour at half opacity over the dark ground.
    const auto restingTile = colorDark1.overlaidWith (colorLight2.withAlpha (0.5f));
    // Sampled 4 pixels inside each tile's corner, clear of its icon.
    EXPECT_TRUE (near (image.getPixelAt (64, 94), restingTile));
    EXPECT_TRUE (near (image.getPixelAt (64, 214), restingTile));
    // A 36 by 36 square at the tile centre. The community icon is recoloured to colorDark2, while
    // the mail icon keeps its own near-black (29, 29, 27), the one colour the resource test allows
    // it.
    EXPECT_GT (pixelsNear (image, { 72, 102, 36, 36 }, colorDark2, 1), 100); // community icon, recoloured
    EXPECT_GT (pixelsNear (image, { 72, 222, 36, 36 }, juce::Colour (29, 29, 27), 1), 100); // mail icon keeps its own

    EXPECT_GT (pixelsNear (image, { 60, 42, 200, 60 }, colorLight1, 8), 50);  // "DISCORD"
    EXPECT_GT (pixelsNear (image, { 60, 162, 200, 60 }, colorLight1, 8), 50); // "E-MAIL"
    EXPECT_GT (pixelsNear (image, { 132, 90, 420, 60 }, colorLight2, 8), 100); // the two descriptions
    EXPECT_GT (pixelsNear (image, { 132, 210, 420, 60 }, colorLight2, 8), 100);
    EXPECT_GT (pixelsNear (image, { 60, 360, 480, 24 }, colorLight2, 8), 30);  // about heading
    EXPECT_GT (pixelsNear (image, { 60, 390, 480, 100 }, colorLight2, 8), 200); // about text
    EXPECT_GT (pixelsNear (image, { 60, 512, 480, 20 }, colorLight2, 8), 30);  // bottom notice
    // The panel centre, away from all text and tiles, shows the plain background.
    EXPECT_EQ (image.getPixelAt (300, 300), colorDark1);
}

TEST_F (Panels, CloseOnlyByTheirCloseControlAndStayOwned)
{
    juce::Component parent;
    parent.setSize (600, 600);
    panel_eula eula (ov_eula);
    panel_support support;

    // Both panels go through the same parent in turn.
    for (juce::Component* panel : { (juce::Component*) &eula, (juce::Component*) &support })
    {
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());

        // The other tiles are clicked first to show they do not close the panel; the licence panel
        // has none, so childButton returns nullptr and nothing is clicked.
        for (const char* other : { "DISCORD", "MAIL" })
            if (auto* b = childButton (*panel, other))
            {
                // Created per click; nextArguments then takes what the click asked to open.
                StandInOpener opener; // the tiles open links; keep them off the desktop
                click (*b);
                opener.nextArguments();
            }
        EXPECT_EQ (panel->getParentComponent(), &parent);

        // Dereferences without a check, so a panel without its close button crashes the test
        // rather than failing it.
        click (*childButton (*panel, "X"));
        EXPECT_EQ (panel->getParentComponent(), nullptr);
        EXPECT_FALSE (panel->isShowing());
    }
}

TEST_F (Panels, SupportTilesOpenTheCommunityAndTheComposedMail)
{
    StandInOpener opener;
    panel_support panel;
    // A product name with a non-ASCII character, given as UTF-8 bytes.
    panel.productName = juce::String::fromUTF8 ("L\xc3\xbc" "mbra");
    panel.productVersion = "1.0.0";
    panel.scale = 6.0f;
    panel.setBounds (0, 0, 600, 600);

    click (*childButton (panel, "DISCORD"));
    EXPECT_EQ (opener.nextArguments(), juce::StringArray (Links::community));

    click (*childButton (panel, "MAIL"));
    // Expected is built by the same composeSupportMail call with the panel's fields, so the test
    // pins which inputs go in rather than the mail text itself.
    EXPECT_EQ (opener.nextArguments(),
               juce::StringArray (composeSupportMail (Links::supportEmail, panel.productName, "1.0.0",
                                                      describeThisSystem())));
}

TEST_F (Panels, WebsiteAndManualOpenTheirPagesAndChangeNothingOnScreen)
{
    StandInOpener opener;
    MainComponent screen;
    MainComponentTestAccess access (screen);
    const auto children = screen.getNumChildComponents();

    click (access, "WEBSITE");
    EXPECT_EQ (opener.nextArguments(), juce::StringArray (Links::productPage));
    click (access, "MANUAL");
    EXPECT_EQ (opener.nextArguments(), juce::StringArray (Links::manual));

    // Same child count afterwards: these tiles open links but add no panel.
    EXPECT_EQ (screen.getNumChildComponents(), children);
}

// Opened, every panel covers the screen in the screen's unit and in front of it; it
// follows the window, also once closed; reopening replaces it, leaving one held.
TEST_F (Panels, ScreenHandsOverFollowsAndReplacesEachPanel)
{
    for (const auto& k : panelKinds)
    {
        // A fresh screen per panel kind, so one kind's state cannot affect the next.
        MainComponent screen;
        MainComponentTestAccess access (screen);
        // A width of 700 makes the scale 7, which the panel must take on.
        screen.setSize (700, 500);

        click (access, k.tile);
        auto* panel = k.held (access);
        ASSERT_NE (panel, nullptr) << k.tile;
        // The last child is the one drawn in front.
        EXPECT_EQ (screen.getChildComponent (screen.getNumChildComponents() - 1), panel) << k.tile;
        EXPECT_TRUE (panel->isVisible());
        EXPECT_TRUE (panel->isAlwaysOnTop());
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 700, 500)) << k.tile;
        EXPECT_EQ (k.scaleOf (*panel), access.scale()) << k.tile;
        EXPECT_EQ (access.scale(), 700 * 0.01f);

        screen.setSize (900, 650);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 900, 650)) << k.tile;
        EXPECT_EQ (k.scaleOf (*panel), access.scale()) << k.tile;

        // Removes the panel from its parent directly, as its close button would.
        panel->getParentComponent()->removeChildComponent (panel); // what closing does
        screen.setSize (614, 614);
        // The screen still holds the closed panel and keeps resizing it with the window.
        EXPECT_EQ (k.held (access), panel);
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 614, 614)) << k.tile;
        EXPECT_EQ (k.scaleOf (*panel), access.scale()) << k.tile;

        // Once after closing, once while still shown.
        for (int round = 0; round < 2; ++round)
        {
            // SafePointer turns null once its component is deleted, which shows that reopening
            // deletes the previous panel.
            juce::Component::SafePointer<juce::Component> previous (k.held (access));
            click (access, k.tile);
            EXPECT_EQ (previous.getComponent(), nullptr) << k.tile;
            ASSERT_NE (k.held (access), nullptr);
            // Exactly one panel of this type remains among the children, so the old one is not
            // left behind.
            EXPECT_EQ (k.countOnScreen (screen), 1) << k.tile;
            EXPECT_EQ (k.held (access)->getBounds(), juce::Rectangle<int> (0, 0, 614, 614));
            EXPECT_EQ (k.scaleOf (*k.held (access)), access.scale());
        }
    }
}

TEST_F (Panels, EachOpenedPanelLaysOutForTheCurrentUnit)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    // At 900 wide the scale is 9, so each panel's close button matches the bounds of a panel laid
    // out on its own at 9.
    screen.setSize (900, 900);

    click (access, "EULA");
    click (access, "SUPPORT");
    for (auto* panel : { (juce::Component*) access.eulaPanel(), (juce::Component*) access.supportPanel() })
        EXPECT_EQ (boundsOf (*panel, "X"), juce::Rectangle<int> (792, 14, 72, 72));

    // Back to 600: the open panels must relayout at scale 6.
    screen.setSize (600, 600);
    for (auto* panel : { (juce::Component*) access.eulaPanel(), (juce::Component*) access.supportPanel() })
        EXPECT_EQ (boundsOf (*panel, "X"), juce::Rectangle<int> (528, 9, 48, 48));
    EXPECT_EQ (boundsOf (*access.supportPanel(), "MAIL"), juce::Rectangle<int> (60, 210, 60, 60));
}

TEST_F (Panels, TheLatestOpenedPanelIsInFrontAndResizingKeepsTheOrder)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    // The last three children, in back-to-front order.
    const auto lastChildren = [&screen] {
        const auto n = screen.getNumChildComponents();
        return std::vector<juce::Component*> { screen.getChildComponent (n - 3), screen.getChildComponent (n - 2),
                                               screen.getChildComponent (n - 1) };
    };

    click (access, "EULA");
    click (access, "SUPPORT");
    click (access, "CHANGES");
    const std::vector<juce::Component*> opened { access.eulaPanel(), access.supportPanel(), access.changelogPanel() };
    EXPECT_EQ (lastChildren(), opened);

    screen.setSize (800, 800);
    EXPECT_EQ (lastChildren(), opened);

    // Reopening the licence panel puts its new instance at the end; the other two keep their
    // order.
    click (access, "EULA");
    EXPECT_EQ (lastChildren(), (std::vector<juce::Component*> { access.supportPanel(), access.changelogPanel(),
                                                                 access.eulaPanel() }));
}

TEST_F (Panels, SupportPanelGetsTheSettingsFolderAndTheProduct)
{
    MainComponent screen;
    MainComponentTestAccess access (screen);
    click (access, "SUPPORT");
    auto* panel = access.supportPanel();
    ASSERT_NE (panel, nullptr);

    // Opening the support panel passes the settings folder's path but does not create the folder.
    EXPECT_FALSE (access.settingsFolder().exists());
    EXPECT_EQ (panel->settingsFolderPath, home.getChildFile ("Music/Orvane").getFullPathName());
    EXPECT_EQ (panel->productName, "Lumbra");
    EXPECT_EQ (panel->productVersion, "1.0.0");
}
