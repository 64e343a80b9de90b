// Packs one plug-in bundle (a folder or a single file) into a zip archive the way the
// installer expects it: every entry path starts with the bundle's name, folders are
// stored, files are deflated, and each entry records its Unix permissions: its own
// permission bits, or with --standard-modes 0755 for folders and executables and 0644
// for everything else (for bundles put together in a build folder, whose modes follow
// the umask of whoever built them).
//
// usage: bundlezip [--standard-modes] <output.zip> <bundle-path> [entry-order-file]
//
// Without an order file, each folder is written before its contents and siblings are
// sorted by name. An order file lists entry paths (folders end in "/"), one per line;
// it must name every file and folder of the bundle exactly once.

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// One file or folder of the bundle as it will appear in the archive; mode holds only permission
// bits (at most 07777), and the file-type bits are added when the central directory is written.
struct Entry
{
    std::string name; // path inside the archive; folders end with '/'
    fs::path source;
    bool isFolder = false;
    std::uint32_t mode = 0;
};

// Keeps what the local header was written with, so the central directory repeats the same values;
// offset is where that local header starts in the archive.
struct CentralRecord
{
    Entry entry;
    // method stays 0 (stored) for folders, which also keep crc and both sizes at 0; files get 8
    // (deflate).
    std::uint16_t method = 0, dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0, compressedSize = 0, size = 0, offset = 0;
};

