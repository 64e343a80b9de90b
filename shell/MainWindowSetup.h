#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Makes a document window the program's main window and shows it: the desktop's native
// title bar, the given content owned and setting the window's size, resizable with an
// aspect ratio of 1 on its constrainer (which the native title bar leaves without
// effect), centred on the primary display.
inline void showAsMainWindow (juce::DocumentWindow& window, juce::Component* content)
{
    window.setUsingNativeTitleBar (true);
    window.setContentOwned (content, true);
    window.setResizable (true, true);
    window.getConstrainer()->setFixedAspectRatio (1.0);
    window.centreWithSize (window.getWidth(), window.getHeight());
    // The native window is made only now, already at its centred place: a window made
    // first and moved there afterwards loses its position hint as soon as the framework
    // hears back from the window manager, and a busy window manager then maps it
    // wherever its own placement puts it.
    window.addToDesktop();
    window.setVisible (true);
}

// A document window made the program's main window around a new Content, built with the
// framework's stock background colour and all title-bar buttons; a close request asks
// the application to quit.
template <typename Content> class MainDocumentWindow : public juce::DocumentWindow
{
public:
    explicit MainDocumentWindow (juce::String name)
        : DocumentWindow (name,
                          juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (
                              juce::ResizableWindow::backgroundColourId),
                          DocumentWindow::allButtons, false)
    {
        auto owned = std::make_unique<Content>();
        content = owned.get();
        showAsMainWindow (*this, owned.release());
    }

    Content& getContent() const { return *content; }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    Content* content = nullptr; // owned as the window's content component
};
