// Runs every kept input of one harness through the harness function, in the ordinary test build: the crash
// inputs the fuzzing found stay fixed, under the sanitizers of whichever build runs this.
#include "FuzzSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
std::vector<std::filesystem::path> corpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator (TESSARY_FUZZ_CORPUS))
        if (entry.is_regular_file())
            files.push_back (entry.path());
    std::sort (files.begin(), files.end());
    return files;
}

// Named after the harness, so that each replay shows apart from the others in the test list.
TEST (FuzzCorpusReplay, TESSARY_FUZZ_HARNESS)
{
    const auto files = corpusFiles();
    ASSERT_FALSE (files.empty()) << "no inputs in " << TESSARY_FUZZ_CORPUS;

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.filename().string());
        std::ifstream in (file, std::ios::binary);
        const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        EXPECT_EQ (LLVMFuzzerTestOneInput (bytes.data(), bytes.size()), 0);
    }
}
} // namespace
