#include "installer/WorkFolder.h"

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
// An earlier way of replacing a bundle set the old one aside under this tag.
const std::string asideTag = ".old-";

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

    while (const auto* entry = ::readdir (listing))
    {
        const std::string name = entry->d_name;

        if (name != "." && name != "..")
            names.push_back (name);
    }

    ::closedir (listing);
    return names;
}

// The same folder as the open one, still at name: nobody removed or replaced it.
bool isStillAt (int parent, const std::string& name, int folder)
{
    struct stat byName = {}, byFd = {};
    return ::fstatat (parent, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat (folder, &byFd) == 0 &&
           byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

bool isHex (const std::string& text)
{
    if (text.empty() || text.size() > 16)
        return false;

    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;

    return true;
}

// ".Lumbra.vst3.staging-1f2e..." and the like: only names this program makes.
bool isLeftoverOf (const std::string& name, const std::string& bundleName)
{
    const auto prefix = "." + bundleName;

    if (name.compare (0, prefix.size(), prefix) != 0)
        return false;

    for (const auto& tag : {workTag, asideTag})
        if (name.compare (prefix.size(), tag.size(), tag) == 0)
            return isHex (name.substr (prefix.size() + tag.size()));

    return false;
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

WorkFolder::WorkFolder (int parentFd, std::string folderName, UniqueFd folderFd)
    : parent (parentFd), name (std::move (folderName)), folder (std::move (folderFd))
{
}

std::optional<WorkFolder> WorkFolder::create (int parent, const std::string& bundleName)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        auto name = "." + bundleName + workTag + randomHex();

        if (::mkdirat (parent, name.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;

            return std::nullopt;
        }

        // Another instance clearing leftovers may take the new folder for one in the
        // moment before it is locked; then it is gone, or about to go: take another.
        UniqueFd folder (::openat (parent, name.c_str(), openFolderFlags));

        if (folder.isValid() && ::flock (folder.get(), LOCK_EX | LOCK_NB) == 0 &&
            isStillAt (parent, name, folder.get()))
            return WorkFolder (parent, std::move (name), std::move (folder));
    }

    return std::nullopt;
}

WorkFolder::~WorkFolder()
{
    // Removed while still locked, so no other instance ever sees it half emptied and free.
    if (folder.isValid())
        removeEntry (parent, name);
}

void removeLeftovers (int parent, const std::string& bundleName)
{
    for (const auto& name : namesIn (parent))
    {
        if (!isLeftoverOf (name, bundleName))
            continue;

        struct stat info = {};

        if (::fstatat (parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        if (!S_ISDIR (info.st_mode))
        {
            ::unlinkat (parent, name.c_str(), 0); // a set-aside file or link of an earlier run
            continue;
        }

        const UniqueFd folder (::openat (parent, name.c_str(), openFolderFlags));

        if (folder.isValid() && ::flock (folder.get(), LOCK_EX | LOCK_NB) == 0 &&
            isStillAt (parent, name, folder.get()))
            removeEntry (parent, name);
    }
}
