// The exported factory of the renderer.
#include "renderer/api/SpatialAudioApiImpl.h"

#include <new>

spatial::SpatialAudioApi* CreateSpatialAudioApi (std::size_t numChannels, std::size_t framesPerBuffer,
                                                 int sampleRateHz)
{
    logText ("Initializing Audio", "KR");
    logAudioSettings (numChannels, framesPerBuffer, sampleRateHz);

    // Nothing may unwind into a C caller: running out of memory reads as no renderer.
    try
    {
        return new spatial::SpatialAudioApiImpl (numChannels, framesPerBuffer, sampleRateHz);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
