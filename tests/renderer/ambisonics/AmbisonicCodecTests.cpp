/*
 * Checks the codec that turns one signal per direction into ambisonic channels and back. The
 * encoder matrix, with one row per channel and one column per direction, is compared with
 * reference values; the decoder matrix is then checked as its pseudo-inverse, first by algebra and
 * then by sending audio through Encode and Decode. Further tests cover buffers of the wrong shape,
 * a change of directions on a live codec, and the test for badly conditioned direction sets.
 * Seeded generators keep the input repeatable.
 */
#include "renderer/ambisonics/AmbisonicCodec.h"

#include "ShReference.h"

#include <gtest/gtest.h>

#include <random>

namespace spatial
{
namespace
{
// Equal arguments give equal directions within one build, so a test can call this twice for the
// same set. The ranges stop just short of ±π and ±π/2, which keeps samples off the rear seam and
// the poles.
std::vector<SphericalDirection> RandomDirections (std::size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> azimuth (-3.1f, 3.1f), elevation (-1.5f, 1.5f);
    std::vector<SphericalDirection> directions;
    for (std::size_t i = 0; i < count; ++i)
        directions.emplace_back (azimuth (generator), elevation (generator));
    return directions;
}

TEST (AmbisonicCodec, EncoderHoldsTheSn3dValuesOfEveryDirection)
{
    for (int order = 0; order <= 3; ++order)
    {
        const auto directions = RandomDirections (30, 1);
        AmbisonicCodecImpl<-1, -1> codec (order, directions);
        EXPECT_EQ (codec.GetOrder(), order);
        EXPECT_EQ (codec.GetDirectionCount(), 30u);
        EXPECT_EQ (codec.GetChannelCount(), static_cast<std::size_t> ((order + 1) * (order + 1)));
        const Eigen::MatrixXf encoder = codec.GetEncoderMatrix();
        ASSERT_EQ (encoder.rows(), (order + 1) * (order + 1));
        ASSERT_EQ (encoder.cols(), 30);
        // Column d belongs to direction d and row k to channel k, so swapping the two indices
        // would fail here.
        for (std::size_t d = 0; d < directions.size(); ++d)
        {
            const auto expected = reference::Encoding (order, directions[d].azimuth, directions[d].elevation);
            for (std::size_t k = 0; k < expected.size(); ++k)
                ASSERT_NEAR (encoder (static_cast<Eigen::Index> (k), static_cast<Eigen::Index> (d)), expected[k], 2e-6)
                    << "order " << order << ", direction " << d << ", channel " << k;
        }
    }
}

TEST (AmbisonicCodec, FirstOrderColumnsOfFrontLeftAndUp)
{
    AmbisonicCodecImpl<-1, -1> codec (1, { { 0.0f, 0.0f }, { 1.5707964f, 0.0f }, { 0.0f, 1.5707964f } });
    const Eigen::MatrixXf e = codec.GetEncoderMatrix();
    EXPECT_TRUE (e.col (0).isApprox (Eigen::Vector4f (1, 0, 0, 1)));
    EXPECT_NEAR (e (1, 1), 1.0f, 1e-7f);
    // The float 1.5707964 lies slightly above π/2, so its cosine is about −4.4e-8 and not zero.
    // The tolerance of 1e-8 is tight enough that a result snapped to 0 would fail.
    EXPECT_NEAR (e (3, 1), -4.4e-8f, 1e-8f);
    EXPECT_NEAR (e (0, 2), 1.0f, 1e-7f);
    EXPECT_NEAR (e (2, 2), 1.0f, 1e-7f);
    EXPECT_NEAR (e (3, 2), 0.0f, 1e-7f);
}

TEST (AmbisonicCodec, DecoderIsThePseudoInverse)
{
    for (int order = 1; order <= 3; ++order)
    {
        AmbisonicCodecImpl<-1, -1> codec (order, RandomDirections (40, static_cast<unsigned> (order)));
        const Eigen::MatrixXf e = codec.GetEncoderMatrix();
        const Eigen::MatrixXf d = codec.GetDecoderMatrix();
        ASSERT_EQ (d.rows(), 40);
        ASSERT_EQ (d.cols(), e.rows());
        const Eigen::MatrixXf identity = Eigen::MatrixXf::Identity (e.rows(), e.rows());
        // Forty random directions outnumber the 4, 9 or 16 channels, so the encoder's rows are
        // independent and E D gives the identity. D E is 40 by 40 with a lower rank and cannot be
        // the identity, so it is only tested for symmetry below.
        EXPECT_LT ((e * d - identity).cwiseAbs().maxCoeff(), 1e-5f) << "order " << order;
        EXPECT_LT ((e * d * e - e).cwiseAbs().maxCoeff(), 1e-5f);
        EXPECT_LT ((d * e * d - d).cwiseAbs().maxCoeff(), 1e-5f);
        EXPECT_TRUE ((d * e).isApprox ((d * e).transpose(), 1e-4f)) << "D E is symmetric";
    }
}

TEST (AmbisonicCodec, OrderZeroWithOneDirectionCopiesTheChannel)
{
    AmbisonicCodecImpl<-1, -1> codec (0, { { 0.3f, 0.2f } });
    EXPECT_EQ (codec.GetEncoderMatrix(), Eigen::MatrixXf::Constant (1, 1, 1.0f));
    EXPECT_TRUE (codec.GetDecoderMatrix().isApprox (Eigen::MatrixXf::Constant (1, 1, 1.0f)));
    AudioBuffer in (1, 20), out (1, 20);
    for (std::size_t f = 0; f < 20; ++f)
        in[0][f] = static_cast<float> (f);
    // The only matrix entry is 1, whatever the direction, so each sample is multiplied by exactly
    // 1 and can be compared without a tolerance.
    ASSERT_TRUE (codec.Encode (in, &out));
    for (std::size_t f = 0; f < 20; ++f)
        EXPECT_EQ (out[0][f], static_cast<float> (f));
}

TEST (AmbisonicCodec, EncodeThenDecodeRestoresTetrahedronSignals)
{
    // The four corners of a tetrahedron are exactly resolved at order 1.
    const float elevation = std::asin (1.0f / std::sqrt (3.0f));
    const std::vector<SphericalDirection> tetrahedron { { 0.7853982f, elevation }, { -0.7853982f, -elevation },
                                                       { 2.3561945f, -elevation }, { -2.3561945f, elevation } };
    // Four directions and four channels make the encoder square. Its first row has length 2 and
    // the other three have length 2/√3, all at right angles, so it inverts with little rounding
    // error.
    AmbisonicCodecImpl<-1, -1> codec (1, tetrahedron);
    AudioBuffer signals (4, 50), field (4, 50), back (4, 50);
    std::mt19937 generator (4);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (auto& channel : signals)
        for (float& s : channel)
            s = sample (generator);
    ASSERT_TRUE (codec.Encode (signals, &field));
    ASSERT_TRUE (codec.Decode (field, &back));
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t f = 0; f < 50; ++f)
            ASSERT_NEAR (back[k][f], signals[k][f], 1e-5f);
    // The front direction's W channel is the sum of the four signals.
    EXPECT_NEAR (field[0][7], signals[0][7] + signals[1][7] + signals[2][7] + signals[3][7], 1e-5f);
}

TEST (AmbisonicCodec, MismatchedBuffersAreRefusedUntouched)
{
    AmbisonicCodecImpl<-1, -1> codec (1, RandomDirections (6, 2));
    AudioBuffer six (6, 10), four (4, 10), five (5, 10), otherLength (4, 40);
    // A marker in the output of the first refused call; finding it unchanged later shows that
    // Encode checks the shapes before it writes.
    four[0][0] = 9.0f;
    EXPECT_FALSE (codec.Encode (five, &four));
    EXPECT_FALSE (codec.Encode (six, &five));
    // Both channel counts fit here, 6 in and 4 out, so only the 10 against 40 frames can cause the
    // refusal.
    EXPECT_FALSE (codec.Encode (six, &otherLength));
    EXPECT_FALSE (codec.Decode (four, &five));
    EXPECT_EQ (four[0][0], 9.0f);
    EXPECT_TRUE (codec.Encode (six, &four));
    EXPECT_TRUE (codec.Decode (four, &six));
}

TEST (AmbisonicCodec, NewDirectionsRebuildBothMatrices)
{
    const auto first = RandomDirections (9, 5), second = RandomDirections (9, 6);
    AmbisonicCodecImpl<-1, -1> codec (2, first);
    const Eigen::MatrixXf decoderBefore = codec.GetDecoderMatrix();
    EXPECT_EQ (codec.GetDecoderMatrix(), decoderBefore);
    codec.SetDirections (second);
    EXPECT_EQ (codec.GetDirections().size(), 9u);
    EXPECT_FALSE (codec.GetEncoderMatrix().isApprox (AmbisonicCodecImpl<-1, -1> (2, first).GetEncoderMatrix()));
    // The expected decoder comes from a fresh codec, so a decoder kept from the first directions
    // would fail.
    EXPECT_TRUE (codec.GetDecoderMatrix().isApprox (PseudoInverse (AmbisonicCodecImpl<-1, -1> (2, second).GetEncoderMatrix())));

    // An empty set is accepted and leaves a decoder with no rows, since it has one row per
    // direction.
    codec.SetDirections ({});
    EXPECT_EQ (codec.GetDecoderMatrix().rows(), 0);
}

TEST (AmbisonicCodec, ConditionLimitAndIllConditionedSets)
{
    // The three values fit 1e6 divided by the larger dimension: 1e6 / 26 = 38461.5 and 1e6 / 8 =
    // 125000, the latter with the arguments in either order.
    EXPECT_NEAR (DecoderConditionLimit (16, 26), 38461.5f, 0.5f);
    EXPECT_NEAR (DecoderConditionLimit (4, 8), 125000.0f, 1.0f);
    EXPECT_NEAR (DecoderConditionLimit (8, 4), 125000.0f, 1.0f);

    Eigen::MatrixXf nearlySingular = Eigen::MatrixXf::Identity (2, 2);
    // The singular values are now 1 and 1e-6, a ratio of 1e6, which is above the 500000 that the
    // same rule gives for a 2 by 2 matrix.
    nearlySingular (1, 1) = 1e-6f;
    EXPECT_TRUE (IsDecoderIllConditioned (nearlySingular, PseudoInverse (nearlySingular)));
    AmbisonicCodecImpl<-1, -1> codec (1, RandomDirections (12, 7));
    EXPECT_FALSE (IsDecoderIllConditioned (codec.GetEncoderMatrix(), codec.GetDecoderMatrix()));
}
} // namespace
} // namespace spatial
