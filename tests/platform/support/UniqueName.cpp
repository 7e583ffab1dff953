/*
 * Joins prefix, process id and a random number, to keep processes and calls apart.
 */
#include "UniqueName.h"

#include <random>
#include <unistd.h>

namespace tessary::test
{
std::string makeUniqueName (std::string_view prefix)
{
    std::random_device entropy;
    return std::string (prefix) + "-" + std::to_string (::getpid()) + "-" + std::to_string (entropy());
}
} // namespace tessary::test
