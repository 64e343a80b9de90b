#include "installer/BundleDetection.h"

#include "installer/MainComponent.h"

juce::File bundleFileFor (const juce::File& formatFolder, const juce::String& productName, int format)
{
    if (formatFolder == juce::File())
        return {};

    return formatFolder.getChildFile (productName + format_extensions[format]);
}

bool isBundleInstalled (const juce::File& formatFolder, const juce::String& productName, int format)
{
    return bundleFileFor (formatFolder, productName, format).exists();
}

BundleState detectBundle (const juce::File& formatFolder, const juce::String& productName,
                          const juce::String&, int format)
{
    BundleState state;
    state.bundleFile = bundleFileFor (formatFolder, productName, format);
    state.isInstalled = state.bundleFile.exists();
    return state;
}
