// Runs a libFuzzer harness over the files named on the command line, for compilers without libFuzzer: every file
// is handed to LLVMFuzzerTestOneInput once, so a crash or sanitizer report on a corpus file fails the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        std::ifstream file (argv[i], std::ios::binary);
        if (! file)
        {
            std::fprintf (stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput (bytes.data(), bytes.size());
    }
    return 0;
}
