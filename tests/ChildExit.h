#pragma once

#include <juce_core/juce_core.h>

// A child process's exit status once it has really ended. The framework's getExitCode
// asks without waiting: a child that has closed its output but not yet exited reads as
// status 0 and is never reaped, which would pass a failing child and leave a zombie
// that later tests of the same process trip over. Returns ~0u if it does not end in time.
inline juce::uint32 exitCodeOnceEnded (const juce::ChildProcess& child, int timeoutMs = 60000)
{
    return child.waitForProcessToFinish (timeoutMs) ? child.getExitCode() : ~0u;
}
