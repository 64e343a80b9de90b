#pragma once

#include "installer/UniqueFd.h"

#include <optional>
#include <string>

// File-system steps of install and uninstall, done relative to open folders so that a
// path that changes underneath cannot redirect them.

// Opens a folder (following symbolic links, as a format folder may be one).
UniqueFd openFolder (const std::string& path);

// Removes the entry name in folder and, for a folder, everything in it, never following
// a symbolic link. Folders of our own that lack write or search permission are made
// accessible first, so a read-only part of an old bundle does not stop the removal.
// True when nothing is left at name.
bool removeEntry (int folder, const std::string& name);

// Gives the folder name in parent write permission for its owner, if it is ours and
// lacks it: moving a folder to another parent rewrites its "..", which needs it.
bool makeOwnFolderWritable (int parent, const std::string& name);

// Moves an entry to a name where nothing is, and never over something that got there
// first, also on file systems that cannot rename without replacing. False with errno
// set when it did not move (EEXIST when the target place was taken).
bool moveToFreePlace (int fromFolder, const std::string& fromName, int toFolder, const std::string& toName);

// Writes what the entry holds to the disk: a file's data, or a folder's list of names.
bool flushEntry (int folder, const std::string& name);

// Makes the folder at an absolute path and every missing folder above it, each written
// into its parent on the disk before this returns, so that a power cut cannot take a new
// folder away together with what is put in it afterwards. True when a folder is there.
bool makeFolderOnDisk (const std::string& path);

// A hidden, private folder beside a bundle ("." + bundle name + ".staging-" + 16 hex
// digits), where a new bundle is put together or an old one is set aside before it is
// deleted, so that the bundle's own place only ever changes by one rename.
//
// The folder stays locked while this object lives, and it is removed with all it holds
// when the object goes, unless it still holds a set-aside bundle that could not be put
// back in its place. A marker file inside, naming the random part of the folder's own
// name and the mode it was made with, tells a folder this program made from anything of
// the user's that merely has a similar name, also after the file system is mounted again
// with other device and inode numbers; the free lock tells one whose maker died from one
// still in use.
class WorkFolder
{
public:
    // Inside the folder: an old bundle set aside whole, which goes back to the bundle's
    // place should its maker die while that place is empty, and something on its way
    // out, which never goes back.
    static constexpr const char* setAside = "aside";
    static constexpr const char* discarded = "discarded";

    static std::optional<WorkFolder> create (int parent, const std::string& bundleName);

    WorkFolder (WorkFolder&&) noexcept = default;
    WorkFolder& operator= (WorkFolder&&) noexcept = default;
    ~WorkFolder();

    int fd() const { return folder.get(); }

    // Leaves the folder and what it holds in place when this object goes: a bundle set
    // aside in it could not be put back, and the next start is to restore it.
    void keep() { kept = true; }

private:
    WorkFolder (UniqueFd parentFd, std::string folderName, UniqueFd folderFd);

    UniqueFd parent; // its own, so that the folder can go after whoever made it
    std::string name;
    UniqueFd folder;
    bool kept = false;
};

// What to do with the work folders of killed runs beside a bundle.
enum class Leftovers
{
    restoreOnly,      // put set-aside bundles back where their place is empty; delete nothing
    restoreAndRemove, // that, and then remove every dead work folder that holds nothing wanted
};

// Finds this bundle's work folders whose maker died (the folders of running instances
// are locked and left alone, and anything without our marker is the user's, whatever its
// name). A bundle set aside in one goes back to its place when the place is empty.
// False when such a bundle could not go back: it stays set aside for a later attempt.
bool recoverLeftovers (int parent, const std::string& bundleName, Leftovers what);
