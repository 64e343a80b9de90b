#include "installer/Unpack.h"

#include "installer/UniqueFd.h"
#include "installer/WorkFolder.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The inflater's output goes to the file in pieces of this size: big enough for few
// system calls, small enough that three formats side by side hold next to nothing.
constexpr std::size_t outputChunk = 256 << 10;
// How far the archive is read before the pages read are handed back.
constexpr std::size_t releaseStep = 1 << 20;
// How much a file gets written before the disk is asked to start taking it, so that the
// writing back runs alongside the unpacking instead of all at the end.
constexpr off_t writeBackStep = 8 << 20;
// Files written and waiting for their final flush, at most: a bundle of many files
// must not run out of descriptors.
constexpr std::size_t maxUnflushedFiles = 64;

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

        if (end > begin + releaseStep || (end > begin && (std::uintptr_t) upTo >= archiveStart + archive.size))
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

// One new file being written, which asks the disk to start writing it back as it grows.
class FileWriter
{
public:
    explicit FileWriter (int file) : fd (file) {}

    bool write (const unsigned char* data, std::size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                error = written == 0 ? EIO : errno;
                return false;
            }

            data += written;
            size -= (std::size_t) written;
            length += written;
        }

        if (length - startedUpTo >= writeBackStep)
            startWriteBack();

        return true;
    }

    // The writing back of what is not yet on its way; it does not wait for the disk.
    void startWriteBack()
    {
        if (length > startedUpTo)
            ::sync_file_range (fd, startedUpTo, length - startedUpTo, SYNC_FILE_RANGE_WRITE);

        startedUpTo = length;
    }

    int error = 0; // why the last write failed

private:
    int fd;
    off_t length = 0, startedUpTo = 0;
};

// The entry through a small buffer, its CRC-32 taken by the inflater on the way.
bool inflateEntry (const unsigned char* source, const ZipEntryInfo& entry, FileWriter& out, ArchivePages& pages)
{
    const auto state = std::make_unique<inflate_state>();
    isal_inflate_init (state.get());
    state->crc_flag = ISAL_GZIP_NO_HDR; // raw deflate data, and the CRC-32 of what comes out
    state->next_in = const_cast<std::uint8_t*> (source);
    state->avail_in = entry.compressedSize;

    const std::unique_ptr<unsigned char[]> chunk (new unsigned char[outputChunk]);
    std::size_t total = 0;

    while (state->block_state != ISAL_BLOCK_FINISH)
    {
        state->next_out = chunk.get();
        state->avail_out = (std::uint32_t) outputChunk;

        if (isal_inflate (state.get()) != ISAL_DECOMP_OK)
            return false;

        const auto produced = outputChunk - state->avail_out;
        total += produced;

        if (total > entry.uncompressedSize || !out.write (chunk.get(), produced))
            return false;

        pages.releaseUpTo (state->next_in);

        // Room was left and the stream goes on: the data ended before the stream did.
        if (state->avail_out > 0 && state->block_state != ISAL_BLOCK_FINISH)
            return false;
    }

    return total == entry.uncompressedSize && state->crc == entry.crc;
}

