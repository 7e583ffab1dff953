#pragma once

#include <cstdint>
#include <vector>

namespace tessary::platform
{
/** The modulus of the TPM's RSA-2048 endorsement key: 256 bytes, most significant first, or empty when the
    machine offers no TPM key. This platform has no TPM stack, so it is empty unless a test supplies one.
    Any thread; calls are serialised by one process-wide lock, as a TPM exchange must be. */
std::vector<std::uint8_t> readEndorsementKeyModulus();

/** Test hook: make readEndorsementKeyModulus return `modulus` (an empty vector restores "no TPM"). */
void setEndorsementKeyModulusForTesting (std::vector<std::uint8_t> modulus);
} // namespace tessary::platform
