#include "installer/SmallTextFile.h"

std::optional<juce::String> readSmallTextFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (!in.openedOk())
        return std::nullopt;

    juce::MemoryOutputStream data;
    data.writeFromInputStream (in, (juce::int64) smallTextFileLimit + 1);

    if (data.getDataSize() > smallTextFileLimit)
        return std::nullopt;

    return data.toString();
}
