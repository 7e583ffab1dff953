// The framework's binary value-tree form, checked before the framework reads it from a stored file.
#pragma once

#include <cstddef>

namespace tessary
{
/** Nesting of trees and arrays deeper than this is refused: the framework's reader recurses once per level. */
inline constexpr int maxValueTreeDepth = 32;

/** Counts of properties, children or array elements above this are refused, whatever room the data has. */
inline constexpr int maxValueTreeCount = 100000;

/** True when the framework's `ValueTree::readFromData` can read the tree at the start of `data` without reading
    past `size`, asking for more room than the data can fill, or converting malformed UTF-8; bytes after the
    tree are not looked at, as the framework ignores them.

    The framework trusts the counts and sizes it reads: a few bytes can make it reserve gigabytes, grow an array
    past its limit, or spin through billions of reads past the end, each returning zero. So every count and
    size is checked against the bytes that are left before anything is allocated, and forms the framework's
    writer never produces (negative counts, empty or repeated names, empty types, sizes that disagree with
    their value, unknown kinds) are refused too, as are numbers that are not finite, which no state holds and
    which the framework's conversions to integers and texts cannot take. */
bool canReadValueTreeData (const void* data, std::size_t size);
} // namespace tessary
