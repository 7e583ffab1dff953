// Any bytes as an encrypted block under a fixed key, and as a plaintext sealed and opened again.
#include "FuzzSupport.h"

#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint8_t> key (32, 0x5A);

    juce::MemoryBlock block (data, size);
    if (! decryptData (key, block) && block != juce::MemoryBlock (data, size))
        __builtin_trap(); // a refused block must stay as it was

    // An empty plaintext seals into a block of 28 bytes, which decryption refuses by design.
    juce::MemoryBlock sealed (data, size);
    if (! encryptData (key, sealed) || sealed.getSize() != size + 28)
        __builtin_trap();
    if (size > 0 && (! decryptData (key, sealed) || sealed != juce::MemoryBlock (data, size)))
        __builtin_trap();
    return 0;
}
