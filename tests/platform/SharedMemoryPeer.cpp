// A second process for the shared-memory tests.
//   SharedMemoryPeer read <name> <size>          maps the block and prints its bytes in hex
//   SharedMemoryPeer write <name> <size> <hex>   maps the block and writes the bytes, then prints them
// A block this process has to initialise itself is filled with 0xEE, so the test can tell.
#include "platform/system/SharedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main (int argc, char** argv)
{
    if (argc < 4)
        return 2;

    const std::string mode = argv[1];
    const auto size = static_cast<std::size_t> (std::strtoul (argv[3], nullptr, 10));
    auto block = tessary::platform::SharedMemoryBlock::openOrCreate (
        argv[2], size, [] (void* bytes, std::size_t length) { std::memset (bytes, 0xEE, length); });

    if (block == nullptr)
        return 3;

    auto* bytes = static_cast<unsigned char*> (block->getData());

    if (mode == "write" && argc == 5)
    {
        const std::string hex = argv[4];

        for (std::size_t i = 0; i < size && 2 * i + 1 < hex.size(); ++i)
            bytes[i] = static_cast<unsigned char> (std::stoul (hex.substr (2 * i, 2), nullptr, 16));
    }

    for (std::size_t i = 0; i < size; ++i)
        std::printf ("%02x", bytes[i]);

    std::printf ("\n");
    return 0;
}
