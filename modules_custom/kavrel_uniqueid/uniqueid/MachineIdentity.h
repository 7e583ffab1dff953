#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** The identity that names this device to the web service and keys the HRTF files: the encoded machine
    GUID ("W" + nine upper-case hex digits), or getTpmDeviceId() when the GUID cannot be read. Any thread. */
juce::String getDeviceId();

/** The identity that keys the user-data file and gives the fallback HRTF key: the encoded Base64 text of
    the TPM endorsement key's modulus, or, without a TPM key, "J" followed by the first local machine id
    ("J" alone when there is none). Any thread. */
juce::String getTpmDeviceId();

/** The 256-byte modulus of the TPM's endorsement key, most significant byte first, or an empty vector when
    there is no usable key (none, a short one, or all zeros). Any thread. */
std::vector<std::uint8_t> getTpmEndorsementKey();
