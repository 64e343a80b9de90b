// Installs or uninstalls one bundle through the same functions as the INSTALL tile, as a
// process of its own, for tests that run several at once or kill one part way:
//
//     ov_install_runner install <bundle-path> [archive.zip]
//     ov_install_runner uninstall <bundle-path>
//     ov_install_runner start <bundle-path>
//     ov_install_runner install-formats <vst3-folder> <clap-folder> <lv2-folder> [vst3.zip clap.zip lv2.zip]
//
// Without an archive, the embedded one of the bundle's format is used. "start" does what
// the screen does with the bundle's folder when the program starts, before it shows
// anything; "install-formats" installs the three formats side by side, as the INSTALL tile
// does with all three selected. The exit status is 0 when the action
// reported success, 1 when it reported failure.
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
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (action == "install-formats" && (argc == 5 || argc == 8))
    {
        std::array<bool, 3> selected { true, true, true };
        const std::array<juce::File, 3> folders { here.getChildFile (argv[2]), here.getChildFile (argv[3]),
                                                  here.getChildFile (argv[4]) };
        auto archives = embeddedArchives();

        for (size_t format = 0; argc == 8 && format < archives.size(); ++format)
            if ((archives[format] = mapArchive (argv[5 + format])).data == nullptr)
                return 2;

        const auto failed = installFormats (selected, folders, "Lumbra", false, archives).failedFormats;

        for (auto format : failed)
            std::cerr << "ov_install_runner: " << format_names[format] << " failed\n";

        return failed.isEmpty() ? 0 : 1;
    }

    if ((action != "install" && action != "uninstall" && action != "start") || argc > 4)
    {
        std::cerr << "usage: ov_install_runner install|uninstall|start <bundle-path> [archive.zip]\n"
                     "       ov_install_runner install-formats <vst3-folder> <clap-folder> <lv2-folder> [vst3.zip clap.zip lv2.zip]\n";
        return 2;
    }

    const auto bundle = here.getChildFile (argv[2]);

    if (action == "uninstall")
        return removeBundle (bundle) ? 0 : 1;

    if (action == "start")
    {
        const auto format = format_extensions.indexOf (bundle.getFileExtension());

        if (format < 0 || bundle.getFileNameWithoutExtension() != "Lumbra")
            return 2;

        std::array<juce::File, 3> folders;
        folders[(size_t) format] = bundle.getParentDirectory();
        recoverSetAsideBundles (folders, "Lumbra");
        return 0;
    }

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
