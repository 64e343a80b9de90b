#pragma once

#include <juce_core/juce_core.h>

// The user's home folder: HOME when it holds an absolute path, else the home folder
// the system's user database gives for the effective user, else none (an empty File).
// Unlike the framework's own lookup, an empty HOME never stands for the file-system
// root, and a HOME such as "~name" never names another user's folder.
juce::File userHomeFolder();

// The same rule, given HOME (null when unset) and the user database's home folder
// (null when the user has no entry).
juce::File homeFolderFrom (const char* homeVariable, const char* userDatabaseHome);

// A place inside the home folder, whatever the relative path says: ".." stops at the
// home folder itself, and a component such as "~name" is a plain name there, never
// another user's home folder as the framework would read it. Without a home folder,
// none (an empty File) rather than a path under the file-system root.
juce::File folderInHome (const juce::File& home, const juce::String& relativePath);
