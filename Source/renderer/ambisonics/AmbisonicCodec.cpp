/*
 * Builds an encoder matrix from a list of directions, derives the decoder from it as a
 * pseudo-inverse, and multiplies multichannel buffers by one or the other. SetDirections only
 * stores the list and marks both matrices stale; the next Encode, Decode or matrix getter rebuilds
 * what it needs. UpdateDecoder goes through UpdateEncoder, so a decoder is computed from an
 * encoder that matches the current directions.
 */
#include "renderer/ambisonics/AmbisonicCodec.h"

#include "renderer/ambisonics/ShMaths.h"
#include "renderer/buffers/NullLogSink.h"

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace spatial
{
namespace
{
using RowMajorMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Multiplies channel × stride matrices: output = matrix × input, spare floats included.
bool MultiplyChannels (const Eigen::MatrixXf& matrix, const AudioBuffer& input, AudioBuffer* output)
{
    // The strides must agree as well, because both maps below use the input's stride to find where
    // each channel's row starts.
    if (input.GetChannelCount() != static_cast<std::size_t> (matrix.cols())
        || output->GetChannelCount() != static_cast<std::size_t> (matrix.rows())
        || input.GetChannelStride() != output->GetChannelStride())
        return false;
    const auto stride = static_cast<Eigen::Index> (input.GetChannelStride());
    if (matrix.size() == 0 || stride == 0)
        return true;
    const Eigen::Map<const RowMajorMatrix> in (input.GetData(), matrix.cols(), stride);
    Eigen::Map<RowMajorMatrix> out (output->GetData(), matrix.rows(), stride);
    // In place, plain assignment makes Eigen evaluate the product into a temporary first. With
    // noalias, finished output rows would overwrite input rows that later ones still need.
    if (input.GetData() == output->GetData())
        out = matrix * in;
    else
        out.noalias() = matrix * in;
    return true;
}
} // namespace

Eigen::MatrixXf PseudoInverse (const Eigen::MatrixXf& matrix)
{
    const Eigen::JacobiSVD<Eigen::MatrixXf> svd (matrix, Eigen::ComputeThinU | Eigen::ComputeThinV);
    // Solving against the identity gives the least-squares answer for each unit vector, and those
    // answers are the columns of the pseudo-inverse. A 4 × 6 encoder takes a 4 × 4 identity and
    // yields a 6 × 4 decoder.
    return svd.solve (Eigen::MatrixXf::Identity (matrix.rows(), matrix.rows()));
}

float DecoderConditionLimit (Eigen::Index rows, Eigen::Index columns)
{
    // For 4 channels and 6 directions the larger size is 6, so the limit is 1 / 0.000006, about
    // 166667.
    return 1.0f / (static_cast<float> (std::max (rows, columns)) * 0.000001f);
}

bool IsDecoderIllConditioned (const Eigen::MatrixXf& encoder, const Eigen::MatrixXf& decoder)
{
    return encoder.norm() * decoder.norm() > DecoderConditionLimit (encoder.rows(), encoder.cols());
}

AmbisonicCodecImpl<-1, -1>::AmbisonicCodecImpl (int orderToUse, const std::vector<SphericalDirection>& directionList)
    : order (orderToUse),
      legendre (orderToUse, false, false)
{
    SetDirections (directionList);
}

std::size_t AmbisonicCodecImpl<-1, -1>::GetChannelCount() const
{
    return GetAmbisonicChannelCount (order);
}

void AmbisonicCodecImpl<-1, -1>::SetDirections (const std::vector<SphericalDirection>& directionList)
{
    directions = directionList;
    encoderOutOfDate = true;
    decoderOutOfDate = true;
}

float AmbisonicCodecImpl<-1, -1>::ShValue (int n, int m, const SphericalDirection& direction) const
{
    // The generator was built without negative orders, so m and −m share the value at |m| and
    // differ only in the azimuth term. legendreValues must already hold the set for this
    // direction's elevation.
    return ApplyAzimuthTerm (legendreValues[legendre.GetIndex (n, std::abs (m))], m, direction.azimuth);
}

const Eigen::MatrixXf& AmbisonicCodecImpl<-1, -1>::UpdateEncoder()
{
    if (! encoderOutOfDate)
        return encoder;
    const auto channels = static_cast<Eigen::Index> (GetChannelCount());
    encoder.resize (channels, static_cast<Eigen::Index> (directions.size()));
    for (std::size_t d = 0; d < directions.size(); ++d)
    {
        // Must run before the ShValue calls of this column, which read the member rather than take
        // the values as an argument.
        legendreValues = legendre.Generate (std::sin (directions[d].elevation));
        for (int n = 0; n <= order; ++n)
            for (int m = -n; m <= n; ++m)
                encoder (AcnIndex (n, m), static_cast<Eigen::Index> (d)) =
                    Sn3dNormalisation (n, m) * ShValue (n, m, directions[d]);
    }
    encoderOutOfDate = false;
    return encoder;
}

const Eigen::MatrixXf& AmbisonicCodecImpl<-1, -1>::UpdateDecoder()
{
    if (! decoderOutOfDate)
        return decoder;
    const Eigen::MatrixXf& current = UpdateEncoder();
    if (current.cols() == 0)
    {
        decoder.resize (0, current.rows()); // no directions: nothing to decode to
        decoderOutOfDate = false;
        return decoder;
    }
    decoder = PseudoInverse (current);
    // The matrix is cached either way, so the warning appears once per rebuild and not on each
    // Decode.
    if (IsDecoderIllConditioned (encoder, decoder))
        GetNullLogSink() << "Ambisonic decoding matrix is ill-conditioned. Results " << "may be inaccurate.";
    decoderOutOfDate = false;
    return decoder;
}

Eigen::MatrixXf AmbisonicCodecImpl<-1, -1>::GetEncoderMatrix()
{
    return UpdateEncoder();
}

Eigen::MatrixXf AmbisonicCodecImpl<-1, -1>::GetDecoderMatrix()
{
    return UpdateDecoder();
}

bool AmbisonicCodecImpl<-1, -1>::Encode (const AudioBuffer& input, AudioBuffer* output)
{
    return MultiplyChannels (UpdateEncoder(), input, output);
}

bool AmbisonicCodecImpl<-1, -1>::Decode (const AudioBuffer& input, AudioBuffer* output)
{
    return MultiplyChannels (UpdateDecoder(), input, output);
}
} // namespace spatial
