// Benchmark (not a test): installs all three formats into a scratch folder (empty, or
// holding the bundles of an earlier install, which it replaces) through the same
// function as the INSTALL click and prints, on one line, the resident memory before and
// the peak resident memory (both in KB) and the seconds the install took.
//
// usage: ov_bench_install <scratch-folder>
#include "installer/Install.h"

#include <chrono>
#include <iostream>

namespace
{
long statusKb (const char* field)
{
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());

    for (const auto& line : lines)
        if (line.startsWith (field))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ov_bench_install <scratch-folder>\n";
        return 2;
    }

    const juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const std::array<juce::File, 3> folders { target.getChildFile (".vst3"), target.getChildFile (".clap"),
                                              target.getChildFile (".lv2") };
    const auto archives = embeddedArchives();
    const auto idle = statusKb ("VmRSS");
    std::array<bool, 3> selected { true, true, true };

    // Timed as the window shows it: up to the outcome, while the old bundles that left
    // their places wait to be deleted, which the screen does in the background.
    const auto start = std::chrono::steady_clock::now();
    auto outcome = installFormats (selected, folders, "Lumbra", false, archives);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    outcome.replaced.clear();

    if (! outcome.failedFormats.isEmpty())
    {
        std::cerr << "install failed\n";
        return 1;
    }

    std::cout << idle << " " << statusKb ("VmHWM") << " " << elapsed.count() << "\n";
    return 0;
}
