// Benchmark (not a test), driven by tools/bench-module-info.sh.
//
//   ov_bench_module_info write <folder>
//     Makes one home folder per shape, <folder>/<shape>, each with a VST3 bundle whose
//     module information is that shape: "normal" is the file the carried archive
//     installs, every other shape (tests/ModuleInfoShapes.h) is exactly as large as the
//     largest file the reader accepts. Prints the shape names, one a line.
//
//   ov_bench_module_info read <home>
//     Reads the VST3 bundle's state in <home> as each paint of its card does, again and
//     again for at least a tenth of a second (at least once), and prints the
//     milliseconds per read and the version read (its first 20 characters).
#include "BinaryData.h"
#include "installer/BundleDetection.h"
#include "installer/ModuleInfo.h"
#include "tests/ModuleInfoShapes.h"

#include <chrono>
#include <iostream>
#include <string>

namespace
{
const char* const moduleInfoPath = ".vst3/Lumbra.vst3/Contents/Resources/moduleinfo.json";

std::string carriedModuleInfo()
{
    juce::ZipFile zip (new juce::MemoryInputStream (BinaryData::vst3_zip, (size_t) BinaryData::vst3_zipSize, false),
                       true);
    const auto* entry = zip.getEntry ("Lumbra.vst3/Contents/Resources/moduleinfo.json");
    const std::unique_ptr<juce::InputStream> in (entry != nullptr ? zip.createStreamForEntry (*entry) : nullptr);
    return in != nullptr ? in->readEntireStreamAsString().toStdString() : std::string();
}

struct Shape
{
    const char* name;
    std::string text;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> all{{"normal", carriedModuleInfo()}};

    for (const auto& shape : hardModuleInfoShapes())
        all.push_back ({shape.name, shape.make (moduleInfoSizeLimit).text});

    return all;
}

int write (const juce::File& folder)
{
    for (const auto& shape : shapes())
    {
        const auto info = folder.getChildFile (shape.name).getChildFile (moduleInfoPath);

        if (!info.getParentDirectory().createDirectory() ||
            !info.replaceWithData (shape.text.data(), shape.text.size()))
        {
            std::cerr << "cannot write " << info.getFullPathName() << "\n";
            return 1;
        }

        std::cout << shape.name << "\n";
    }

    return 0;
}

int read (const juce::File& home)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto folder = home.getChildFile (".vst3");
    int reads = 0;
    BundleState state;

    do
    {
        state = detectBundle (folder, "Lumbra", "1.0.0", 0);
        ++reads;
    } while (Clock::now() - start < std::chrono::milliseconds (100));

    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    std::cout << elapsed.count() / reads << " " << state.installedVersion.substring (0, 20) << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String mode (argc == 3 ? argv[1] : "");
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (argc == 3 ? argv[2] : "");

    if (mode == "write")
        return write (path);

    if (mode == "read")
        return read (path);

    std::cerr << "usage: ov_bench_module_info write <folder> | read <home>\n";
    return 2;
}
