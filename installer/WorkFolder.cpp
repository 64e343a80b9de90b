#include "installer/WorkFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const std::string workTag = ".staging-";
constexpr std::size_t workSuffixLength = 16;
const std::string markerName = ".stashkeep-work";
const std::string markerStart = "stashkeep work folder ";
// A work folder is made with the sticky bit, which nothing else here sets on a folder,
// and never changes its mode: with the name and the owner, that is what tells the
// empty folder of a run killed before it wrote its marker (or after it removed it).
constexpr mode_t workFolderMode = S_ISVTX | S_IRWXU;

constexpr int openFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isOwnFolderMissing (const struct stat& info, mode_t permissions)
{
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & permissions) != permissions;
}

std::vector<std::string> namesIn (int folder)
{
    std::vector<std::string> names;
    const int copy = ::dup (folder);

    if (copy < 0)
        return names;

    DIR* listing = ::fdopendir (copy);

    if (listing == nullptr)
    {
        ::close (copy);
        return names;
    }

    ::rewinddir (listing);

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name = entry->d_name;

        if (name != "." && name != "..")
            names.push_back (name);
    }

    ::closedir (listing);
    return names;
}

bool exists (int folder, const std::string& name)
{
    struct stat info = {};
    return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The same folder as the open one, still at name: nobody removed or replaced it.
bool isStillAt (int parent, const std::string& name, int folder)
{
    struct stat byName = {}, byFd = {};
    return ::fstatat (parent, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat (folder, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// ".Lumbra.vst3.staging-" and sixteen hex digits: the names this program gives.
bool isWorkFolderName (const std::string& name, const std::string& bundleName)
{
    const auto prefix = "." + bundleName + workTag;

    if (name.size() != prefix.size() + workSuffixLength || name.compare (0, prefix.size(), prefix) != 0)
        return false;

    for (auto k = prefix.size(); k < name.size(); ++k)
        if (!((name[k] >= '0' && name[k] <= '9') || (name[k] >= 'a' && name[k] <= 'f')))
            return false;

    return true;
}

std::string randomHex()
{
    std::uint64_t value = 0;

    if (::getrandom (&value, sizeof (value), 0) != (ssize_t) sizeof (value))
        value = (std::uint64_t)::getpid() * UINT64_C (0x9e3779b97f4a7c15) ^ (std::uint64_t) std::time (nullptr);

    static constexpr char digits[] = "0123456789abcdef";
    std::string text;

    for (int shift = 60; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xf];

    return text;
}

// What the marker of a work folder holds: the random part of the folder's own name and
// the mode the folder was given. Both stay the same when the file system is mounted
// again, under another device number and even with other inode numbers, and when the
// whole home is copied with its modes; a folder of the user's merely named like a work
// folder holds no such marker, and a copy of a work folder under another name, or made
// without its mode, does not match.
std::string markerText (const std::string& folderName, mode_t mode)
{
    char octal[8] = {};
    std::snprintf (octal, sizeof (octal), "%o", (unsigned) (mode & 07777));
    return markerStart + folderName.substr (folderName.size() - workSuffixLength) + " " + octal + "\n";
}

// What earlier versions wrote: the folder's device and inode numbers, which change when
// the file system is mounted again. Still read, so that what such a version left set
// aside before an update goes back while those numbers still hold.
std::string legacyMarkerText (const struct stat& folder)
{
    return markerStart + std::to_string ((unsigned long long) folder.st_dev) + " " +
           std::to_string ((unsigned long long) folder.st_ino) + "\n";
}

// Written, and on the disk, before anything is put in the folder: should the power go
// with a bundle set aside in it, the folder is still known as ours.
bool writeMarker (int folder, const std::string& folderName)
{
    struct stat info = {};

    if (::fstat (folder, &info) != 0)
        return false;

    const auto text = markerText (folderName, info.st_mode);
    const UniqueFd marker (
        ::openat (folder, markerName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));

    return marker.isValid() && ::write (marker.get(), text.data(), text.size()) == (ssize_t) text.size() &&
           ::fdatasync (marker.get()) == 0;
}

// How much of its own marker a folder holds: none of ours (no marker, someone else's, or
// one made for another folder), part of it (its maker died while writing it), or all.
enum class Marker
{
    foreign,
    partial,
    whole
};

// folderName is the folder's name in its parent, one that isWorkFolderName accepts.
Marker markerIn (int folder, const std::string& folderName)
{
    struct stat info = {};

    if (::fstat (folder, &info) != 0 || info.st_uid != ::geteuid())
        return Marker::foreign;

    const std::string expected[] = {markerText (folderName, info.st_mode), legacyMarkerText (info)};
    const UniqueFd marker (::openat (folder, markerName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const auto longest = std::max (expected[0].size(), expected[1].size());

    if (!marker.isValid() || ::fstat (marker.get(), &info) != 0 || !S_ISREG (info.st_mode) ||
        info.st_uid != ::geteuid() || info.st_size > (off_t) longest)
        return Marker::foreign;

    std::string text ((size_t) info.st_size, '\0');

    if (::read (marker.get(), text.data(), text.size()) != (ssize_t) text.size())
        return Marker::foreign;

    auto found = Marker::foreign;

    for (const auto& whole : expected)
        if (whole.compare (0, text.size(), text) == 0)
            found = std::max (found, text.size() == whole.size() ? Marker::whole : Marker::partial);

    return found;
}

// An empty work folder of ours, or one holding nothing but the start of its marker:
// what a run leaves that is killed just after making the folder or just before removing
// it. Removing such a folder loses nothing.
bool isEmptyRemainOfOurs (int folder, const std::string& folderName)
{
    struct stat info = {};

    if (::fstat (folder, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 07077) != S_ISVTX)
        return false;

    const auto names = namesIn (folder);
    return names.empty() ||
           (names.size() == 1 && names.front() == markerName && markerIn (folder, folderName) == Marker::partial);
}

// Removes a work folder of ours that is locked by the caller. What is set aside in it is
// first marked as on its way out, so that a removal cut short never leaves part of it
// to be taken for a whole bundle; the marker goes last, so that the rest of a folder
// whose removal was cut short is still known as ours.
bool removeWorkFolder (int parent, const std::string& name, int folder)
{
    if (exists (folder, WorkFolder::setAside))
    {
        removeEntry (folder, WorkFolder::discarded);

        if (::renameat (folder, WorkFolder::setAside, folder, WorkFolder::discarded) != 0)
            return false;
    }

    bool emptied = true;

    for (const auto& child : namesIn (folder))
        if (child != markerName)
            emptied = removeEntry (folder, child) && emptied;

    return emptied && ::unlinkat (folder, markerName.c_str(), 0) == 0 &&
           ::unlinkat (parent, name.c_str(), AT_REMOVEDIR) == 0;
}
} // namespace

UniqueFd openFolder (const std::string& path)
{
    return UniqueFd (::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool makeOwnFolderWritable (int parent, const std::string& name)
{
    struct stat info = {};

    if (::fstatat (parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !isOwnFolderMissing (info, S_IWUSR))
        return false;

    return ::fchmodat (parent, name.c_str(), (info.st_mode & 07777) | S_IWUSR, 0) == 0;
}

bool removeEntry (int folder, const std::string& name)
{
    struct stat info = {};

    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    if (!S_ISDIR (info.st_mode))
        return ::unlinkat (folder, name.c_str(), 0) == 0 || errno == ENOENT;

    // Emptying a folder needs read, write and search permission on it.
    constexpr mode_t needed = S_IRWXU;

    if (isOwnFolderMissing (info, needed))
        ::fchmodat (folder, name.c_str(), (info.st_mode & 07777) | needed, 0);

    {
        const UniqueFd inner (::openat (folder, name.c_str(), openFolderFlags));

        if (inner.isValid())
            for (const auto& child : namesIn (inner.get()))
                removeEntry (inner.get(), child);
    }

    return ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool moveToFreePlace (int fromFolder, const std::string& fromName, int toFolder, const std::string& toName)
{
    if (::renameat2 (fromFolder, fromName.c_str(), toFolder, toName.c_str(), RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL)
        return false;

    // The file system cannot rename without replacing.
    struct stat info = {};

    if (::fstatat (fromFolder, fromName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;

    // Anything but a folder can take its new name as a second link, which never
    // replaces, and then lose the old one.
    if (!S_ISDIR (info.st_mode))
    {
        if (::linkat (fromFolder, fromName.c_str(), toFolder, toName.c_str(), 0) == 0)
        {
            ::unlinkat (fromFolder, fromName.c_str(), 0);
            return true;
        }

        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            return false;
    }

    // A folder renamed over anything but an empty folder fails, so at worst an empty
    // folder made in between is replaced.
    if (exists (toFolder, toName))
    {
        errno = EEXIST;
        return false;
    }

    return ::renameat (fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0;
}

bool flushEntry (int folder, const std::string& name)
{
    UniqueFd entry (::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

    // A file its archive made unreadable can still be opened for writing.
    if (!entry.isValid() && errno == EACCES)
        entry = UniqueFd (::openat (folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));

    // Nor that: everything the file system holds goes to the disk instead.
    if (!entry.isValid())
        return errno == EACCES && ::syncfs (folder) == 0;

    return ::fsync (entry.get()) == 0;
}

bool makeFolderOnDisk (const std::string& path)
{
    struct stat info = {};

    if (::stat (path.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode);

    const auto slash = path.find_last_of ('/');

    if (errno != ENOENT || slash == std::string::npos)
        return false;

    const auto parent = slash == 0 ? std::string ("/") : path.substr (0, slash);

    if (!makeFolderOnDisk (parent))
        return false;

    // Another instance may make it at the same moment: it is flushed here all the same,
    // as this one reports it made.
    if (::mkdir (path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;

    const UniqueFd parentFolder (::open (parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parentFolder.isValid() && ::fsync (parentFolder.get()) == 0 && ::stat (path.c_str(), &info) == 0 &&
           S_ISDIR (info.st_mode);
}

WorkFolder::WorkFolder (UniqueFd parentFd, std::string folderName, UniqueFd folderFd)
    : parent (std::move (parentFd)), name (std::move (folderName)), folder (std::move (folderFd))
{
}

std::optional<WorkFolder> WorkFolder::create (int parent, const std::string& bundleName)
{
    UniqueFd ownParent (::fcntl (parent, F_DUPFD_CLOEXEC, 0));

    if (!ownParent.isValid())
        return std::nullopt;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto name = "." + bundleName + workTag + randomHex();

        if (::mkdirat (parent, name.c_str(), workFolderMode) != 0)
        {
            if (errno == EEXIST)
                continue;

            return std::nullopt;
        }

        UniqueFd folder (::openat (parent, name.c_str(), openFolderFlags));

        // Another instance clearing leftovers may hold the new folder for the moment it
        // takes to see that it has no marker yet, and remove it as empty; then it is no
        // longer at its name, and another is made.
        if (!folder.isValid() || ::flock (folder.get(), LOCK_EX) != 0 || !isStillAt (parent, name, folder.get()))
            continue;

        if (!writeMarker (folder.get(), name))
        {
            const int reason = errno;
            ::unlinkat (folder.get(), markerName.c_str(), 0);
            ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
            errno = reason;
            return std::nullopt;
        }

        return WorkFolder (std::move (ownParent), std::move (name), std::move (folder));
    }

    return std::nullopt;
}

WorkFolder::~WorkFolder()
{
    // Removed while still locked, so no other instance ever sees it half emptied and free.
    if (folder.isValid() && !kept)
        removeWorkFolder (parent.get(), name, folder.get());
}

bool recoverLeftovers (int parent, const std::string& bundleName, Leftovers what)
{
    bool allBack = true;

    for (const auto& name : namesIn (parent))
    {
        if (!isWorkFolderName (name, bundleName))
            continue;

        const UniqueFd folder (::openat (parent, name.c_str(), openFolderFlags | O_NONBLOCK));

        if (!folder.isValid() || ::flock (folder.get(), LOCK_EX | LOCK_NB) != 0 || !isStillAt (parent, name, folder.get()))
            continue;

        if (markerIn (folder.get(), name) != Marker::whole)
        {
            if (what == Leftovers::restoreAndRemove && isEmptyRemainOfOurs (folder.get(), name))
            {
                ::unlinkat (folder.get(), markerName.c_str(), 0);
                ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
            }

            continue;
        }

        // A whole bundle set aside by a run that died before it put anything in its place.
        if (exists (folder.get(), WorkFolder::setAside))
        {
            if (moveToFreePlace (folder.get(), WorkFolder::setAside, parent, bundleName))
            {
                ::fsync (parent);
            }
            else if (errno != EEXIST)
            {
                allBack = false;
                continue;
            }
        }

        if (what == Leftovers::restoreAndRemove)
            removeWorkFolder (parent, name, folder.get());
    }

    return allBack;
}
