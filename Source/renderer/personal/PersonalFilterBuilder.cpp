#include "renderer/personal/PersonalFilterBuilder.h"

#include "renderer/ambisonics/AmbisonicCodec.h"
#include "renderer/buffers/SampleKernels.h"
#include "renderer/filters/BiquadSection.h"
#include "renderer/geometry/SphericalDirection.h"
#include "renderer/personal/PersonalResampler.h"
#include "renderer/settings/RendererConstants.h"
#include "sofa/PersonalHrtfFile.h"

#include <Eigen/Core>

#include <array>
#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
// Both sections share their poles (Q 0.5, cut-off at 0.041519 of the rate); low minus high is an all-pass, so
// a negative high-band gain adds that band in phase.
const BiquadCoeffs kLowBand { 1.0f, -1.5361259f, 0.5899207f, 0.0134487f, 0.0268974f, 0.0134487f };
const BiquadCoeffs kHighBand { 1.0f, -1.5361259f, 0.5899207f, 0.7815116f, -1.5630232f, 0.7815116f };
constexpr std::array<float, 4> kBandGains { -2.25f, -2.25f, -1.0214524f, -0.50818956f };

// A decoder weight counts towards a channel's onset from this magnitude on (the float constant, compared in
// double precision).
constexpr float kContributingWeight = 1e-4f;

/** The file's arrays, copied so the build never reads the reader's memory past a count. */
struct MeasuredData
{
    int sampleRate = 0;
    int measurements = 0;
    int length = 0;
    std::vector<float> positions;
    std::vector<float> responses;
    std::vector<float> delays;
};

MeasuredData CopyMeasuredData (const PersonalHrtfFile& file)
{
    const auto copyOf = [] (const float* values, int count)
    { return values != nullptr && count > 0 ? std::vector<float> (values, values + count) : std::vector<float>(); };

    return { file.GetSampleRate(), file.GetMeasurementCount(), file.GetIrLength(),
             copyOf (file.GetSourcePositions(), file.GetSourcePositionCount()),
             copyOf (file.GetIrValues(), file.GetIrValueCount()), copyOf (file.GetDelays(), file.GetDelayCount()) };
}

float RoundToTenthDegree (float degrees)
{
    return std::round (degrees * 10.0f) / 10.0f;
}

/** A delay in whole samples; one that does not fit the response counts as none. */
int OnsetDelay (float delay, int length)
{
    const int samples = static_cast<int> (delay);
    return samples < 0 || samples >= length ? 0 : samples;
}

/** The (left, right) delay of measurement m: its own pair, the one pair given for all measurements, or none. */
std::pair<int, int> MeasurementDelays (const std::vector<float>& delays, int m, int length)
{
    const auto first = delays.size() == 2 ? std::size_t { 0 } : 2 * static_cast<std::size_t> (m);
    if (delays.size() < first + 2)
        return { 0, 0 };
    return { OnsetDelay (delays[first], length), OnsetDelay (delays[first + 1], length) };
}

/** Column `column` of `target` = the response from `delay` on, zero-filled at the end. */
void CopyWithoutOnset (const float* response, int length, int delay, Eigen::MatrixXf& target, int column)
{
    for (int j = 0; j < length; ++j)
        target (j, column) = delay + j < length ? response[delay + j] : 0.0f;
}

/** Per channel, the earliest onset of the directions that contribute to it. */
std::vector<int> ChannelOnsets (const Eigen::MatrixXf& decoder, const std::vector<int>& directionDelays, int length)
{
    std::vector<int> onsets (static_cast<std::size_t> (decoder.cols()), 0);
    for (Eigen::Index c = 0; c < decoder.cols(); ++c)
    {
        int earliest = std::numeric_limits<int>::max();
        for (Eigen::Index k = 0; k < decoder.rows(); ++k)
            if (std::abs (static_cast<double> (decoder (k, c))) >= static_cast<double> (kContributingWeight))
                earliest = std::min (earliest, directionDelays[static_cast<std::size_t> (k)]);
        onsets[static_cast<std::size_t> (c)] = earliest < 0 || earliest >= length ? 0 : earliest;
    }
    return onsets;
}

