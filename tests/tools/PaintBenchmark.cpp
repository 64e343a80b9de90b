// Benchmark, not a test: paints the 600 by 600 installer screen into an image many times
// and prints the time per paint. A scratch home folder holds all three bundles, with a
// VST3 module information file, so every paint does the full disk work it does for a user.
//
// usage: ov_bench_paint [paints]

#include "installer/MainComponent.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

int main (int argc, char** argv)
{
    const int paints = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 2000;

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ov_bench_home", "", false);
    const auto moduleInfo = home.getChildFile (".vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json");
    moduleInfo.getParentDirectory().createDirectory();
    moduleInfo.replaceWithText ("{\n  \"Name\": \"Lumbra\",\n  \"Version\": \"0.9.0\",\n"
                                "  \"Classes\": [ { \"Version\": \"0.9.0\", }, ],\n}\n");
    home.getChildFile (".clap").createDirectory();
    home.getChildFile (".clap/Lumbra.clap").create();
    home.getChildFile (".lv2/Lumbra.lv2").createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    double perPaint = 0.0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        MainComponent screen;
        juce::Image image (juce::Image::ARGB, screen.getWidth(), screen.getHeight(), true);

        auto paintOnce = [&] {
            juce::Graphics g (image);
            screen.paintEntireComponent (g, false);
        };

        for (int i = 0; i < 20; ++i) // warm the glyph cache first
            paintOnce();

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < paints; ++i)
            paintOnce();
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        perPaint = elapsed.count() / paints;
    }

    home.deleteRecursively();
    std::cout << paints << " paints of the 600x600 screen: " << juce::String (perPaint, 1) << " us per paint\n";
    return 0;
}
