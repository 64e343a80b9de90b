/*
 * Reads the central directory of a zip archive held in memory into entry descriptions, and refuses
 * anything outside the subset it supports. findEndOfDirectory scans backwards for the end record.
 * readZipDirectory then walks the directory records that record points at, and for each one also
 * reads the entry's local header to check that the two agree and that the entry's data ends before
 * the directory starts. Any failed check rejects the whole archive rather than skipping the entry.
 */
#include "installer/ZipReader.h"

#include <cstring>
#include <sys/stat.h>

namespace
{
constexpr std::uint32_t endOfDirectorySignature = 0x06054b50;
constexpr std::uint32_t directoryEntrySignature = 0x02014b50;
constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::size_t endOfDirectorySize = 22;
constexpr std::size_t directoryEntrySize = 46;
constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t longestComment = 0xffff;
constexpr unsigned unixHost = 3;
constexpr std::uint16_t encryptedFlags = 0x0001 | 0x0040;

// Little-endian, as every zip field is; the pointer must have two (read16) or four (read32)
// readable bytes.
std::uint16_t read16 (const unsigned char* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }

std::uint32_t read32 (const unsigned char* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
           ((std::uint32_t) p[3] << 24);
}

// The end record is the last one in the archive that carries its signature and whose
// comment reaches exactly to the end.
std::optional<std::size_t> findEndOfDirectory (const unsigned char* data, std::size_t size)
{
    if (size < endOfDirectorySize)
        return std::nullopt;

    // Candidates run from the last place a 22-byte record fits, back by at most the longest
    // comment; for a 30-byte archive pos goes from 8 down to 0.
    const auto last = size - endOfDirectorySize;
    const auto first = last > longestComment ? last - longestComment : 0;

    // Counts down from last to first inclusive; decrementing inside the condition keeps the
    // unsigned pos from wrapping when first is 0. The field at offset 20 is the comment length, so
    // a 22-byte archive matches only with an empty comment.
    for (auto pos = last + 1; pos-- > first;)
        if (read32 (data + pos) == endOfDirectorySignature &&
            pos + endOfDirectorySize + read16 (data + pos + 20) == size)
            return pos;

    return std::nullopt;
}
} // namespace

std::optional<std::vector<ZipEntryInfo>> readZipDirectory (const unsigned char* data, std::size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const auto end = findEndOfDirectory (data, size);

    if (!end.has_value())
        return std::nullopt;

    const auto* record = data + *end;
    const auto count = read16 (record + 10);
    const std::size_t directorySize = read32 (record + 12);
    const std::size_t directoryOffset = read32 (record + 16);

    // One disk only, and no 64-bit extension (whose markers are all-ones fields).
    if (read16 (record + 4) != 0 || read16 (record + 6) != 0 || read16 (record + 8) != count || count == 0xffff ||
        directoryOffset == 0xffffffff || directoryOffset + directorySize > *end)
        return std::nullopt;

    // From here on every range check compares against directoryOffset or directoryEnd, both
    // already known to lie before the end record, rather than against size.
    std::vector<ZipEntryInfo> entries;
    entries.reserve (count);
    // Records lie back to back, each advanced over by its full recordLength.
    auto pos = directoryOffset;
    const auto directoryEnd = directoryOffset + directorySize;

    for (unsigned i = 0; i < count; ++i)
    {
        // Checked before any fixed field is read, so the 46 bytes read below are inside the
        // directory.
        if (pos + directoryEntrySize > directoryEnd || read32 (data + pos) != directoryEntrySignature)
            return std::nullopt;

        const auto* e = data + pos;
        const auto madeBy = read16 (e + 4);
        const auto flags = read16 (e + 8);
        const std::size_t nameLength = read16 (e + 28);
        // The fixed part plus the name, extra field and comment lengths; a 10-byte name with no
        // extra field or comment gives 56.
        const std::size_t recordLength = directoryEntrySize + nameLength + read16 (e + 30) + read16 (e + 32);
        const auto external = read32 (e + 38);
        const std::size_t localOffset = read32 (e + 42);

        // A non-empty name is required, which keeps name.back() below valid.
        if (pos + recordLength > directoryEnd || (flags & encryptedFlags) != 0 || nameLength == 0)
            return std::nullopt;

        ZipEntryInfo entry;
        entry.name.assign (reinterpret_cast<const char*> (e + directoryEntrySize), nameLength);
        entry.method = read16 (e + 10);
        entry.dosTime = read16 (e + 12);
        entry.dosDate = read16 (e + 14);
        entry.crc = read32 (e + 16);
        entry.compressedSize = read32 (e + 20);
        entry.uncompressedSize = read32 (e + 24);

        if (entry.method != 0 && entry.method != 8)
            return std::nullopt;

        // Type and permission bits come from the high half of the external attributes only when
        // the made-by host is Unix; otherwise mode is 0 and no link or folder type is read from
        // them.
        const auto unixMode = (madeBy >> 8) == unixHost ? external >> 16 : 0u;
        entry.mode = unixMode & 0777;
        entry.isSymbolicLink = (unixMode & S_IFMT) == S_IFLNK;
        // Any one sign is enough: a trailing slash, a Unix folder type, or bit 0x10 of the
        // external attributes.
        entry.isFolder = entry.name.back() == '/' || (unixMode & S_IFMT) == S_IFDIR || (external & 0x10) != 0;

        if (entry.isFolder && entry.uncompressedSize != 0)
            return std::nullopt;

        // The local header must agree with the directory about the entry it starts.
        if (localOffset + localHeaderSize > directoryOffset)
            return std::nullopt;

        // The earlier check keeps the 30 fixed bytes read here before the directory. The later
        // check on dataOffset plus compressedSize also covers the name bytes compared by memcmp,
        // which runs only after that check passes.
        const auto* local = data + localOffset;
        const std::size_t localNameLength = read16 (local + 26);
        // Data starts after the local header's own name and extra field, whose length may differ
        // from the directory's.
        entry.dataOffset = localOffset + localHeaderSize + localNameLength + read16 (local + 28);

        if (read32 (local) != localHeaderSignature || read16 (local + 8) != entry.method ||
            localNameLength != nameLength || entry.dataOffset + entry.compressedSize > directoryOffset ||
            std::memcmp (local + localHeaderSize, entry.name.data(), nameLength) != 0)
            return std::nullopt;

        // A stored entry is copied as is, so its two sizes must match.
        if (entry.method == 0 && entry.compressedSize != entry.uncompressedSize)
            return std::nullopt;

        entries.push_back (std::move (entry));
        pos += recordLength;
    }

    return entries;
}
