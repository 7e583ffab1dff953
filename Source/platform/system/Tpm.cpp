/*
 * Keeps one process-wide modulus behind a mutex; reading returns a copy, so a later set cannot
 * change what a caller already holds.
 */
#include "platform/system/Tpm.h"

#include <mutex>

namespace tessary::platform
{
namespace
{
std::mutex tpmLock;
std::vector<std::uint8_t> suppliedModulus;
} // namespace

std::vector<std::uint8_t> readEndorsementKeyModulus()
{
    const std::lock_guard lock (tpmLock);
    return suppliedModulus;
}

void setEndorsementKeyModulusForTesting (std::vector<std::uint8_t> modulus)
{
    const std::lock_guard lock (tpmLock);
    suppliedModulus = std::move (modulus);
}
} // namespace tessary::platform
