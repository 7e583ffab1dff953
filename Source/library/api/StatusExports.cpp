// The exported getters and setters of the shared audio status, the version text and the logging hook.
#include "KavrelSpatial.h"

#include "core/AppInfo.h"
#include "library/status/SharedAudioStatus.h"

#include <chrono>

using tessary::library::getSharedAudioStatus;

bool getTessaryEnable (void)
{
    // Any non-zero stored value counts as switched on.
    return getSharedAudioStatus().tessaryEnable.load() != 0;
}

void logAudioSettings (size_t numChannels, size_t framesPerBuffer, int sampleRateHz)
{
    auto& status = getSharedAudioStatus();
    // Going through the unsigned type drops the high bits first, so a size of 4294967298 is stored
    // as 2. The three stores are separate, so a reader in between can see the new channel count
    // with the old sample rate.
    status.numChannels.store (static_cast<std::int32_t> (static_cast<std::uint32_t> (numChannels)));
    status.framesPerBuffer.store (static_cast<std::int32_t> (static_cast<std::uint32_t> (framesPerBuffer)));
    status.sampleRateHz.store (sampleRateHz);
}

void getAudioSettings (int* numChannels, int* framesPerBuffer, int* sampleRateHz)
{
    const auto& status = getSharedAudioStatus();

    if (numChannels != nullptr)
        *numChannels = status.numChannels.load();

    if (framesPerBuffer != nullptr)
        *framesPerBuffer = status.framesPerBuffer.load();

    if (sampleRateHz != nullptr)
        *sampleRateHz = status.sampleRateHz.load();
}

int64_t logNonZeroSignalReceived (void)
{
    // The wall clock is used because its count from 1970 means the same in each process that reads
    // the shared field; it can jump when the system time is changed.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds> (
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    getSharedAudioStatus().lastNonZeroSignalTimeMs.store (now);
    // Returns the local value, so a store by another process in the meantime cannot alter the
    // answer.
    return now;
}

int64_t getLastNonZeroSignalTime (void)
{
    return getSharedAudioStatus().lastNonZeroSignalTimeMs.load();
}

const char* getLibraryVersion (void)
{
    return tessary::applicationVersion;
}

void logText (const char*, const char*)
{
}
