/*
 * Saves a variable's old value before changing it and puts that state back on destruction.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

namespace tessary::test
{
ScopedEnvironment::ScopedEnvironment (std::string nameIn, std::optional<std::string> value) : name (std::move (nameIn))
{
    // The text is copied at once, since a later setenv may invalidate getenv's pointer.
    if (const char* old = std::getenv (name.c_str()))
        previous = old;

    if (value.has_value())
        ::setenv (name.c_str(), value->c_str(), 1);
    else
        ::unsetenv (name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (previous.has_value())
        ::setenv (name.c_str(), previous->c_str(), 1);
    else
        ::unsetenv (name.c_str());
}
} // namespace tessary::test
