#pragma once

#include <string>
#include <string_view>

namespace tessary::test
{
/** `prefix` followed by this process's id and a random number: a name no parallel test uses. */
std::string makeUniqueName (std::string_view prefix);
} // namespace tessary::test
