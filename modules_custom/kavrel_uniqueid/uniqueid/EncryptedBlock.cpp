/*
 * Seals and opens memory blocks with AES-GCM from mbed TLS, laid out as nonce, ciphertext and tag.
 * encryptData draws a random nonce and hands over to encryptDataWithNonce; decryptData splits the
 * same layout again. Both directions work in a second buffer and swap it in only after the cipher
 * succeeds, which is what keeps the caller's block intact on failure.
 */
#include "kavrel_uniqueid/uniqueid/EncryptedBlock.h"

#include "platform/system/SecureRandom.h"

#include <mbedtls/gcm.h>

namespace
{
constexpr std::size_t nonceSize = 12;
constexpr std::size_t tagSize = 16;

bool isAesKeyLength (std::size_t length) noexcept
{
    return length == 16 || length == 24 || length == 32;
}

/** One GCM context under one key, freed on every path. */
class GcmContext
{
public:
    explicit GcmContext (const std::vector<std::uint8_t>& key)
    {
        // Initialising comes before the key check, so the destructor can free the context even
        // when the key was refused. The key length is passed in bits: 32 bytes become 256.
        mbedtls_gcm_init (&context);
        ready = isAesKeyLength (key.size())
                && mbedtls_gcm_setkey (&context, MBEDTLS_CIPHER_ID_AES, key.data(),
                                       static_cast<unsigned int> (key.size() * 8))
                       == 0;
    }

    ~GcmContext() { mbedtls_gcm_free (&context); }

    // The context owns memory allocated by mbed TLS, so a copy would free it twice.
    GcmContext (const GcmContext&) = delete;
    GcmContext& operator= (const GcmContext&) = delete;

    bool isReady() const noexcept { return ready; }
    mbedtls_gcm_context* get() noexcept { return &context; }

private:
    mbedtls_gcm_context context;
    bool ready = false;
};

// mbed TLS wants a valid pointer even for zero bytes; an empty MemoryBlock has none.
const unsigned char* bytesOf (const juce::MemoryBlock& block, std::size_t offset = 0)
{
    static const unsigned char nothing = 0;
    return block.getSize() > offset ? static_cast<const unsigned char*> (block.getData()) + offset : &nothing;
}
} // namespace

bool encryptDataWithNonce (const std::vector<std::uint8_t>& key,
                           const std::uint8_t (&nonce)[12],
                           juce::MemoryBlock& block)
{
    GcmContext gcm (key);

    if (! gcm.isReady())
        return false;

    const auto plainSize = block.getSize();
    // A plaintext of 100 bytes gives 128: nonce at 0, ciphertext at 12, tag at 112. decryptData
    // depends on these offsets.
    juce::MemoryBlock sealed (nonceSize + plainSize + tagSize, false);
    auto* out = static_cast<unsigned char*> (sealed.getData());
    std::memcpy (out, nonce, nonceSize);

    if (mbedtls_gcm_crypt_and_tag (gcm.get(), MBEDTLS_GCM_ENCRYPT, plainSize, nonce, nonceSize, nullptr, 0,
                                   bytesOf (block), out + nonceSize, tagSize, out + nonceSize + plainSize)
        != 0)
        return false;

    block.swapWith (sealed);
    return true;
}

bool encryptData (const std::vector<std::uint8_t>& key, juce::MemoryBlock& block)
{
    std::uint8_t nonce[nonceSize];

    if (! tessary::platform::fillRandomBytes (nonce, sizeof (nonce)))
        return false;

    return encryptDataWithNonce (key, nonce, block);
}

bool decryptData (const std::vector<std::uint8_t>& key, juce::MemoryBlock& block)
{
    // This also keeps the subtraction below from wrapping. The smallest block let through has 29
    // bytes and holds one byte of ciphertext.
    if (block.getSize() <= nonceSize + tagSize)
        return false;

    GcmContext gcm (key);

    if (! gcm.isReady())
        return false;

    const auto plainSize = block.getSize() - nonceSize - tagSize;
    const auto* in = bytesOf (block);
    juce::MemoryBlock plain (plainSize, false);

    // The tag is verified as part of this call, and a mismatch returns non-zero, so the output is
    // discarded with the local buffer.
    if (mbedtls_gcm_auth_decrypt (gcm.get(), plainSize, in, nonceSize, nullptr, 0, in + nonceSize + plainSize, tagSize,
                                  in + nonceSize, static_cast<unsigned char*> (plain.getData()))
        != 0)
        return false;

    block.swapWith (plain);
    return true;
}
