#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The settings file is about a kilobyte; a thousand times that is something else in
// its place, and an oversized file must not be loaded at all.
constexpr size_t smallTextFileLimit = 1024 * 1024;

// The whole file as text, decoded as juce::File::loadFileAsString decodes it, or
// nothing when it cannot be opened, is not a regular file (a FIFO, a device, a socket,
// a folder; a symbolic link counts by its target) or holds more than `limit` bytes.
// Never waits on another process: such entries are refused without a blocking open or
// read.
std::optional<juce::String> readSmallTextFile (const juce::File& file, size_t limit = smallTextFileLimit);
