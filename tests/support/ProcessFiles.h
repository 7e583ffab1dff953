#pragma once

#include <filesystem>
#include <string>

namespace tessary::test
{
/** The whole text of a file under /proc, or an empty text when it cannot be read. A process or thread that
    ends between the opening and the reading leaves its file unreadable (the read fails with ESRCH, which a
    stream iterator throws as an exception): that reads as a process already gone. */
std::string readProcessFile (const std::filesystem::path& file);
} // namespace tessary::test
