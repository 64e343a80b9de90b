#pragma once

#include <juce_core/juce_core.h>

// What the support e-mail says about the machine it was written on. Any field may be
// empty: the system does not always know.
struct SystemDescription
{
    juce::String operatingSystem;
    juce::String device;
    juce::String cpu;
};

// The running system, as the framework reports it.
SystemDescription describeThisSystem();

// The support request as a mailto: link: subject "<product> help" and a body that names
// the product, the system, the device and the CPU. Subject and body are percent-encoded
// (only letters, digits, "-", ".", "_", "~" and parentheses stay as they are).
juce::String composeSupportMail (const juce::String& address, const juce::String& productName,
                                 const juce::String& productVersion, const SystemDescription& system);

// Hands a link to the desktop's handler (xdg-open) as its one argument, with no shell in
// between, and returns without waiting. False only when no process could be started.
bool openLink (const juce::String& link);
