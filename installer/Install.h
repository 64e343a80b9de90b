#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

// The file work behind the INSTALL tile, without any component, so that the screen, the
// tests and the install benchmark all run exactly the same code.

// One format's zip archive as it lies in memory.
struct Archive
{
    const char* data = nullptr;
    size_t size = 0;
    // True for the archives embedded in the program: once copied, their pages can be
    // handed back to the system, so that only one copy stays resident at a time.
    bool embedded = false;
};

// Indexed like the formats: VST3, CLAP, LV2.
using ArchiveTable = std::array<Archive, 3>;

ArchiveTable embeddedArchives();

// Replaces whatever is at bundleFile (a bundle, a stray file or a symbolic link, whose
// target stays untouched) with the bundle that the archive holds. The archive is
// unpacked into a hidden staging folder next to the bundle and only a complete bundle,
// with the permissions that the archive records, is swapped into place. Returns false,
// leaving the old bundle exactly as it was, when anything goes wrong; an empty
// bundleFile (a format without a folder) is refused without touching the disk.
bool installBundle (const juce::File& bundleFile, const Archive& archive);

// Deletes whatever is at bundleFile, without following a symbolic link. True when
// nothing is left there (also when nothing was there); an empty bundleFile is refused.
bool removeBundle (const juce::File& bundleFile);

// Installs (or, with uninstall set, removes) every selected format in the order VST3,
// CLAP, LV2, clearing each one's selection as it goes. Returns the indices of the
// formats that did not end up fully installed or removed.
juce::Array<int> installFormats (std::array<bool, 3>& selected, const std::array<juce::File, 3>& formatFolders,
                                 const juce::String& productName, bool uninstall, const ArchiveTable& archives);

// The status line after an install or uninstall in which some formats failed.
juce::String installFailureLine (const juce::Array<int>& failedFormats, bool uninstall);
