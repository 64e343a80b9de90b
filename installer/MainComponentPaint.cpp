#include "installer/MainComponent.h"

#include "installer/BundleDetection.h"
#include "shell/HitArea.h"
#include "shell/Icons.h"
#include "shell/Palette.h"
#include "shell/ProjectInfo.h"

// Everything is drawn from the scale unit u (1 % of the width); only the corner dots and
// the header's text box use the pixel width and height. Rectangles go to the drawing
// calls unrounded; single-line text origins are truncated to whole pixels.

namespace
{
// Single-line text origins take whole pixels, cut toward zero rather than rounded.
int truncated (float pixels)
{
    return (int) pixels;
}

// An EXTRAS tile or the INSTALL tile: the fill follows its button, the icon sits inset
// in it and the label hangs below, its bottom 3.5 units under the tile's bottom.
void paintTile (juce::Graphics& g, const juce::Button& button, juce::Drawable& icon, float iconInset,
                const juce::String& label, float u)
{
    g.setColour (tileColour (button));
    const auto tile = button.getBounds().toFloat();
    g.fillRoundedRectangle (tile, u);
    drawIcon (g, icon, tile.reduced (iconInset));
    g.setColour (colorLight2);
    g.drawText (label, tile.translated (0.0f, 3.5f * u), juce::Justification::centredBottom, true);
}

juce::Colour cardFill (const BundleState& state, bool pointerOver)
{
    if (! state.isInstalled)
        return colorLight2.withAlpha (pointerOver ? 0.5f : 0.35f);

    return (state.needsUpdate ? colorHighlight4 : colorHighlight2).withAlpha (pointerOver ? 1.0f : 0.9f);
}

// Of a version as long as a module information file allows, hundreds of kilobytes, the
// card shows what fits in its text box, then an ellipsis: fewer than 150 even of the
// narrowest characters. The framework lays out every character of a text before it cuts
// it, which for such a text takes about as long as all the rest of the first paint.
constexpr int maxShownVersionLength = 256;

juce::String cardStatus (const BundleState& state)
{
    if (! state.isInstalled)
        return "NOT INSTALLED";

    const auto version = state.installedVersion.isEmpty()
                             ? juce::String()
                             : "v" + state.installedVersion.substring (0, maxShownVersionLength) + " ";
    return version + (state.needsUpdate ? "NEEDS UPDATE" : "INSTALLED");
}

// A format card: fill from the installed state, the selection outline, title and status
// beside the icon in the card's left ten units. The text box runs on past the card's
// right edge; the texts are short enough never to get there.
void paintFormatCard (juce::Graphics& g, const juce::Button& button, const BundleState& state, bool selected,
                      const juce::String& title, juce::Drawable& icon, float u)
{
    const auto card = button.getBounds().toFloat();
    g.setColour (cardFill (state, button.isMouseOver (false)));
    g.fillRoundedRectangle (card, u);

    if (selected)
    {
        g.setColour (colorHighlight3);
        g.drawRoundedRectangle (card, u, 0.5f * u);
    }

    g.setColour (colorDark1);
    g.setFont (2.975f * u);
    const auto textBox = card.reduced (1.5f * u).translated (10.0f * u, 0.0f);
    g.drawText (title, textBox, juce::Justification::topLeft, true);

    g.setFont (2.55f * u);
    g.drawText (cardStatus (state), textBox, juce::Justification::bottomLeft, true);

    drawIcon (g, icon, card.withWidth (10.0f * u).reduced (u));
}

// Once INSTALL has run: the install icon, recoloured for this paint only, above the
// headline. A run in which some selected format could not be fully installed or removed
// says so instead of claiming success.
void paintResultView (juce::Graphics& g, juce::Drawable& installIcon, const juce::Font& font, bool failed,
                      float u)
{
    const juce::Rectangle<float> area (4.0f * u, 28.0f * u, 92.0f * u, 38.0f * u);
    const auto accent = failed ? colorHighlight4 : colorHighlight1;

    installIcon.replaceColour (colorDark2, accent);
    drawIcon (g, installIcon, area.reduced (12.0f * u));
    installIcon.replaceColour (accent, colorDark2);

    g.setFont (font);
    g.setFont (8.0f * u);
    g.setColour (failed ? colorHighlight4 : colorLight1);
    g.drawText (failed ? "FAILED!" : "SUCCESS!", area, juce::Justification::centredBottom, true);
}
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const float u = scale;
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (colorDark1);

