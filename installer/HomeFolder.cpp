/*
 * Finds the user's home folder from HOME, falling back to the effective user's entry in the user
 * database, and builds paths inside it that cannot climb above it. Both lookups pass through
 * homeFolderFrom, which accepts only an absolute path.
 */
#include "installer/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

juce::File homeFolderFrom (const char* homeVariable, const char* userDatabaseHome)
{
    // Candidates are tried in order; a null, empty or relative value such as "~name" is skipped
    // rather than resolved.
    for (const auto* candidate : {homeVariable, userDatabaseHome})
        if (candidate != nullptr && candidate[0] == '/')
            return juce::File (juce::String::fromUTF8 (candidate));

    return {};
}

juce::File userHomeFolder()
{
    // The user database is asked only when HOME does not do.
    if (const auto fromHome = homeFolderFrom (std::getenv ("HOME"), nullptr); fromHome != juce::File())
        return fromHome;

    passwd entry{};
    passwd* found = nullptr;
    const auto suggested = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer ((size_t) (suggested > 0 ? suggested : 16384));

    // getpwuid_r reports ERANGE when the buffer is too small; the buffer then doubles (16384,
    // 32768, …) until a call with 1 MiB has been made.
    while (::getpwuid_r (::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize (buffer.size() * 2);

    return homeFolderFrom (nullptr, found != nullptr ? found->pw_dir : nullptr);
}

juce::File folderInHome (const juce::File& home, const juce::String& relativePath)
{
    if (home == juce::File())
        return {};

    juce::StringArray components;

    for (const auto& component : juce::StringArray::fromTokens (relativePath, "/", ""))
    {
        // For example, "a/../../b" leaves just "b", because removeLast on an empty array removes
        // nothing.
        if (component == "..")
            components.strings.removeLast();
        else if (component.isNotEmpty() && component != ".")
            components.add (component);
    }

    // The "./" keeps a first component such as "~name" relative.
    return home.getChildFile ("./" + components.joinIntoString ("/"));
}
