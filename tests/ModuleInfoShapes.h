#pragma once

#include <functional>
#include <string>
#include <vector>

// Module information in the shapes that make a JSON reader work hardest, made at any
// size: the unit tests read each one at the size limit and just over it, and
// tools/bench_module_info.cpp times them against a normal file.
struct ModuleInfoSample
{
    std::string text;
    std::string version; // what the card shows
};

struct ModuleInfoShape
{
    const char* name;
    std::function<ModuleInfoSample (size_t size)> make; // a text of exactly `size` bytes
};

// The opening text, then as many units as fit (the i-th is unit (i)), then blanks and the
// closing text, for exactly `size` bytes.
inline std::string filledText (const std::string& head, const std::function<std::string (int)>& unit,
                               const std::string& tail, size_t size)
{
    auto text = head;

    for (int i = 0;; ++i)
    {
        const auto next = unit (i);

        if (text.size() + next.size() + tail.size() > size)
            break;

        text += next;
    }

    return text + std::string (size - text.size() - tail.size(), ' ') + tail;
}

inline std::vector<ModuleInfoShape> hardModuleInfoShapes()
{
    const auto repeated = [] (std::string unit) { return [unit] (int) { return unit; }; };
    const auto versionFirst = [] (const std::string& version, const std::string& head,
                                  std::function<std::string (int)> unit, const std::string& tail) {
        return [=] (size_t size) { return ModuleInfoSample{filledText (head, unit, tail, size), version}; };
    };
    // Arrays inside the top-level object down to the nesting limit of 256 levels.
    const auto deepest = std::string (255, '[') + std::string (255, ']');

    return {
        // A number "Version" is shown as written, which the numbers after it must not slow.
        {"numbers", versionFirst ("2.5", "{\"Version\": 2.5, \"a\": [1", repeated (",1"), "]}")},
        {"members",
         versionFirst (
             "2.5", "{\"Version\": \"2.5\"", [] (int i) { return ", \"m" + std::to_string (i) + "\": 0"; }, "}")},
        {"string", versionFirst ("2.5", "{\"Version\": \"2.5\", \"Notes\": \"",
                                 repeated ("Lumbra \\\"delay\\\" \\u00e9\\n "), "\"}")},
        {"nesting", versionFirst ("2.5", "{\"Version\": \"2.5\"", repeated (", \"a\": " + deepest), "}")},
        {"long-version",
         [repeated] (size_t size)
         {
             const std::string head = "{\"Version\": \"", tail = "\"}";
             auto text = filledText (head + "2.5", repeated (".0"), tail, size);
             auto version = text.substr (head.size(), text.size() - head.size() - tail.size());
             return ModuleInfoSample{std::move (text), std::move (version)};
         }},
    };
}