    g.setColour (colorHighlight2);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 100.0f * u, u));

    // Three dots that follow the bottom-right corner: in the corner, above it, left of it.
    g.setColour (colorLight2.withAlpha (0.5f));
    const auto cornerDot = juce::Rectangle<float> (u, u).withCentre ({ width - 1.5f * u, height - 1.5f * u });
    g.fillEllipse (cornerDot);
    g.fillEllipse (cornerDot.translated (0.0f, -2.0f * u));
    g.fillEllipse (cornerDot.translated (-2.0f * u, 0.0f));

    const juce::Font screenFont (lookAndFeel.getFont (0));
    g.setFont (screenFont);

    // Header: title and version line share one box, at its top and bottom.
    g.setColour (colorLight2);
    g.setFont (9.0f * u);
    const juce::Rectangle<float> titleBox (4.0f * u, 8.0f * u, width, 12.0f * u);
    g.drawText (productName.toUpperCase() + " DEMO", titleBox, juce::Justification::topLeft, true);

    g.setFont (4.0f * u);
    g.setColour (colorLight2.withAlpha (0.5f));
    g.drawText ("Version " + productVersion + platformSuffix, titleBox, juce::Justification::bottomLeft, true);

    // The logo's artwork is black; it shows light on the dark ground for this paint only.
    logo->replaceColour (juce::Colours::black, colorLight1);
    drawIcon (g, *logo, {4.0f * u, 2.5f * u, 26.7f * u, 3.7f * u},
              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
    logo->replaceColour (colorLight1, juce::Colours::black);

    g.setColour (colorLight2.withAlpha (0.5f));
    g.setFont (3.0f * u);
    g.drawSingleLineText ("STASHKEEP", truncated (75.0f * u), truncated (4.0f * u), juce::Justification::left);
    g.setFont (2.0f * u);
    g.drawSingleLineText (juce::String ("v") + ProjectInfo::versionString, truncated (75.0f * u),
                          truncated (6.0f * u), juce::Justification::left);

    g.setColour (colorLight2);
    g.setFont (4.0f * u);
    g.drawSingleLineText ("FORMATS", truncated (4.0f * u), truncated (26.0f * u), juce::Justification::left);
    g.fillRect (juce::Rectangle<float> (4.0f * u, 27.5f * u, 92.0f * u, 0.25f * u));
    g.drawSingleLineText ("EXTRAS", truncated (4.0f * u), truncated (70.0f * u), juce::Justification::left);
    g.fillRect (juce::Rectangle<float> (4.0f * u, 71.5f * u, 92.0f * u, 0.25f * u));

    g.setFont (2.25f * u);

    for (size_t i = 0; i < extraButtons.size(); ++i)
    {
        auto& icon = i == 4 ? *changelogIcon : *extraIcons[i];
        paintTile (g, *extraButtons[i], icon, 2.0f * u, extra_names[(int) i], u);
    }

    // Still drawn after INSTALL has hidden its button: it then rests in its idle colour.
    paintTile (g, *installButton, *extraIcons[4], 1.5f * u, uninstallMode ? "UNINSTALL" : "INSTALL", u);

    if (installDone)
    {
        paintResultView (g, *extraIcons[4], screenFont, installFailed, u);
        return;
    }

    g.setFont (2.7f * u);
    const auto selectAll = selectAllButton->getBounds().toFloat();
    const bool selectAllDown = selectAllButton->isMouseButtonDown (false);
    g.setColour (selectAllDown ? colorHighlight1 : colorLight2.withAlpha (0.1f));
    g.fillRoundedRectangle (selectAll, u);
    g.setColour (selectAllDown ? colorDark2 : colorLight2);
    g.drawText ("SELECT ALL", selectAll, juce::Justification::centred, true);

    // The installed state is read from disk at every paint, once per card.
    for (size_t j = 0; j < formatButtons.size(); ++j)
    {
        const auto state = detectBundle (formatFolders[j], productName, productVersion, (int) j);
        paintFormatCard (g, *formatButtons[j], state, formatSelected[j], format_names[(int) j], *formatIcons[j], u);
    }
}
