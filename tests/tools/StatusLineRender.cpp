// Test tool for the end-to-end tests: renders the installer screen's status line, without
// a window, as it looks at a given window size with a given text, so that a screenshot
// of the real window can be compared with it. The program itself has no hook for this.
//
// usage: ov_status_render <width> <height> <output-prefix> <text>...
// Writes <output-prefix><n>.png for the n-th text (from 0) and prints the status line's
// bounds in the window as "x y width height". Run it with HOME pointing at a scratch
// folder: the screen reads its settings from there.

#include "MainComponentTestAccess.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: ov_status_render <width> <height> <output-prefix> <text>...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    MainComponent screen;
    MainComponentTestAccess access (screen);
    screen.setSize (juce::String (argv[1]).getIntValue(), juce::String (argv[2]).getIntValue());

    const auto area = access.statusLabel().getBounds();
    const juce::String prefix (argv[3]);

    for (int i = 4; i < argc; ++i)
    {
        access.setStatus (juce::String::fromUTF8 (argv[i]));
        const auto image = screen.createComponentSnapshot (area, true, 1.0f);
        juce::File output (prefix + juce::String (i - 4) + ".png");
        output.deleteFile();
        juce::FileOutputStream stream (output);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << output.getFullPathName() << "\n";
            return 1;
        }
    }

    std::cout << area.getX() << " " << area.getY() << " " << area.getWidth() << " " << area.getHeight() << "\n";
    return 0;
}