bool copyStoredEntry (const unsigned char* source, const ZipEntryInfo& entry, FileWriter& out, ArchivePages& pages)
{
    if (crc32_gzip_refl (0, source, entry.uncompressedSize) != entry.crc)
        return false;

    for (std::size_t done = 0; done < entry.uncompressedSize;)
    {
        const auto piece = std::min<std::size_t> (outputChunk, entry.uncompressedSize - done);

        if (!out.write (source + done, piece))
            return false;

        done += piece;
        pages.releaseUpTo (source + done);
    }

    return true;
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
    Unpacker (const Archive& a, int folder) : archive (a), into (folder), pages (a) {}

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

        UniqueFd file (::openat (into, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

        if (!file.isValid())
            return failed();

        const auto* source = reinterpret_cast<const unsigned char*> (archive.data) + entry.dataOffset;
        FileWriter out (file.get());
        const bool written = entry.method == 0 ? copyStoredEntry (source, entry, out, pages)
                                               : inflateEntry (source, entry, out, pages);

        // Damaged data is the archive's fault; a failed write is the disk's.
        if (!written)
            return out.error != 0 ? failedWith (false, out.error) : false;

        const timespec times[2] = {localTimeOf (entry), localTimeOf (entry)};

        if (::fchmod (file.get(), entry.mode != 0 ? (mode_t) entry.mode : (mode_t) 0644) != 0 ||
            ::futimens (file.get(), times) != 0)
            return failed();

        out.startWriteBack();
        unflushed.push_back (std::move (file));

        return unflushed.size() <= maxUnflushedFiles || flushOldestFile();
    }

    // Folders get their permissions and times last, deepest first: a read-only folder
    // could not take its contents, and every addition changes a folder's time. Then
    // everything goes to the disk: the files, which have been on their way since they
    // were written, then the folders, deepest first, and the folder it all lies in.
    std::optional<mode_t> finish (const std::string& bundleName)
    {
        pages.releaseAll();
        std::vector<std::pair<std::string, FolderInfo>> ordered (folders.begin(), folders.end());
        std::stable_sort (ordered.begin(), ordered.end(),
                          [] (const auto& a, const auto& b) {
                              return std::count (a.first.begin(), a.first.end(), '/') >
                                     std::count (b.first.begin(), b.first.end(), '/');
                          });

        for (const auto& [path, info] : ordered)
        {
            const timespec times[2] = {info.time, info.time};

            if (::fchmodat (into, path.c_str(), path == bundleName ? info.mode | S_IWUSR : info.mode, 0) != 0 ||
                ::utimensat (into, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
                return failedWith (std::nullopt);
        }

        while (!unflushed.empty())
            if (!flushOldestFile())
                return std::nullopt;

        for (const auto& [path, info] : ordered)
            if (!flushEntry (into, path))
                return failedWith (std::nullopt);

        struct stat bundle = {};

        if (::fsync (into) != 0 || ::fstatat (into, bundleName.c_str(), &bundle, AT_SYMLINK_NOFOLLOW) != 0)
            return failedWith (std::nullopt);

        const auto folder = folders.find (bundleName);
        return folder != folders.end() ? folder->second.mode : (mode_t) (bundle.st_mode & 07777);
    }

    // The first reason a system call gave for failing, or 0 when none failed.
    int systemError() const { return error; }

private:
    struct FolderInfo
    {
        mode_t mode = 0755;
        timespec time{0, 0};
    };

    bool failed() { return failedWith (false); }

    template <typename Value> Value failedWith (Value value, int reason = errno)
    {
        if (error == 0)
            error = reason;

        return value;
    }

    bool flushOldestFile()
    {
        const bool flushed = ::fsync (unflushed.front().get()) == 0;
        unflushed.pop_front();
        return flushed || failed();
    }

    bool makeFolder (const std::string& path)
    {
        if (::mkdirat (into, path.c_str(), 0700) == 0)
            return true;

        struct stat info = {};

        if (errno == EEXIST && ::fstatat (into, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR (info.st_mode))
            return true;

        return failed();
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
    ArchivePages pages;
    std::map<std::string, FolderInfo> folders;
    std::deque<UniqueFd> unflushed;
    int error = 0;
};
} // namespace

UnpackResult unpackBundle (const Archive& archive, const std::vector<ZipEntryInfo>& entries, int into,
                           const std::string& bundleName)
{
    Unpacker unpacker (archive, into);

    for (const auto& entry : entries)
    {
        const auto path = checkedPath (entry, bundleName);

        if (path.empty() || entry.isSymbolicLink)
            return {};

        if (!unpacker.add (entry, path))
            return {std::nullopt, unpacker.systemError()};
    }

    const auto mode = unpacker.finish (bundleName);
    return {mode, mode.has_value() ? 0 : unpacker.systemError()};
}