// Little-endian, low byte first: 0x0403 becomes the bytes 03 04. Bits above the low 16 are
// dropped.
void put16 (std::string& out, std::uint32_t v)
{
    out += static_cast<char> (v & 0xff);
    out += static_cast<char> ((v >> 8) & 0xff);
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void put32 (std::string& out, std::uint32_t v)
{
    put16 (out, v & 0xffff);
    put16 (out, v >> 16);
}

void dosDateTime (const fs::path& p, std::uint16_t& dosTime, std::uint16_t& dosDate)
{
    struct stat st {};
    // A failed stat, or a time before this, falls back to this value, so the year field below
    // never goes negative.
    std::time_t t = 315532800; // 1980-01-01, the earliest time a zip entry can hold

    if (::stat (p.c_str(), &st) == 0 && st.st_mtime > t)
        t = st.st_mtime;

    std::tm tm {};
    gmtime_r (&t, &tm);
    // The hour goes in bits 11-15, the minute in bits 5-10 and halved seconds in bits 0-4:
    // 13:45:31 gives 26624 + 1440 + 15 = 28079, so odd seconds lose one.
    dosTime = static_cast<std::uint16_t> ((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    // tm_year counts from 1900 and the zip year counts from 1980, hence the minus 80; tm_mon is
    // 0-based and the zip month is 1-based.
    dosDate = static_cast<std::uint16_t> (((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

std::uint32_t modeFor (const fs::path& p, bool isFolder, bool standardModes)
{
    struct stat st {};

    // When stat fails, the standard modes are used whether or not --standard-modes was given.
    if (::stat (p.c_str(), &st) != 0)
        return isFolder ? 0755 : 0644;

    if (! standardModes)
        return st.st_mode & 07777;

    // An execute bit for the owner, the group or others is enough to make the file 0755.
    const bool executable = (st.st_mode & 0111) != 0;
    return isFolder || executable ? 0755 : 0644;
}

bool readFile (const fs::path& p, std::string& data)
{
    std::ifstream in (p, std::ios::binary);

    if (! in)
        return false;

    data.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    // Reaching the end sets eof and fail, which is expected; only bad() counts as a read error.
    return ! in.bad();
}

bool deflateRaw (const std::string& in, std::string& out)
{
    z_stream zs {};

    // Negative window bits give raw deflate with no zlib header or trailer, which is the form zip
    // method 8 stores.
    if (deflateInit2 (&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    // deflateBound is the most output this input can need, so one Z_FINISH call either finishes
    // the stream or the function reports failure.
    out.resize (deflateBound (&zs, static_cast<uLong> (in.size())));
    zs.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (in.data()));
    zs.avail_in = static_cast<uInt> (in.size());
    zs.next_out = reinterpret_cast<Bytef*> (out.data());
    zs.avail_out = static_cast<uInt> (out.size());

    const int result = deflate (&zs, Z_FINISH);
    // Shrinks the buffer to the bytes actually produced.
    out.resize (zs.total_out);
    deflateEnd (&zs);
    return result == Z_STREAM_END;
}

void collect (const fs::path& path, const std::string& name, bool standardModes, std::vector<Entry>& entries)
{
    const bool isFolder = fs::is_directory (path);
    // The entry is pushed before its children are walked, so by default every folder comes before
    // its contents.
    entries.push_back ({ isFolder ? name + "/" : name, path, isFolder, modeFor (path, isFolder, standardModes) });

    if (! isFolder)
        return;

    std::vector<fs::path> children;

    for (const auto& child : fs::directory_iterator (path))
        children.push_back (child.path());

    // All children share one parent, so sorting their full paths sorts them by name.
    std::sort (children.begin(), children.end());

    for (const auto& child : children)
        collect (child, name + "/" + child.filename().string(), standardModes, entries);
}

bool applyOrder (const fs::path& orderFile, std::vector<Entry>& entries)
{
    std::ifstream in (orderFile);

    if (! in)
    {
        std::cerr << "bundlezip: cannot read " << orderFile << "\n";
        return false;
    }

    std::vector<Entry> ordered;
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty())
            continue;

        // Each match is moved out of entries, so a line listed twice is reported as not in the
        // bundle the second time.
        auto it = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.name == line; });

        if (it == entries.end())
        {
            std::cerr << "bundlezip: " << line << " from the order file is not in the bundle\n";
            return false;
        }

        ordered.push_back (*it);
        entries.erase (it);
    }

    // Whatever is left was named by no line; only the first such entry is reported.
    if (! entries.empty())
    {
        std::cerr << "bundlezip: " << entries.front().name << " is missing from the order file\n";
        return false;
    }

    entries = std::move (ordered);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // The flag is recognised only as the first argument and is shifted off, so the remaining
    // arguments sit where the plain usage puts them.
    const bool standardModes = argc > 1 && std::strcmp (argv[1], "--standard-modes") == 0;

    if (standardModes)
    {
        --argc;
        ++argv;
    }

    if (argc < 3 || argc > 4)
    {
        std::cerr << "usage: bundlezip [--standard-modes] <output.zip> <bundle-path> [entry-order-file]\n";
        return 2;
    }

    const fs::path output = argv[1];
    const fs::path bundle = fs::path (argv[2]).lexically_normal();
    auto bundleName = bundle.filename().string();

    // A path given with a trailing slash, such as build/Lumbra.vst3/, keeps an empty filename
    // after normalising, so the name is taken from the parent path, giving Lumbra.vst3.
    if (bundleName.empty())
        bundleName = bundle.parent_path().filename().string();

    if (! fs::exists (bundle))
    {
        std::cerr << "bundlezip: " << bundle << " does not exist\n";
        return 1;
    }

    std::vector<Entry> entries;
    collect (bundle, bundleName, standardModes, entries);

    if (argc == 4 && ! applyOrder (argv[3], entries))
        return 1;

    std::string archive, central;
    std::vector<CentralRecord> records;

    for (const auto& e : entries)
    {
        CentralRecord r;
        r.entry = e;
        // Taken before the local header is written, because the central record must point back at
        // that header.
        r.offset = static_cast<std::uint32_t> (archive.size());
        dosDateTime (e.source, r.dosTime, r.dosDate);

        std::string data, packed;

        if (! e.isFolder)
        {
            if (! readFile (e.source, data) || ! deflateRaw (data, packed))
            {
                std::cerr << "bundlezip: cannot pack " << e.source << "\n";
                return 1;
            }

            r.method = 8;
            r.crc = static_cast<std::uint32_t> (crc32 (0, reinterpret_cast<const Bytef*> (data.data()), static_cast<uInt> (data.size())));
        }

        r.size = static_cast<std::uint32_t> (data.size());
        r.compressedSize = static_cast<std::uint32_t> (packed.size());

        put32 (archive, 0x04034b50);
        // The version needed is 1.0 for stored folders and 2.0 for deflated files.
        put16 (archive, e.isFolder ? 10 : 20); // version needed
        put16 (archive, 0);                     // flags
        put16 (archive, r.method);
        put16 (archive, r.dosTime);
        put16 (archive, r.dosDate);
        put32 (archive, r.crc);
        put32 (archive, r.compressedSize);
        put32 (archive, r.size);
        put16 (archive, static_cast<std::uint32_t> (e.name.size()));
        put16 (archive, 0);
        archive += e.name;
        archive += packed;

        // Checked after every entry because every offset and size field is 32 bits wide.
        if (archive.size() > 0xffffffffu)
        {
            std::cerr << "bundlezip: archive larger than 4 GB\n";
            return 1;
        }

        records.push_back (std::move (r));
    }

    // The central directory starts right after the last local entry's data.
    const auto centralOffset = static_cast<std::uint32_t> (archive.size());

    for (const auto& r : records)
    {
        const std::uint32_t typeBits = r.entry.isFolder ? S_IFDIR : S_IFREG;
        // The upper 16 bits hold the Unix type and permissions, and 0x10 is the DOS folder flag: a
        // 0755 folder gives (0x4000 | 0x1ED) << 16 | 0x10 = 0x41ED0010, and a 0644 file gives
        // 0x81A40000.
        const std::uint32_t external = ((typeBits | r.entry.mode) << 16) | (r.entry.isFolder ? 0x10u : 0u);

        put32 (central, 0x02014b50);
        put16 (central, (3 << 8) | 20);         // made by: Unix, zip format 2.0
        put16 (central, r.entry.isFolder ? 10 : 20);
        put16 (central, 0);
        put16 (central, r.method);
        put16 (central, r.dosTime);
        put16 (central, r.dosDate);
        put32 (central, r.crc);
        put32 (central, r.compressedSize);
        put32 (central, r.size);
        put16 (central, static_cast<std::uint32_t> (r.entry.name.size()));
        put16 (central, 0); // extra field
        put16 (central, 0); // comment
        put16 (central, 0); // disk
        put16 (central, 0); // internal attributes
        put32 (central, external);
        put32 (central, r.offset);
        central += r.entry.name;
    }

    archive += central;
    // End-of-central-directory record: both disk numbers are 0, the entry count appears twice (on
    // this disk and in total), then the central directory's size and offset, and a zero comment
    // length.
    put32 (archive, 0x06054b50);
    put16 (archive, 0);
    put16 (archive, 0);
    put16 (archive, static_cast<std::uint32_t> (records.size()));
    put16 (archive, static_cast<std::uint32_t> (records.size()));
    put32 (archive, static_cast<std::uint32_t> (central.size()));
    put32 (archive, centralOffset);
    put16 (archive, 0);

    // Writing to a temporary file and then renaming it means the output name never holds a
    // half-written archive; this std::filesystem::rename overload throws if the rename fails.
    const auto temp = output.string() + ".tmp";

    {
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        out.write (archive.data(), static_cast<std::streamsize> (archive.size()));

        if (! out)
        {
            std::cerr << "bundlezip: cannot write " << temp << "\n";
            return 1;
        }
    }

    fs::rename (temp, output);
    return 0;
}
