#include "installer/Unpack.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Entries up to this size always inflate whole: their buffers hardly count.
constexpr std::size_t smallEntry = 1 << 20;
// The streaming inflater's output buffer, and how far it reads before it hands the
// pages it has read back: small, as it runs beside an entry that is inflated whole.
constexpr std::size_t streamChunk = 256 << 10;
constexpr std::size_t releaseStep = 1 << 20;

using Bytes = std::unique_ptr<unsigned char[]>;

// Hands back the archive's pages below `upTo` that lie wholly inside it, from where the
// previous call stopped.
class ArchivePages
{
public:
    explicit ArchivePages (const Archive& a) : archive (a), releasedUpTo (toAddress (a.data)) {}

    void releaseUpTo (const unsigned char* upTo)
    {
        if (!archive.embedded || archive.data == nullptr)
            return;

        const auto page = (std::uintptr_t)::sysconf (_SC_PAGESIZE);
        const auto archiveStart = toAddress (archive.data);
        const auto begin = (std::max (releasedUpTo, archiveStart) + page - 1) & ~(page - 1);
        const auto end = std::min ((std::uintptr_t) upTo, archiveStart + archive.size) & ~(page - 1);

        if (end > begin)
        {
            ::madvise (reinterpret_cast<void*> (begin), end - begin, MADV_DONTNEED);
            releasedUpTo = end;
        }
    }

    void releaseAll() { releaseUpTo (reinterpret_cast<const unsigned char*> (archive.data) + archive.size); }

private:
    static std::uintptr_t toAddress (const char* p) { return (std::uintptr_t) p; }

    const Archive& archive;
    std::uintptr_t releasedUpTo;
};

bool writeAll (int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (std::size_t) written;
    }

    return true;
}

std::uint32_t crcOf (const unsigned char* data, std::size_t size, std::uint32_t crc = 0)
{
    return (std::uint32_t) libdeflate_crc32 (crc, data, size);
}

