#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// The status line's one-line help for one of the screen's buttons, by the button's
// name. A format card offers the update when its bundle is present; isInstalled is
// asked, afresh, only for the three format cards. A button without help ("SELECT_ALL"
// or any unknown name) gives nothing: the status line keeps what it shows.
std::optional<juce::String> hoverHelpFor (const juce::String& buttonName, const juce::String& productVersion,
                                          const std::function<bool (int format)>& isInstalled);
