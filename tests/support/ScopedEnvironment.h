#pragma once

#include <optional>
#include <string>

namespace tessary::test
{
/** Sets (or, given no value, unsets) an environment variable for the life of the object, then restores it. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};
} // namespace tessary::test
