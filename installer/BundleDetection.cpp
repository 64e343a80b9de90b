#include "installer/BundleDetection.h"

#include "installer/MainComponent.h"
#include "installer/SmallTextFile.h"

namespace
{
constexpr int vst3Format = 0;

// The framework's JSON reader recurses once per nested array or object; module
// information nests a few levels, so anything far deeper is not parsed at all rather
// than allowed to overflow the stack during a paint.
constexpr int maxJsonNesting = 256;

struct JsonScan
{
    bool nestedTooDeeply = false;
    juce::String numbersAsText; // only when asked for
};

// Walks JSON text as the framework's reader splits it: strings in either quote (the
// reader accepts both) with backslash escapes, and everything outside them, where
// brackets nest. On request it also gives the text with every number outside strings put in
// double quotes exactly as written, so that the reader keeps the number as text: it
// reads integers into 64 bits without an overflow check, and it drops the way a
// number is written ("1.50" becomes 1.5).
JsonScan scanJson (const juce::String& json, bool quoteNumbers)
{
    JsonScan scan;
    int depth = 0;
    juce::juce_wchar quote = 0;
    auto copiedUpTo = json.getCharPointer();

    for (auto p = json.getCharPointer(); !p.isEmpty();)
    {
        const auto start = p;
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
            {
                scan.nestedTooDeeply = true;
                return scan;
            }
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
        else if (quoteNumbers && (c == '-' || juce::CharacterFunctions::isDigit (c)))
        {
            // The reader allows blanks after a minus; a number ends where a blank, a
            // comma or a closing bracket follows.
            if (c == '-')
                p = p.findEndOfWhitespace();

            while (!p.isEmpty() && !p.isWhitespace() && *p != ',' && *p != '}' && *p != ']')
                ++p;

            scan.numbersAsText.appendCharPointer (copiedUpTo, start);
            scan.numbersAsText << '"' << juce::String (start, p) << '"';
            copiedUpTo = p;
        }
    }

    if (quoteNumbers)
        scan.numbersAsText.appendCharPointer (copiedUpTo);

    return scan;
}

juce::var topLevelVersion (const juce::String& json)
{
    const auto parsed = juce::JSON::parse (json);
    const auto* object = parsed.getDynamicObject();
    return object != nullptr ? object->getProperty ("Version") : juce::var();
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

    if (!text.has_value() || scanJson (*text, false).nestedTooDeeply)
        return {};

    const auto version = topLevelVersion (*text);

    // A number is shown as it is written. The same document with its numbers quoted has
    // the same members, so the same "Version" (the last, as for the reader); anything
    // but text there declares no version.
    if (version.isInt() || version.isInt64() || version.isDouble())
    {
        const auto asWritten = topLevelVersion (scanJson (*text, true).numbersAsText);
        return asWritten.isString() ? asWritten.toString() : juce::String();
    }

    // An object or array has no text form of its own (the framework would give its
    // memory address or "[Array]"): such a "Version" declares no version.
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
