#include "renderer/settings/RendererConstants.h"

#include <cmath>

namespace spatial
{
const float kOutputGain = std::pow (10.0f, 0.1f);
const float kSqrt2 = std::sqrt (2.0f);
const float kMinusLn1000 = -std::log (1000.0f);

// Near the corners of a cube.
const std::vector<float> kDecoderDirectionsOrder1 {
    135.0f, -35.0f, 225.0f, -35.0f, 45.0f, -35.0f, 315.0f, -35.0f,
    135.0f, 35.0f,  225.0f, 35.0f,  45.0f, 35.0f,  315.0f, 35.0f,
};

// The corners of a regular dodecahedron, to a tenth of a degree.
const std::vector<float> kDecoderDirectionsOrder2 {
    90.0f,  -69.1f, 270.0f,  -69.1f, 45.0f,  -35.3f, 315.0f, -35.3f, 135.0f, -35.3f,
    225.0f, -35.3f, 180.0f,  -20.9f, 0.0f,   -20.9f, 69.1f,  0.0f,   290.9f, 0.0f,
    110.9f, 0.0f,   249.1f,  0.0f,   180.0f, 20.9f,  0.0f,   20.9f,  45.0f,  35.3f,
    315.0f, 35.3f,  135.0f,  35.3f,  225.0f, 35.3f,  90.0f,  69.1f,  270.0f, 69.1f,
};

// Eighteen mirror pairs, then eight directions in the median plane (the poles given at azimuth 0).
const std::vector<float> kDecoderDirectionsOrder3 {
    90.0f,  -45.0f, 270.0f, -45.0f, 45.0f,  -35.0f, 315.0f, -35.0f, 135.0f, -35.0f, 225.0f, -35.0f,
    90.0f,  0.0f,   270.0f, 0.0f,   45.0f,  0.0f,   315.0f, 0.0f,   135.0f, 0.0f,   225.0f, 0.0f,
    90.0f,  45.0f,  270.0f, 45.0f,  45.0f,  35.0f,  315.0f, 35.0f,  135.0f, 35.0f,  225.0f, 35.0f,
    0.0f,   -45.0f, 0.0f,   -90.0f, 180.0f, -45.0f, 0.0f,   0.0f,   180.0f, 0.0f,   0.0f,   45.0f,
    180.0f, 45.0f,  0.0f,   90.0f,
};

std::vector<float> GetDecoderDirections (int order)
{
    switch (order)
    {
        case 1: return kDecoderDirectionsOrder1;
        case 2: return kDecoderDirectionsOrder2;
        default: return kDecoderDirectionsOrder3;
    }
}

int OrderFromChannelCount (std::size_t n)
{
    return static_cast<int> (std::sqrt (static_cast<double> (n))) - 1;
}

std::size_t ChannelsOfOrder (int order)
{
    const auto n = static_cast<std::size_t> (order + 1);
    return n * n;
}
} // namespace spatial
