#pragma once

#include <filesystem>

namespace tessary::test
{
/** A fresh, empty folder under the system's temporary folder, removed with everything in it when the
    object goes. Each test that touches files gets its own, so tests never see each other's data. */
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();

    TemporaryDirectory (const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator= (const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const noexcept { return folder; }

private:
    std::filesystem::path folder;
};
} // namespace tessary::test
