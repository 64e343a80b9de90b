// Benchmark reference, not part of the installer: the least a JUCE program can show, a
// 600 by 600 window with the native title bar whose content only fills itself with one
// colour. tools/bench-startup.sh starts it alternately with ov_installer to compare
// start-up times. The window is built by the installer's own code, so the two differ
// only in their content.

#include <juce_gui_basics/juce_gui_basics.h>

#include "shell/MainWindowSetup.h"

namespace
{
class FilledComponent : public juce::Component
{
public:
    FilledComponent() { setSize (600, 600); }

    // The colour the start-up probe waits for.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2050a0)); }
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "ov_bench_bare_window"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { mainWindow = std::make_unique<MainWindow> (getApplicationName()); }
    void shutdown() override { mainWindow = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    using MainWindow = MainDocumentWindow<FilledComponent>;

    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
