// Writes the embedded-resource table: a header with one pointer and one compile-time
// size per file, an assembler file that pulls the bytes in with .incbin, and the two
// name lookups. Embedding through the assembler keeps builds with large archives at a
// few seconds, where a generated C++ array of the same bytes takes minutes to compile.
//
// usage: resgen <output-folder> <file>...   (files in table order)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Resource
{
    std::string name;         // identifier, e.g. vst3_zip
    std::string originalName; // file name, e.g. vst3.zip
    fs::path path;
    std::uintmax_t size = 0;
    std::uint32_t hash = 0;
};

std::string identifierFor (const std::string& fileName)
{
    std::string id;

    for (char c : fileName)
    {
        if (c == '.')
            id += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            id += c;
    }

    if (id.empty() || (id[0] >= '0' && id[0] <= '9'))
        id = "_" + id;

    return id;
}

// Same rule as the lookup at run time: h = 31 h + byte, bytes read as signed.
std::uint32_t hashOf (const std::string& name)
{
    std::uint32_t h = 0;

    for (char c : name)
        h = 31u * h + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (c)));

    return h;
}

std::string cString (const std::string& s)
{
    std::string out = "\"";

    for (unsigned char c : s)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char> (c);
        }
        else if (c < 0x20 || c >= 0x7f)
        {
            char buf[8];
            std::snprintf (buf, sizeof (buf), "\\%03o", c);
            out += buf;
        }
        else
        {
            out += static_cast<char> (c);
        }
    }

    return out + "\"";
}

// Only rewrite a file when its content changes, so unchanged resources do not
// trigger recompilation of everything that includes the header.
bool writeIfChanged (const fs::path& path, const std::string& content)
{
    {
        std::ifstream in (path, std::ios::binary);

        if (in)
        {
            std::stringstream existing;
            existing << in.rdbuf();

            if (existing.str() == content)
                return true;
        }
    }

    const auto temp = path.string() + ".tmp";

    {
        std::ofstream out (temp, std::ios::binary | std::ios::trunc);
        out << content;

        if (! out)
            return false;
    }

    std::error_code ec;
    fs::rename (temp, path, ec);
    return ! ec;
}

std::string makeHeader (const std::vector<Resource>& resources)
{
    std::ostringstream h;
    h << "// Generated at build time; do not edit.\n#pragma once\n\nnamespace BinaryData\n{\n";

    for (const auto& r : resources)
        h << "    extern const char* " << r.name << ";\n"
          << "    const int " << r.name << "Size = " << r.size << ";\n\n";

    h << "    const int namedResourceListSize = " << resources.size() << ";\n"
      << "    extern const char* namedResourceList[];\n"
      << "    extern const char* originalFilenames[];\n\n"
      << "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n"
      << "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
      << "}\n";
    return h.str();
}

std::string makeAssembly (const std::vector<Resource>& resources)
{
    std::ostringstream s;
    s << "/* Generated at build time; do not edit. */\n"
      << "    .section .rodata.ov_resources, \"a\", @progbits\n";

    for (std::size_t i = 0; i < resources.size(); ++i)
    {
        const auto symbol = "ov_resource_" + std::to_string (i);
        s << "    .global " << symbol << "\n"
          << "    .type " << symbol << ", @object\n"
          << "    .balign 16\n"
          << symbol << ":\n"
          << "    .incbin " << cString (resources[i].path.string()) << "\n"
          // A trailing zero lets text resources be read as C strings; it is not counted.
          << "    .byte 0\n"
          << "    .size " << symbol << ", . - " << symbol << "\n";
    }

    s << "    .section .note.GNU-stack, \"\", @progbits\n";
    return s.str();
}

std::string makeSource (const std::vector<Resource>& resources)
{
    std::ostringstream c;
    c << "// Generated at build time; do not edit.\n#include \"BinaryData.h\"\n#include <cstdint>\n\n";

    c << "extern \"C\"\n{\n";
    for (std::size_t i = 0; i < resources.size(); ++i)
        c << "    extern const char ov_resource_" << i << "[];\n";
    c << "}\n\nnamespace BinaryData\n{\n";

    for (std::size_t i = 0; i < resources.size(); ++i)
        c << "    const char* " << resources[i].name << " = ov_resource_" << i << ";\n";

    c << "\n    const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n    {\n"
      << "        std::uint32_t hash = 0;\n\n"
      << "        if (resourceNameUTF8 != nullptr)\n"
      << "            while (*resourceNameUTF8 != 0)\n"
      << "                hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*resourceNameUTF8++)));\n\n"
      << "        switch (hash)\n        {\n";

    for (const auto& r : resources)
        c << "            case 0x" << std::hex << r.hash << std::dec << "u:  numBytes = " << r.name << "Size; return "
          << r.name << ";\n";

    c << "            default: break;\n        }\n\n        numBytes = 0;\n        return nullptr;\n    }\n\n";

    c << "    const char* namedResourceList[] =\n    {\n";
    for (const auto& r : resources)
        c << "        " << cString (r.name) << ",\n";
    c << "    };\n\n    const char* originalFilenames[] =\n    {\n";
    for (const auto& r : resources)
        c << "        " << cString (r.originalName) << ",\n";
    c << "    };\n\n";

    c << "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n    {\n"
      << "        if (resourceNameUTF8 == nullptr)\n            return nullptr;\n\n"
      << "        for (int i = 0; i < namedResourceListSize; ++i)\n"
      << "        {\n"
      << "            const char* a = namedResourceList[i];\n"
      << "            const char* b = resourceNameUTF8;\n\n"
      << "            while (*a != 0 && *a == *b)\n"
      << "            {\n                ++a;\n                ++b;\n            }\n\n"
      << "            if (*a == *b)\n                return originalFilenames[i];\n"
      << "        }\n\n        return nullptr;\n    }\n}\n";
    return c.str();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: resgen <output-folder> <file>...\n";
        return 2;
    }

    const fs::path outDir = argv[1];
    std::vector<Resource> resources;
    std::set<std::string> names;
    std::set<std::uint32_t> hashes;

    for (int i = 2; i < argc; ++i)
    {
        Resource r;
        r.path = fs::absolute (argv[i]);
        r.originalName = r.path.filename().string();
        r.name = identifierFor (r.originalName);
        r.hash = hashOf (r.name);

        std::error_code ec;
        r.size = fs::file_size (r.path, ec);

        if (ec)
        {
            std::cerr << "resgen: cannot read " << r.path << ": " << ec.message() << "\n";
            return 1;
        }

        if (r.size > 0x7fffffff)
        {
            std::cerr << "resgen: " << r.path << " is too large for an int size\n";
            return 1;
        }

        // The lookup switches on the hash alone, so names must never collide, and the
        // empty name (hash 0) must never match.
        if (! names.insert (r.name).second || r.hash == 0 || ! hashes.insert (r.hash).second)
        {
            std::cerr << "resgen: resource name " << r.name << " is duplicated or its hash collides\n";
            return 1;
        }

        resources.push_back (std::move (r));
    }

    fs::create_directories (outDir);

    if (! writeIfChanged (outDir / "BinaryData.h", makeHeader (resources))
        || ! writeIfChanged (outDir / "BinaryData.S", makeAssembly (resources))
        || ! writeIfChanged (outDir / "BinaryData.cpp", makeSource (resources)))
    {
        std::cerr << "resgen: cannot write to " << outDir << "\n";
        return 1;
    }

    return 0;
}
