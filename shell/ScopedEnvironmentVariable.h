#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Gives an environment variable a value, or removes it, for the lifetime of this object,
// then puts back what was there before. Only for code that runs while no other thread can
// read the environment.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (std::string variableName, const std::optional<std::string>& value)
        : name (std::move (variableName))
    {
        if (const auto* previous = std::getenv (name.c_str()))
            previousValue = previous;

        set (value);
    }

    ~ScopedEnvironmentVariable() { set (previousValue); }

private:
    void set (const std::optional<std::string>& value) const
    {
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    }

    const std::string name;
    std::optional<std::string> previousValue;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
