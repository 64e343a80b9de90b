#pragma once

#include "installer/ZipReader.h"

#include <atomic>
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

// How many bytes of unpacked entries may be held in memory at once, shared by the
// formats that unpack side by side. The fast inflater needs an entry's whole output in
// memory; an entry that does not fit in what is left streams through a small buffer
// with the slower one instead.
class InflateBudget
{
public:
    explicit InflateBudget (std::size_t bytes) : available (bytes) {}

    bool take (std::size_t bytes);
    void giveBack (std::size_t bytes) { available += bytes; }

private:
    std::atomic<std::size_t> available;
};

// Unpacks every entry of the archive into the open folder `into`, checking each against
// the size and CRC-32 the archive records, and gives each the permissions it records
// (files 0644 and folders 0755 when it records none). Every entry must lie inside
// bundleName ("Lumbra.vst3/..."): an entry anywhere else, a symbolic link, a name that
// climbs out with "..", or an entry given twice makes the archive unusable. Returns the
// bundle's own permissions, which the caller applies once the bundle is in its place
// (a folder is kept writable until then, as moving it needs that), or nothing when
// anything failed.
std::optional<mode_t> unpackBundle (const Archive& archive, const std::vector<ZipEntryInfo>& entries, int into,
                                    const std::string& bundleName, InflateBudget& budget);

// The largest unpacked size of any entry of the archive.
std::size_t largestEntry (const std::vector<ZipEntryInfo>& entries);
