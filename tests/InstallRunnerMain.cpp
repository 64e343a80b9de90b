// Installs or uninstalls one bundle through the same functions as the INSTALL tile, as a
// process of its own, for tests that run several at once or kill one part way:
//
//     ov_install_runner install <bundle-path> [archive.zip]
//     ov_install_runner uninstall <bundle-path>
//
// Without an archive, the embedded one of the bundle's format is used. The exit status
// is 0 when the install or uninstall reported success, 1 when it reported failure.
#include "installer/Install.h"
#include "installer/MainComponent.h"

#include <fcntl.h>
#include <iostream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The archive file mapped read-only, as the embedded ones lie in the program.
Archive mapArchive (const char* path)
{
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    struct stat info = {};

    if (fd < 0 || ::fstat (fd, &info) != 0 || info.st_size == 0)
        return {};

    auto* data = ::mmap (nullptr, (size_t) info.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close (fd);
    return data == MAP_FAILED ? Archive{} : Archive{static_cast<const char*> (data), (size_t) info.st_size, true};
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String action = argc > 2 ? argv[1] : "";

    if ((action != "install" && action != "uninstall") || argc > 4)
    {
        std::cerr << "usage: ov_install_runner install|uninstall <bundle-path> [archive.zip]\n";
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);

    if (action == "uninstall")
        return removeBundle (bundle) ? 0 : 1;

    Archive archive;

    if (argc == 4)
    {
        archive = mapArchive (argv[3]);
    }
    else
    {
        const auto format = format_extensions.indexOf (bundle.getFileExtension());
        archive = format >= 0 ? embeddedArchives()[(size_t) format] : Archive{};
    }

    if (archive.data == nullptr)
    {
        std::cerr << "ov_install_runner: no archive for " << argv[2] << "\n";
        return 2;
    }

    return installBundle (bundle, archive) ? 0 : 1;
}
