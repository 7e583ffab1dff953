/*
 * Chooses the identity of this device from the machine GUID or the TPM's endorsement key. Each
 * source falls back in one direction only, from getDeviceId to getTpmDeviceId and from there to
 * the local ids, so the calls cannot loop.
 */
#include "kavrel_uniqueid/uniqueid/MachineIdentity.h"

#include "kavrel_uniqueid/uniqueid/EncodedId.h"
#include "platform/system/MachineGuid.h"
#include "platform/system/Tpm.h"

#include <algorithm>

namespace
{
constexpr std::size_t endorsementKeyModulusSize = 256;
} // namespace

juce::String getDeviceId()
{
    const auto machineGuid = tessary::platform::readMachineGuid();

    if (! machineGuid.has_value())
        return getTpmDeviceId();

    return getEncodedIdString (juce::String::fromUTF8 (machineGuid->data(), static_cast<int> (machineGuid->size())));
}

juce::String getTpmDeviceId()
{
    const auto modulus = getTpmEndorsementKey();

    if (! modulus.empty())
    {
        juce::MemoryOutputStream base64Text;
        juce::Base64::convertToBase64 (base64Text, modulus.data(), modulus.size());
        return getEncodedIdString (base64Text.toString());
    }

    // Indexing an empty juce::StringArray yields an empty string, which is how "J" alone arises.
    // Otherwise the result has eleven characters, "J" before "W" and nine digits.
    return "J" + getLocalMachineIds()[0];
}

std::vector<std::uint8_t> getTpmEndorsementKey()
{
    auto modulus = tessary::platform::readEndorsementKeyModulus();

    const bool usable = modulus.size() == endorsementKeyModulusSize
                        && std::any_of (modulus.begin(), modulus.end(), [] (std::uint8_t byte) { return byte != 0; });

    if (! usable)
        modulus.clear();

    return modulus;
}
