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
