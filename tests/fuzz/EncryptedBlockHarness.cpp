// Any bytes as an encrypted block under a fixed key, and as a plaintext sealed under it and opened again. Opened,
// they are also the content of the user-data file, read as its load reads what the block's integrity check lets
// through: bytes that were not sealed under the key never pass that check, so only sealing them reaches the reader.
#include "FuzzSupport.h"

#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"
#include "state/UserDataFile.h"

#include <cstring>
#include <vector>

namespace
{
const std::vector<std::uint8_t> key (32, 0x5A);

// The framework's own comparison hands memcmp a null pointer for empty blocks.
bool holds (const juce::MemoryBlock& block, const std::uint8_t* data, std::size_t size)
{
    return block.getSize() == size && (size == 0 || std::memcmp (block.getData(), data, size) == 0);
}

/** The bytes as they came: a refused block must stay as it was. */
void openAsBlock (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock block (data, size);
    if (! decryptData (key, block) && ! holds (block, data, size))
        __builtin_trap();
}

/** The bytes sealed, and the block opened again: it gives them back. An empty plaintext seals into a block of 28
    bytes, which decryption refuses by design, and which no save writes. */
juce::MemoryBlock sealAndOpen (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryBlock block (data, size);
    if (! encryptData (key, block) || block.getSize() != size + 28)
        __builtin_trap();
    if (size > 0 && (! decryptData (key, block) || ! holds (block, data, size)))
        __builtin_trap();
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    openAsBlock (data, size);

    // In memory rather than through a file: the file's load adds only the reading of its bytes, and a file written
    // for every input would slow the fuzzing several times over.
    const auto opened = sealAndOpen (data, size);
    if (size > 0)
        tessary::UserDataFile::readPlaintext (opened);
    return 0;
}
