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

// A hidden, private folder beside a bundle ("." + bundle name + ".staging-" + hex),
// where a new bundle is put together or an old one is set aside before it is deleted,
// so that the bundle's own place only ever changes by one rename. The folder stays
// locked while this object lives, and it is removed with all it holds when the object
// goes; a folder left behind by a process that died is unlocked, which is how
// removeLeftovers tells it from one still in use by another instance.
class WorkFolder
{
public:
    static std::optional<WorkFolder> create (int parent, const std::string& bundleName);

    WorkFolder (WorkFolder&&) noexcept = default;
    WorkFolder& operator= (WorkFolder&&) noexcept = default;
    ~WorkFolder();

    int fd() const { return folder.get(); }

private:
    WorkFolder (int parentFd, std::string folderName, UniqueFd folderFd);

    int parent = -1;
    std::string name;
    UniqueFd folder;
};

// Removes the work folders (and set-aside copies) of this bundle that an install or
// uninstall left behind when it was killed, skipping those that a running instance holds.
void removeLeftovers (int parent, const std::string& bundleName);
