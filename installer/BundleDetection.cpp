#include "installer/BundleDetection.h"

#include "installer/MainComponent.h"
#include "installer/SmallTextFile.h"

namespace
{
constexpr int vst3Format = 0;

// The framework's JSON reader recurses once per nested array or object; module
// information nests a few levels, so anything far deeper is not parsed at all rather
// than allowed to overflow the stack during a paint. Brackets inside strings (either
// quote, as the reader accepts both) do not count.
constexpr int maxJsonNesting = 256;

bool isNestedTooDeeply (const juce::String& json)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = json.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\' && !p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}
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

juce::String readModuleInfoVersion (const juce::File& vst3Bundle)
{
    const auto info = vst3Bundle.getChildFile ("Contents/Resources/moduleinfo.json");

    if (!info.existsAsFile())
        return {};

    const auto text = readSmallTextFile (info);

    if (!text.has_value() || isNestedTooDeeply (*text))
        return {};

    const auto json = juce::JSON::parse (*text);
    const auto* object = json.getDynamicObject();

    if (object == nullptr)
        return {};

    // An object or array has no text form of its own (the framework would give its
    // memory address or "[Array]"): such a "Version" declares no version.
    const auto& version = object->getProperty ("Version");
    return version.isObject() || version.isArray() ? juce::String() : version.toString();
}

BundleState detectBundle (const juce::File& formatFolder, const juce::String& productName,
                          const juce::String& productVersion, int format)
{
    BundleState state;
    state.bundleFile = bundleFileFor (formatFolder, productName, format);
    state.isInstalled = state.bundleFile.exists();

    if (state.isInstalled && format == vst3Format)
        state.installedVersion = readModuleInfoVersion (state.bundleFile);

    // Natural order compares digit runs as numbers: 1.9.0 < 1.10.0, and 1.0 < 1.0.0.
    state.needsUpdate =
        state.installedVersion.isNotEmpty() && state.installedVersion.compareNatural (productVersion, false) < 0;
    return state;
}
