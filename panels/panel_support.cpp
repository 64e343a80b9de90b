/*
 * Paints the support panel by hand: a community heading and tile, a mail heading and tile, an
 * about text with the version and settings-file path, and a closing notice. The tiles' fills
 * follow transparent hit-area buttons laid over them. Each click is routed by the button's name:
 * one closes the panel, one opens the community link, and one opens a support mail built from the
 * product name, version and a description of this system. Positions and font sizes are counted in
 * units of scale.
 */
#include "panels/panel_support.h"

#include "BinaryData.h"
#include "installer/Links.h"
#include "panels/PanelParts.h"
#include "panels/SupportMail.h"
#include "shell/HitArea.h"
#include "shell/Icons.h"
#include "shell/Palette.h"
#include "shell/ProjectInfo.h"

namespace
{
const char* const communityText = "The Orvane Discord is a vibrant community of musicians and producers, and this is "
                                  "the fastest way to get answers to simple questions. Just join and drop in the "
                                  "appropriate channel. ";
const char* const mailText = "If you have more complicated questions, or matters that need to remain private, "
                             "concerning account information, etc., feel free to email us.";
const char* const aboutHeading = "ABOUT ORVANE STASHKEEP";
const char* const bottomNotice = "Thank you for making music with Orvane.";

// One heading row 10 units from the left, 80 wide and 10 tall, with y given in units. With u = 9
// and y = 7 it is the rectangle (90, 63, 720, 90) in pixels.
juce::Rectangle<float> headingArea (float u, float y)
{
    return { 10.0f * u, y * u, 80.0f * u, 10.0f * u };
}

void drawHeading (juce::Graphics& g, float u, const juce::String& text, float y)
{
    g.drawText (text, headingArea (u, y), juce::Justification::centredLeft, true);
}

// A tile with its icon, and the description to its right.
void drawTile (juce::Graphics& g, float u, const juce::Button& button, juce::Drawable& icon,
               const juce::String& description)
{
    // The tile is drawn at its button's bounds, so the fill always sits under the area that takes
    // the clicks.
    const auto tile = button.getBounds().toFloat();
    g.setColour (tileColour (button));
    g.fillRoundedRectangle (tile, 1.0f * u);
    drawIcon (g, icon, tile.reduced (2.0f * u));

    g.setColour (colorLight2);
    g.setFont (3.0f * u);
    // The description starts 12 units right of the tile's left edge, which is 2 units past a
    // 10-unit tile. It may wrap to at most 20 lines in a box 70 by 30 units.
    const auto box = tile.translated (12.0f * u, 0.0f).withWidth (70.0f * u).withHeight (30.0f * u);
    g.drawFittedText (description, box.toNearestInt(), juce::Justification::topLeft, 20, 0.0f);
}
} // namespace

// Each button carries its command as its name, and buttonClicked tells the buttons apart only by
// these strings.
panel_support::panel_support()
{
    scale = 9.0f;
    // The icons are loaded once here rather than on every paint.
    discordIcon = loadRecolouredIcon (BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize);
    mailIcon = loadRecolouredIcon (BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize);
    closeButton = makeHitArea (*this, *this, "X");
    discordButton = makeHitArea (*this, *this, "DISCORD");
    mailButton = makeHitArea (*this, *this, "MAIL");
}

panel_support::~panel_support() = default;

void panel_support::paint (juce::Graphics& g)
{
    const float u = scale;

    g.fillAll (colorDark1);
    PanelParts::paintCloseControl (g, *closeButton, u);

    // Colour and font are set again before each heading, because drawTile leaves the colour at
    // colorLight2 and the font at 3 units.
    g.setColour (colorLight1);
    g.setFont (5.0f * u);
    drawHeading (g, u, "DISCORD", 7.0f);
    drawTile (g, u, *discordButton, *discordIcon, communityText);

    g.setColour (colorLight1);
    g.setFont (5.0f * u);
    drawHeading (g, u, "E-MAIL", 27.0f);
    drawTile (g, u, *mailButton, *mailIcon, mailText);

    g.setColour (colorLight2);
    g.setFont (3.0f * u);
    drawHeading (g, u, aboutHeading, 57.0f);

    // The line break after "installater. " is part of the text, so it holds at every width.
    const auto about = juce::String ("The Orvane Stashkeep v") + ProjectInfo::versionString
                       + " cross-platform installater. \nFeel free to drop us a line if you have any suggestions or "
                         "questions concerning its use. You can edit the default installation paths in the text "
                         "file found at "
                       + settingsFolderPath + "/StashkeepSettings.txt";
    // The about box starts 8 units below the heading row's top and is 30 units tall, so with u = 9
    // it spans y = 585 to 855 pixels.
    const auto aboutBox = headingArea (u, 57.0f).translated (0.0f, 8.0f * u).withHeight (30.0f * u);
    g.drawFittedText (about, aboutBox.toNearestInt(), juce::Justification::topLeft, 20, 0.0f);

    // drawSingleLineText takes y as the baseline, which is 88 units, or 792 pixels at u = 9.
    g.drawSingleLineText (bottomNotice, (int) (10.0f * u), (int) (88.0f * u), juce::Justification::left);
}

void panel_support::resized()
{
    const float u = scale;
    closeButton->setBounds (PanelParts::closeButtonBounds (u));
    // Each tile is 10 by 10 units and its top sits 8 units below the top of its heading row (7 and
    // 27).
    discordButton->setBounds (PanelParts::boundsInUnits (u, 10.0f, 15.0f, 10.0f, 10.0f));
    mailButton->setBounds (PanelParts::boundsInUnits (u, 10.0f, 35.0f, 10.0f, 10.0f));
}

void panel_support::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    // A name that matches none of the three does nothing.
    if (name == "X")
        PanelParts::close (*this);
    else if (name == "DISCORD")
        openLink (Links::community);
    else if (name == "MAIL")
        openLink (composeSupportMail (Links::supportEmail, productName, productVersion, describeThisSystem()));
}
