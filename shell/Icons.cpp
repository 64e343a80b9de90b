#include "shell/Icons.h"

#include "shell/Palette.h"

std::unique_ptr<juce::Drawable> loadIcon (const char* data, int size)
{
    auto icon = juce::Drawable::createFromImageData (data, (size_t) size);
    jassert (icon != nullptr);

    if (icon == nullptr)
        icon = std::make_unique<juce::DrawableComposite>();

    return icon;
}

std::unique_ptr<juce::Drawable> loadRecolouredIcon (const char* data, int size)
{
    auto icon = loadIcon (data, size);
    icon->replaceColour (juce::Colours::black, colorDark2);
    return icon;
}

void drawIcon (juce::Graphics& g, const juce::Drawable& icon, juce::Rectangle<float> area,
               juce::RectanglePlacement placement)
{
    // A pixel's margin: at the very edge of the clip the renderer clamps the outline, which
    // would shave the last column of an icon that reaches the edge of its area.
    const juce::Graphics::ScopedSaveState unclipped (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    icon.drawWithin (g, area, placement, 1.0f);
}
