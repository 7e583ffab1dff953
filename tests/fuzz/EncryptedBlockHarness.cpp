// Any bytes as an encrypted block under a fixed key, and as a plaintext sealed and opened again.
#include "FuzzSupport.h"

#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"

#include <cstring>
#include <vector>

namespace
{
// The framework's own comparison hands memcmp a null pointer for empty blocks.
bool holds (const juce::MemoryBlock& block, const std::uint8_t* data, std::size_t size)
{
    return block.getSize() == size && (size == 0 || std::memcmp (block.getData(), data, size) == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint8_t> key (32, 0x5A);

    juce::MemoryBlock block (data, size);
    if (! decryptData (key, block) && ! holds (block, data, size))
        __builtin_trap(); // a refused block must stay as it was

    // An empty plaintext seals into a block of 28 bytes, which decryption refuses by design.
    juce::MemoryBlock sealed (data, size);
    if (! encryptData (key, sealed) || sealed.getSize() != size + 28)
        __builtin_trap();
    if (size > 0 && (! decryptData (key, sealed) || ! holds (sealed, data, size)))
        __builtin_trap();
    return 0;
}
