#pragma once

#include <cstddef>

namespace tessary::platform
{
/** Fills `size` bytes at `destination` from the operating system's cryptographically secure generator.
    Returns false (with the bytes in an unspecified state) only when the generator cannot be read.
    Any thread; may block briefly at early boot until the generator is seeded. */
bool fillRandomBytes (void* destination, std::size_t size);
} // namespace tessary::platform
