#pragma once

#include "installer/ZipReader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// One format's zip archive as it lies in memory.
struct Archive
{
    const char* data = nullptr;
    std::size_t size = 0;
    // True for the archives embedded in the program: their pages are read-only data of
    // the executable, so once read they can be handed back to the system, which maps
    // them in again from the file should they be needed again. Never set for an archive
    // in ordinary memory, which handing back would wipe.
    bool embedded = false;
};

struct UnpackResult
{
    // The bundle's own permissions, which the caller applies once the bundle is in its
    // place (a folder is kept writable until then, as moving it needs that); nothing
    // when anything failed.
    std::optional<mode_t> bundleMode;
    // The system's reason when a file-system call failed (ENOSPC, say), else 0.
    int error = 0;
};

// Unpacks every entry of the archive into the open folder `into`, checking each against
// the size and CRC-32 the archive records, and gives each the permissions it records
// (files 0644 and folders 0755 when it records none). Every entry must lie inside
// bundleName ("Lumbra.vst3/..."): an entry anywhere else, a symbolic link, a name that
// climbs out with "..", or an entry given twice makes the archive unusable.
//
// On success every file and folder of the bundle, and `into` itself, is on the disk, so
// that the bundle survives a power cut once it is renamed into its place. The writing
// back starts while the entries are still being unpacked.
UnpackResult unpackBundle (const Archive& archive, const std::vector<ZipEntryInfo>& entries, int into,
                           const std::string& bundleName);
