/*
 * Builds a format's bundle path from its folder, the product name and the format's extension, then
 * asks the file system whether it exists. For VST3 only, it also reads the installed version to
 * compare with the carried one.
 */
#include "installer/BundleDetection.h"

#include "installer/MainComponent.h"
#include "installer/ModuleInfo.h"

namespace
{
// Format index of VST3, the only format whose installed version is read.
constexpr int vst3Format = 0;
} // namespace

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
                          const juce::String& productVersion, int format)
{
    BundleState state;
    state.bundleFile = bundleFileFor (formatFolder, productName, format);
    state.isInstalled = state.bundleFile.exists();

    // Other formats keep installedVersion empty, so needsUpdate stays false for them whatever is
    // installed.
    if (state.isInstalled && format == vst3Format)
        state.installedVersion = readModuleInfoVersion (state.bundleFile);

    // Natural order compares digit runs as numbers: 1.9.0 < 1.10.0, and 1.0 < 1.0.0.
    state.needsUpdate =
        state.installedVersion.isNotEmpty() && state.installedVersion.compareNatural (productVersion, false) < 0;
    return state;
}
