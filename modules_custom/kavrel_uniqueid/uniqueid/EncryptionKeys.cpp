/*
 * Builds 32-byte keys by hashing identity text with SHA-256, a length that encryptData and
 * decryptData accept. The same identity must give the same bytes each time, or data sealed earlier
 * no longer opens.
 */
#include "kavrel_uniqueid/uniqueid/EncryptionKeys.h"

#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
std::vector<std::uint8_t> sha256Of (const juce::MemoryBlock& bytes)
{
    const auto digest = juce::SHA256 (bytes).getRawData();
    const auto* first = static_cast<const std::uint8_t*> (digest.getData());
    return { first, first + digest.getSize() };
}

void appendUtf8 (juce::MemoryBlock& bytes, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    bytes.append (utf8.getAddress(), utf8.sizeInBytes() - 1); // without the terminating zero
}
} // namespace

std::vector<std::uint8_t> makeUserDataKey()
{
    return makeUserDataKey (getTpmDeviceId());
}

std::vector<std::uint8_t> makeUserDataKey (const juce::String& tpmDeviceId)
{
    juce::MemoryBlock bytes;
    // The identity goes in before the image; swapping the two would change the key.
    appendUtf8 (bytes, tpmDeviceId);
    const auto image = getUserDataKeyImage();
    bytes.append (image.data(), image.size());
    return sha256Of (bytes);
}

std::vector<std::uint8_t> makeHrtfFileKey (const juce::String& deviceId)
{
    juce::MemoryBlock bytes;
    // The id is followed by its lower-case form, so "W1A" is hashed as "W1Aw1a".
    appendUtf8 (bytes, deviceId + deviceId.toLowerCase());
    return sha256Of (bytes);
}
