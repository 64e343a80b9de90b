#pragma once

#include <juce_core/juce_core.h>

#include "installer/Unpack.h"
#include "installer/WorkFolder.h"

#include <array>
#include <cstddef>
#include <vector>

// The file work behind the INSTALL tile, without any component, so that the screen, the
// tests and the install benchmark all run exactly the same code.
//
// At every moment the bundle's place holds either the complete old bundle or the
// complete new one, whatever another instance does at the same time and wherever the
// process is killed: a new bundle is put together and checked in a hidden work folder
// beside its place and exchanged with the old one in a single rename, and an old bundle
// is moved into such a folder with a single rename before it is deleted there. Where the
// file system cannot exchange, the old bundle waits whole in the work folder while its
// place is empty, and goes back there should the process die. A new bundle is on the
// disk before it takes its place, and that step is on the disk before success is
// reported and the old copy deleted, so a power cut cannot leave a bundle of empty files;
// a format folder that the install makes is on the disk in its parent before anything
// goes into it.

// Indexed like the formats: VST3, CLAP, LV2.
using ArchiveTable = std::array<Archive, 3>;

ArchiveTable embeddedArchives();

// Replaces whatever is at bundleFile (a bundle, a stray file or a symbolic link, whose
// target stays untouched) with the bundle that the archive holds, each entry checked
// against the CRC-32 the archive records and given the permissions it records. Returns
// false, leaving the old bundle exactly as it was, when anything goes wrong; an empty
// bundleFile (a format without a folder) is refused without touching the disk.
bool installBundle (const juce::File& bundleFile, const Archive& archive);

// Removes whatever is at bundleFile, without following a symbolic link. True when it
// was taken away (also when nothing was there); false, with nothing deleted, when it
// cannot be moved out of its place. An empty bundleFile is refused.
bool removeBundle (const juce::File& bundleFile);

// Puts back every bundle that an install or uninstall killed part way left set aside
// with its place empty, so that the screen shows the state of the old bundle. Deletes
// nothing: the work folders of killed runs go at the next install or uninstall.
void recoverSetAsideBundles (const std::array<juce::File, 3>& formatFolders, const juce::String& productName);

struct InstallOutcome
{
    // The indices, in order, of the formats that did not end up fully installed or removed.
    juce::Array<int> failedFormats;
    // The old bundles that left their places, each in its work folder, which deletes it
    // when it goes. By then the new state of every place is on the disk; should the
    // process die first, the next install or uninstall of the format removes them.
    std::vector<WorkFolder> replaced;
};

// Installs (or, with uninstall set, removes) every selected format, clearing each one's
// selection. The formats unpack side by side, each taking its place as soon as it is
// complete; one that ran out of disk space beside the others is tried again on its own
// after them, once their old copies are gone.
InstallOutcome installFormats (std::array<bool, 3>& selected, const std::array<juce::File, 3>& formatFolders,
                               const juce::String& productName, bool uninstall, const ArchiveTable& archives);

// The status line after an install or uninstall in which some formats failed.
juce::String installFailureLine (const juce::Array<int>& failedFormats, bool uninstall);
