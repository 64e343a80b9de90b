#include "installer/SmallTextFile.h"

#include "installer/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<juce::String> readSmallTextFile (const juce::File& file, size_t limit)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info = {};

    // Looked at before opening, so that a device is never opened at all (opening some
    // has effects of their own); the open descriptor is checked again below, since the
    // entry may be replaced in between. Without O_NONBLOCK the open of a FIFO would wait
    // for a writer, and its read for data.
    if (file.getFullPathName().isEmpty() || ::stat (path, &info) != 0 || !S_ISREG (info.st_mode))
        return std::nullopt;

    const UniqueFd in (::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (in.get() < 0 || ::fstat (in.get(), &info) != 0 || !S_ISREG (info.st_mode))
        return std::nullopt;

    // Read straight into a buffer sized from the length the file has now (it may change
    // while it is read): grown read by read, the data would be copied over and over.
    size_t capacity = std::min ((size_t) info.st_size, limit) + 1, size = 0;
    juce::HeapBlock<char> data (capacity);

    // Reads at most one byte past the limit, so that a file growing while it is read
    // cannot keep the caller busy.
    while (size <= limit)
    {
        if (size == capacity)
        {
            capacity = std::min (2 * capacity, limit + 1);
            data.realloc (capacity);
        }

        const auto got = ::read (in.get(), data + size, capacity - size);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
            break;

        size += (size_t) got;
    }

    if (size > limit)
        return std::nullopt;

    return juce::String::createStringFromData (data, (int) size);
}
