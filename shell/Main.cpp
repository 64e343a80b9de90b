#include <juce_gui_basics/juce_gui_basics.h>

#include "installer/MainComponent.h"
#include "shell/MainWindowSetup.h"
#include "shell/ProjectInfo.h"

#include <iostream>

class ov_installerApplication : public juce::JUCEApplication
{
public:
    ov_installerApplication() = default;

    const juce::String getApplicationName() override { return ProjectInfo::projectName; }
    const juce::String getApplicationVersion() override { return ProjectInfo::versionString; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Without an X display the framework has no primary display to place the window
        // on and would crash building it; end in order instead.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << getApplicationName() << ": no X display could be opened (is DISPLAY set?)" << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }

        mainWindow = std::make_unique<MainWindow> (getApplicationName());
    }

    // The window leaves the screen at once, even while the old bundles that an install
    // replaced are still being deleted; the process ends once they are gone, so that it
    // leaves nothing of theirs behind.
    void shutdown() override
    {
        auto deletion = mainWindow != nullptr ? mainWindow->getContent().takeUnfinishedDeletion() : std::future<void>();
        mainWindow = nullptr;

        if (deletion.valid())
            deletion.wait();
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override { quit(); }

    class MainWindow : public MainDocumentWindow<MainComponent>
    {
    public:
        using MainDocumentWindow::MainDocumentWindow;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new ov_installerApplication(); }

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
