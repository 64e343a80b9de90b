/*
 * Owns one POSIX file descriptor, -1 meaning none: it is closed on destruction or when another is
 * moved in, and release hands it over unclosed.
 */
#pragma once

#include <unistd.h>

// Owns one open file descriptor and closes it however the scope ends.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd (int fd) : descriptor (fd) {}
    UniqueFd (UniqueFd&& other) noexcept : descriptor (other.release()) {}
    UniqueFd (const UniqueFd&) = delete;
    UniqueFd& operator= (const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    UniqueFd& operator= (UniqueFd&& other) noexcept
    {
        // Without this check a self-move would close the descriptor and then keep its stale
        // number.
        if (this != &other)
        {
            reset();
            descriptor = other.release();
        }

        return *this;
    }

    int get() const { return descriptor; }
    bool isValid() const { return descriptor >= 0; }

    int release()
    {
        const int fd = descriptor;
        descriptor = -1;
        return fd;
    }

private:
    void reset()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    int descriptor = -1;
};