// The whole entry inflated at once with the fast inflater. The archive's pages go back
// before the output is written, so the two are not held at the same time for long.
bool inflateWhole (const unsigned char* source, const ZipEntryInfo& entry, int fd, ArchivePages& pages)
{
    const auto size = (std::size_t) entry.uncompressedSize;
    const Bytes output (new unsigned char[std::max<std::size_t> (size, 1)]);
    const std::unique_ptr<libdeflate_decompressor, void (*) (libdeflate_decompressor*)> inflater (
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::size_t produced = 0;

    const bool inflated =
        inflater != nullptr && libdeflate_deflate_decompress (inflater.get(), source, entry.compressedSize,
                                                              output.get(), size, &produced) == LIBDEFLATE_SUCCESS;
    pages.releaseUpTo (source + entry.compressedSize);

    return inflated && produced == size && crcOf (output.get(), size) == entry.crc && writeAll (fd, output.get(), size);
}

// The entry through a small buffer, for entries too large to hold whole just now.
bool inflateStreaming (const unsigned char* source, const ZipEntryInfo& entry, int fd, ArchivePages& pages)
{
    z_stream stream{};

    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return false;

    const Bytes chunk (new unsigned char[streamChunk]);
    stream.next_in = const_cast<Bytef*> (source);
    stream.avail_in = entry.compressedSize;
    std::uint32_t crc = 0;
    std::size_t total = 0;
    auto released = source;
    bool ok = true;
    int result = Z_OK;

    while (ok && result != Z_STREAM_END)
    {
        stream.next_out = chunk.get();
        stream.avail_out = (uInt) streamChunk;
        result = inflate (&stream, Z_NO_FLUSH);

        const auto produced = streamChunk - stream.avail_out;
        total += produced;
        // Z_BUF_ERROR means no progress: the data ended before the stream did.
        ok = (result == Z_OK || result == Z_STREAM_END) && total <= entry.uncompressedSize &&
             writeAll (fd, chunk.get(), produced);
        crc = crcOf (chunk.get(), produced, crc);

        if (stream.next_in - released >= (std::ptrdiff_t) releaseStep)
        {
            released = stream.next_in;
            pages.releaseUpTo (released);
        }
    }

    inflateEnd (&stream);
    return ok && total == entry.uncompressedSize && crc == entry.crc;
}

bool writeEntryData (const Archive& archive, const ZipEntryInfo& entry, int fd, InflateBudget& budget,
                     ArchivePages& pages)
{
    const auto* source = reinterpret_cast<const unsigned char*> (archive.data) + entry.dataOffset;
    const auto size = (std::size_t) entry.uncompressedSize;
    bool ok = false;

    if (entry.method == 0)
    {
        ok = crcOf (source, size) == entry.crc && writeAll (fd, source, size);
    }
    else if (size <= smallEntry)
    {
        ok = inflateWhole (source, entry, fd, pages);
    }
    else if (budget.take (size))
    {
        ok = inflateWhole (source, entry, fd, pages);
        budget.giveBack (size);
    }
    else
    {
        ok = inflateStreaming (source, entry, fd, pages);
    }

    pages.releaseUpTo (source + entry.compressedSize);
    return ok;
}

// The entry's path, without a folder's trailing '/', when it is a plain relative path
// inside the bundle; empty otherwise.
std::string checkedPath (const ZipEntryInfo& entry, const std::string& bundleName)
{
    auto path = entry.name;

    if (entry.isFolder && path.back() == '/')
        path.pop_back();

    if (path.empty() || path.find ('\0') != std::string::npos)
        return {};

    std::size_t start = 0;

    while (start <= path.size())
    {
        const auto end = std::min (path.find ('/', start), path.size());
        const auto part = path.substr (start, end - start);

        if (part.empty() || part == "." || part == ".." || (start == 0 && part != bundleName))
            return {};

        start = end + 1;
    }

    return path;
}

timespec localTimeOf (const ZipEntryInfo& entry)
{
    std::tm t{};
    t.tm_year = ((entry.dosDate >> 9) & 0x7f) + 80;
    t.tm_mon = ((entry.dosDate >> 5) & 0xf) - 1;
    t.tm_mday = entry.dosDate & 0x1f;
    t.tm_hour = (entry.dosTime >> 11) & 0x1f;
    t.tm_min = (entry.dosTime >> 5) & 0x3f;
    t.tm_sec = (entry.dosTime & 0x1f) * 2;
    t.tm_isdst = -1;
    const auto seconds = std::mktime (&t);
    return {seconds == (std::time_t) -1 ? 0 : seconds, 0};
}

class Unpacker
{
public:
    Unpacker (const Archive& a, int folder, InflateBudget& b) : archive (a), into (folder), budget (b), pages (a) {}

    bool add (const ZipEntryInfo& entry, const std::string& path)
    {
        if (!makeParentsOf (path))
            return false;

        if (entry.isFolder)
        {
            if (!makeFolder (path))
                return false;

            folders[path] = {entry.mode != 0 ? (mode_t) entry.mode : (mode_t) 0755, localTimeOf (entry)};
            return true;
        }

        const int fd = ::openat (into, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);

        if (fd < 0)
            return false;

        const timespec times[2] = {localTimeOf (entry), localTimeOf (entry)};
        bool ok = writeEntryData (archive, entry, fd, budget, pages) &&
                  ::fchmod (fd, entry.mode != 0 ? (mode_t) entry.mode : (mode_t) 0644) == 0 &&
                  ::futimens (fd, times) == 0;
        ok = ::close (fd) == 0 && ok;
        return ok;
    }

    // Folders get their permissions and times last, deepest first: a read-only folder
    // could not take its contents, and every addition changes a folder's time.
    std::optional<mode_t> finish (const std::string& bundleName)
    {
        pages.releaseAll();
        std::vector<std::pair<std::string, FolderInfo>> ordered (folders.begin(), folders.end());
        std::sort (ordered.begin(), ordered.end(),
                   [] (const auto& a, const auto& b) {
                       return std::count (a.first.begin(), a.first.end(), '/') >
                              std::count (b.first.begin(), b.first.end(), '/');
                   });

        for (const auto& [path, info] : ordered)
        {
            const timespec times[2] = {info.time, info.time};

            if (::fchmodat (into, path.c_str(), path == bundleName ? info.mode | S_IWUSR : info.mode, 0) != 0 ||
                ::utimensat (into, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
                return std::nullopt;
        }

        struct stat bundle = {};

        if (::fstatat (into, bundleName.c_str(), &bundle, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;

        const auto folder = folders.find (bundleName);
        return folder != folders.end() ? folder->second.mode : (mode_t) (bundle.st_mode & 07777);
    }

private:
    struct FolderInfo
    {
        mode_t mode = 0755;
        timespec time{0, 0};
    };

    bool makeFolder (const std::string& path)
    {
        if (::mkdirat (into, path.c_str(), 0700) == 0)
            return true;

        struct stat info = {};
        return errno == EEXIST && ::fstatat (into, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR (info.st_mode);
    }

    // An archive need not list every folder: those it leaves out are made as plain ones.
    bool makeParentsOf (const std::string& path)
    {
        for (auto slash = path.find ('/'); slash != std::string::npos; slash = path.find ('/', slash + 1))
        {
            const auto parent = path.substr (0, slash);

            if (folders.count (parent) == 0)
            {
                if (!makeFolder (parent))
                    return false;

                folders[parent] = {0755, {std::time (nullptr), 0}};
            }
        }

        return true;
    }

    const Archive& archive;
    int into;
    InflateBudget& budget;
    ArchivePages pages;
    std::map<std::string, FolderInfo> folders;
};
} // namespace

bool InflateBudget::take (std::size_t bytes)
{
    auto left = available.load();

    while (left >= bytes)
        if (available.compare_exchange_weak (left, left - bytes))
            return true;

    return false;
}

std::optional<mode_t> unpackBundle (const Archive& archive, const std::vector<ZipEntryInfo>& entries, int into,
                                    const std::string& bundleName, InflateBudget& budget)
{
    Unpacker unpacker (archive, into, budget);

    for (const auto& entry : entries)
    {
        const auto path = checkedPath (entry, bundleName);

        if (path.empty() || entry.isSymbolicLink || !unpacker.add (entry, path))
            return std::nullopt;
    }

    return unpacker.finish (bundleName);
}

std::size_t largestEntry (const std::vector<ZipEntryInfo>& entries)
{
    std::size_t largest = 0;

    for (const auto& entry : entries)
        largest = std::max (largest, (std::size_t) entry.uncompressedSize);

    return largest;
}
