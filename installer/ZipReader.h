#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The entries of a zip archive that lies whole in memory, read from its central
// directory. Only what a bundle archive needs is understood: stored and deflated
// entries, without encryption or the 64-bit extensions. Each entry's local header is
// checked against the directory, and every entry's data must lie inside the archive.
struct ZipEntryInfo
{
    std::string name; // the path inside the archive; a folder's ends with '/'
    bool isFolder = false;
    bool isSymbolicLink = false;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::size_t dataOffset = 0;             // where the entry's (compressed) bytes start
    std::uint32_t mode = 0;                 // permission bits the archive records; 0 when none
    std::uint16_t dosTime = 0, dosDate = 0; // last modified, in local time
};

// Nothing when the data is not a zip archive of that kind or is damaged.
std::optional<std::vector<ZipEntryInfo>> readZipDirectory (const unsigned char* data, std::size_t size);
