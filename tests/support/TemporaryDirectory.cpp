/*
 * Makes a randomly named folder on construction and deletes it with its content on destruction.
 */
#include "TemporaryDirectory.h"

#include <random>
#include <stdexcept>
#include <string>

namespace tessary::test
{
TemporaryDirectory::TemporaryDirectory()
{
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = base / ("tessary-test-" + std::to_string (entropy()));

        // False means that a folder of that name already exists, so another number is tried.
        if (std::filesystem::create_directory (candidate))
        {
            folder = std::move (candidate);
            return;
        }
    }

    throw std::runtime_error ("cannot create a temporary folder");
}

TemporaryDirectory::~TemporaryDirectory()
{
    // Passing an error code keeps a failed removal from throwing in the destructor.
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace tessary::test
