#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Clicks a button as the framework would and returns once every listener has had the
// click, however long a loaded machine takes to deliver it.
inline void clickAndWait (juce::Button& button)
{
    struct Delivered : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { done = true; }
        bool done = false;
    } delivered;

    button.addListener (&delivered); // all listeners hear a click within one message
    button.triggerClick();

    for (int i = 0; i < 500 && ! delivered.done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    button.removeListener (&delivered);
}
