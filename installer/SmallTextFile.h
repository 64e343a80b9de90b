#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The settings file and a bundle's module information are about a kilobyte each; a
// thousand times that is something else in their place. The screen reads module
// information at every repaint, so an oversized file must not be loaded at all.
constexpr size_t smallTextFileLimit = 1024 * 1024;

// The whole file as text, decoded as juce::File::loadFileAsString decodes it, or
// nothing when it cannot be opened, is not a regular file (a FIFO, a device, a socket,
// a folder; a symbolic link counts by its target) or holds more than smallTextFileLimit
// bytes. Never waits on another process: such entries are refused without a blocking
// open or read.
std::optional<juce::String> readSmallTextFile (const juce::File& file);
