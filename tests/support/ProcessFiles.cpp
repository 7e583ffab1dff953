#include "ProcessFiles.h"

#include <fstream>
#include <sstream>

namespace tessary::test
{
std::string readProcessFile (const std::filesystem::path& file)
{
    std::ifstream stream (file);
    std::ostringstream text;

    // Copying a buffer catches what its reading throws and says so in the failure state.
    if (! stream || ! (text << stream.rdbuf()))
        return {};

    return text.str();
}
} // namespace tessary::test