/** The SH-HRIRs with each channel's onset put back in front (the tail beyond the length is dropped). */
Eigen::MatrixXf WithOnsets (const Eigen::MatrixXf& shHrirs, const std::vector<int>& onsets)
{
    Eigen::MatrixXf delayed = Eigen::MatrixXf::Zero (shHrirs.rows(), shHrirs.cols());
    for (Eigen::Index c = 0; c < shHrirs.cols(); ++c)
    {
        const auto onset = static_cast<Eigen::Index> (onsets[static_cast<std::size_t> (c)]);
        delayed.col (c).tail (shHrirs.rows() - onset) = shHrirs.col (c).head (shHrirs.rows() - onset);
    }
    return delayed;
}

AudioBuffer BufferFromMatrix (const Eigen::MatrixXf& matrix)
{
    AudioBuffer buffer (static_cast<std::size_t> (matrix.cols()), static_cast<std::size_t> (matrix.rows()));
    for (Eigen::Index c = 0; c < matrix.cols(); ++c)
        for (Eigen::Index j = 0; j < matrix.rows(); ++j)
            buffer[static_cast<std::size_t> (c)][static_cast<std::size_t> (j)] = matrix (j, c);
    return buffer;
}

/** The sets of one order at the file's rate, before weighting. */
struct DelayedSets
{
    Eigen::MatrixXf left;
    Eigen::MatrixXf right;
};

std::optional<DelayedSets> ProjectOntoHarmonics (const MeasuredData& data, int order,
                                                 const std::vector<float>& directionPairs)
{
    const auto matched = MatchMeasuredDirections (directionPairs, data.positions);
    if (matched.empty())
        return std::nullopt;

    const int length = data.length;
    const int directions = static_cast<int> (matched.size());
    Eigen::MatrixXf left (length, directions), right (length, directions);
    std::vector<int> leftDelays (matched.size()), rightDelays (matched.size());
    std::vector<SphericalDirection> codecDirections;

    for (int i = 0; i < directions; ++i)
    {
        const int m = matched[static_cast<std::size_t> (i)];
        const auto position = static_cast<std::size_t> (3 * m);
        const float azimuth = RoundToTenthDegree (data.positions[position]);
        const float elevation = RoundToTenthDegree (data.positions[position + 1]);
        codecDirections.push_back (SphericalDirection::FromDegrees (azimuth, elevation));

        // The right ear goes into the column of the mirror direction, making a left-ear set of the mirrored head.
        const bool median = azimuth == 0.0f || azimuth == 180.0f;
        const int partner = median ? i : (i % 2 == 0 ? i + 1 : i - 1);
        if (partner >= directions)
            return std::nullopt;

        const auto [leftDelay, rightDelay] = MeasurementDelays (data.delays, m, length);
        leftDelays[static_cast<std::size_t> (i)] = leftDelay;
        rightDelays[static_cast<std::size_t> (partner)] = rightDelay;

        const float* responses = data.responses.data() + 2 * static_cast<std::size_t> (length) * static_cast<std::size_t> (m);
        CopyWithoutOnset (responses, length, leftDelay, left, i);
        CopyWithoutOnset (responses + length, length, rightDelay, right, partner);
    }

    AmbisonicCodecImpl<-1, -1> codec (order, codecDirections);
    const Eigen::MatrixXf decoder = codec.GetDecoderMatrix();
    const Eigen::MatrixXf leftSh = left * decoder;
    const Eigen::MatrixXf rightSh = right * decoder;
    if (leftSh.size() == 0 || rightSh.size() == 0)
        return std::nullopt;

    return DelayedSets { WithOnsets (leftSh, ChannelOnsets (decoder, leftDelays, length)),
                         WithOnsets (rightSh, ChannelOnsets (decoder, rightDelays, length)) };
}

/** Low band plus the degree's gain times the high band, both ears; the sections' state runs on from one
    filtering to the next through every channel of both ears. */
