// The installer's fonts in a fresh process, as at start-up: makes the look and feel before
// any other typeface and installs it as the default, then prints how many system
// typefaces the framework has listed, the font path variable as the process sees it
// afterwards, and for each kind of font the program draws whether it resolves to the
// embedded regular face and whether text drawn with it shows.
#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/LookAndFeel.h"

#include <cstdlib>
#include <iostream>

namespace
{
bool drawsVisibleText (const juce::Font& font)
{
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font.withHeight (30.0f));
        g.drawText ("STASHKEEP", image.getBounds(), juce::Justification::centred, false);
    }

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    std::cout << "listed " << juce::Font::findAllTypefaceNames().size() << "\n";

    const auto* path = std::getenv ("JUCE_FONT_PATH");
    std::cout << "path " << (path != nullptr ? path : "<unset>") << "\n";

    juce::TextEditor editor;
    const std::pair<const char*, juce::Font> fonts[] = {
        {"default", juce::Font()},
        {"bold-italic-serif",
         juce::Font (juce::Font::getDefaultSerifFontName(), 20.0f, juce::Font::bold | juce::Font::italic)},
        {"monospaced", juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain)},
        {"unknown-family", juce::Font ("No Such Family", 12.0f, juce::Font::plain)},
        // The font the framework turns to for a character that a face lacks.
        {"fallback", juce::Font (juce::Font::getFallbackFontName(), juce::Font::getFallbackFontStyle(), 12.0f)},
        {"popup-menu", lookAndFeel.getPopupMenuFont()},
        {"text-editor", editor.getFont()},
    };

    for (const auto& [name, font] : fonts)
        std::cout << name << (font.getTypefacePtr() == lookAndFeel.getFont (0) ? " embedded" : " other")
                  << (drawsVisibleText (font) ? " drawn" : " blank") << "\n";

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}
