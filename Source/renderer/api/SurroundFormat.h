// The ten numbered input formats of the surround front end and the layout of each.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace spatial
{
/** One loudspeaker of a bed: where its channel is rendered, in degrees (azimuth positive to the left of
    straight ahead, elevation positive up). */
struct SpeakerDirection
{
    float azimuthDegrees;
    float elevationDegrees;
};

/** What a surround format's channels carry.

    | format | channels | content                                                               |
    |--------|----------|-----------------------------------------------------------------------|
    | 1      | 2        | stereo bed L R                                                        |
    | 2      | 6        | 5.1 bed L R C LFE Ls Rs (WAV channel order)                           |
    | 3      | 8        | 7.1 bed L R C LFE Lb Rb Ls Rs (WAV channel order)                     |
    | 4 5 6  | 4 9 16   | ambisonics of order 1, 2, 3 (ACN channel order, SN3D)                 |
    | 7 8 9  | 6 11 18  | the same, then a stereo pair played without spatialisation            |
    | 10     | 12       | 7.1.4 bed: the 7.1 bed, then top Lf Rf Lb Rb                          |

    A bed renders each channel as a sound object at its loudspeaker's direction, one metre from the listener;
    the LFE channel sits straight ahead like the centre. */
struct SurroundLayout
{
    std::size_t numChannels = 0;
    /** Order of the ambisonic part, 0 for a bed. */
    int ambisonicOrder = 0;
    /** The ambisonic part is followed by a stereo pair. */
    bool withStereoPair = false;
    /** One direction per channel for a bed; empty otherwise. */
    std::span<const SpeakerDirection> speakers;
};

namespace surround_detail
{
inline constexpr std::array<SpeakerDirection, 2> kStereo { { { 30.0f, 0.0f }, { -30.0f, 0.0f } } };
inline constexpr std::array<SpeakerDirection, 6> kFivePointOne {
    { { 30.0f, 0.0f }, { -30.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 110.0f, 0.0f }, { -110.0f, 0.0f } }
};
inline constexpr std::array<SpeakerDirection, 8> kSevenPointOne { { { 30.0f, 0.0f },
                                                                    { -30.0f, 0.0f },
                                                                    { 0.0f, 0.0f },
                                                                    { 0.0f, 0.0f },
                                                                    { 150.0f, 0.0f },
                                                                    { -150.0f, 0.0f },
                                                                    { 90.0f, 0.0f },
                                                                    { -90.0f, 0.0f } } };
inline constexpr std::array<SpeakerDirection, 12> kSevenPointOnePointFour { { { 30.0f, 0.0f },
                                                                              { -30.0f, 0.0f },
                                                                              { 0.0f, 0.0f },
                                                                              { 0.0f, 0.0f },
                                                                              { 150.0f, 0.0f },
                                                                              { -150.0f, 0.0f },
                                                                              { 90.0f, 0.0f },
                                                                              { -90.0f, 0.0f },
                                                                              { 45.0f, 45.0f },
                                                                              { -45.0f, 45.0f },
                                                                              { 135.0f, 45.0f },
                                                                              { -135.0f, 45.0f } } };
} // namespace surround_detail

/** The layout of a format 1 to 10; any other number gives a layout of 0 channels. */
constexpr SurroundLayout GetSurroundLayout (int surroundFormat) noexcept
{
    using namespace surround_detail;
    switch (surroundFormat)
    {
        case 1: return { kStereo.size(), 0, false, kStereo };
        case 2: return { kFivePointOne.size(), 0, false, kFivePointOne };
        case 3: return { kSevenPointOne.size(), 0, false, kSevenPointOne };
        case 10: return { kSevenPointOnePointFour.size(), 0, false, kSevenPointOnePointFour };
        case 4: case 5: case 6:
        {
            const int order = surroundFormat - 3;
            return { static_cast<std::size_t> ((order + 1) * (order + 1)), order, false, {} };
        }
        case 7: case 8: case 9:
        {
            const int order = surroundFormat - 6;
            return { static_cast<std::size_t> ((order + 1) * (order + 1) + 2), order, true, {} };
        }
        default: return {};
    }
}
} // namespace spatial