PersonalShHrirs WeightBands (const AudioBuffer& left, const AudioBuffer& right, int sourceRate, int targetRate)
{
    const std::size_t channels = left.GetChannelCount();
    const std::size_t frames = left.GetFrameCount();
    BiquadSection low (kLowBand, frames), high (kHighBand, frames);
    AudioBuffer weightedLeft (channels, frames), weightedRight (channels, frames), filtered (1, frames);

    const auto addFiltered = [&] (BiquadSection& section, const AudioChannel& input, AudioChannel& sum, float gain)
    {
        section.Filter (input, &filtered[0]);
        for (std::size_t j = 0; j < frames; ++j)
            sum[j] += gain * filtered[0][j];
    };

    PersonalShHrirs result;
    const bool resample = sourceRate != targetRate;
    const auto outputFrames = resample ? PersonalResampledLength (frames, sourceRate, targetRate) : frames;
    result.left = AudioBuffer (channels, outputFrames);
    result.right = AudioBuffer (channels, outputFrames);

    for (std::size_t c = 0; c < channels; ++c)
    {
        addFiltered (low, left[c], weightedLeft[c], 1.0f);
        addFiltered (low, right[c], weightedRight[c], 1.0f);
        const float gain = kBandGains[static_cast<std::size_t> (std::sqrt (static_cast<double> (c)))];
        addFiltered (high, left[c], weightedLeft[c], gain);
        addFiltered (high, right[c], weightedRight[c], gain);

        if (resample)
        {
            ResamplePersonalResponse (weightedLeft[c], sourceRate, targetRate, &result.left[c]);
            ResamplePersonalResponse (weightedRight[c], sourceRate, targetRate, &result.right[c]);
        }
        else
        {
            result.left[c] = weightedLeft[c];
            result.right[c] = weightedRight[c];
        }
    }
    return result;
}
} // namespace

std::vector<int> MatchMeasuredDirections (const std::vector<float>& pairs, const std::vector<float>& positions)
{
    const std::size_t pairCount = pairs.size() / 2;
    const std::size_t positionCount = positions.size() / 3;
    std::vector<int> matched;

    for (std::size_t i = 0; i < pairCount; ++i)
        for (std::size_t j = 0; j < positionCount; ++j)
            if (positions[3 * j] == pairs[2 * i] && positions[3 * j + 1] == pairs[2 * i + 1])
            {
                matched.push_back (static_cast<int> (j));
                break;
            }

    if (matched.size() < pairCount)
        return {};
    return matched;
}

std::size_t MaxPersonalIrLength (int targetSampleRate)
{
    constexpr int kLimitRate = 48000;
    const auto limit = static_cast<std::size_t> (kMaxPersonalIrLength);
    return targetSampleRate <= kLimitRate ? limit : limit * static_cast<std::size_t> (targetSampleRate) / kLimitRate;
}

bool IsUsablePersonalHrtf (const PersonalHrtfFile& file, int targetSampleRate)
{
    const long long measurements = file.GetMeasurementCount();
    const long long length = file.GetIrLength();
    const int rate = file.GetSampleRate();
    const auto acceptedRate = [] (int r) { return r >= kMinRendererSampleRate && r <= kMaxRendererSampleRate; };
    if (file.GetReceiverCount() != 2 || ! acceptedRate (rate) || ! acceptedRate (targetSampleRate)
        || measurements < 1 || length < SofaHrtfReader::kMinIrLength)
        return false;

    // The length that counts is the one the renderer convolves with, after resampling.
    const auto rendered = PersonalResampledLength (static_cast<std::size_t> (length), rate, targetSampleRate);
    if (rendered < static_cast<std::size_t> (SofaHrtfReader::kMinIrLength)
        || rendered > MaxPersonalIrLength (targetSampleRate))
        return false;
    if (file.GetIrValueCount() < measurements * 2 * length || file.GetSourcePositionCount() < 3 * measurements)
        return false;

    // Delays are truncated to whole samples: a value that is not finite or beyond an int cannot be.
    const float* delays = file.GetDelays();
    for (int i = 0; i < file.GetDelayCount(); ++i)
        if (! std::isfinite (delays[i]) || std::abs (delays[i]) >= static_cast<float> (std::numeric_limits<int>::max()))
            return false;
    return true;
}

std::optional<PersonalShHrirs> BuildPersonalShHrirs (const PersonalHrtfFile& file, int order, int targetSampleRate)
{
    if (order < 1 || order > 3 || ! IsUsablePersonalHrtf (file, targetSampleRate))
        return std::nullopt;

    const auto data = CopyMeasuredData (file);
    const auto sets = ProjectOntoHarmonics (data, order, GetDecoderDirections (order));
    if (! sets)
        return std::nullopt;

    return WeightBands (BufferFromMatrix (sets->left), BufferFromMatrix (sets->right), data.sampleRate,
                        targetSampleRate);
}
} // namespace spatial
