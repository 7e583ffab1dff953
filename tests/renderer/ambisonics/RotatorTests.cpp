/*
 * Checks two rotators of ambisonic sound fields, one for first order only and one for orders 1 to
 * 3. The main rule is that rotating the encoding of a direction must equal encoding the rotated
 * direction, with the expected values taken from a double-precision reference. Process also keeps
 * a current orientation between blocks, so the tests feed targets in sequence: a small move holds
 * the current rotation, a larger one glides to the target in steps of 32 frames and adopts it. The
 * rest covers in-place use, lower-order input, broken targets and samples, and heap use.
 */
#include "renderer/ambisonics/FirstOrderRotator.h"
#include "renderer/ambisonics/HigherOrderRotator.h"
#include "renderer/ambisonics/RotatorMaths.h"
#include "renderer/ambisonics/ShMaths.h"

#include "AllocationCounter.h"
#include "ShReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

namespace spatial
{
namespace
{
// Four independent normal values, once normalised, give rotations spread evenly over all
// orientations, with no preferred axis.
Orientation RandomOrientation (std::mt19937& generator)
{
    std::normal_distribution<float> normal;
    Eigen::Quaternionf q (normal (generator), normal (generator), normal (generator), normal (generator));
    q.normalize();
    return q;
}

// The axis may have any length except zero, since it is normalised here; the factor 0.017453292 is
// π / 180.
Orientation AboutAxis (float degrees, const Eigen::Vector3f& axis)
{
    return Orientation (Eigen::Quaternionf (Eigen::AngleAxisf (degrees * 0.017453292f, axis.normalized())));
}

// The world vector of a direction: azimuth 0 is −z and grows towards −x, elevation grows towards +y.
Eigen::Vector3d WorldVector (double azimuth, double elevation)
{
    // For example, azimuth π/2 at elevation 0 gives (−1, 0, 0), which is straight left.
    return { -std::sin (azimuth) * std::cos (elevation), std::sin (elevation), -std::cos (azimuth) * std::cos (elevation) };
}

// The inverse of WorldVector. Both angles come from ratios inside atan2, so the vector need not
// have unit length, and small rounding after a rotation does no harm.
std::pair<double, double> DirectionOf (const Eigen::Vector3d& v)
{
    return { std::atan2 (-v.x(), -v.z()), std::atan2 (v.y(), std::hypot (v.x(), v.z())) };
}

// One field per frame: frame f holds the encoding of a direction that changes with f.
AudioBuffer EncodedDirections (int order, std::size_t frames)
{
    AudioBuffer buffer (GetAmbisonicChannelCount (order), frames);
    for (std::size_t f = 0; f < frames; ++f)
    {
        // The first-order reference test repeats these two angle formulas to find each frame's
        // direction, so both places must change together.
        const auto channels = reference::Encoding (order, 0.37 * static_cast<double> (f), 0.5 * std::sin (0.21 * static_cast<double> (f)));
        for (std::size_t k = 0; k < channels.size(); ++k)
            buffer[k][f] = static_cast<float> (channels[k]);
    }
    return buffer;
}

TEST (HigherOrderRotator, MatrixIsOrthogonalAndIdentityForTheIdentity)
{
    std::mt19937 generator (3);
    for (int order = 1; order <= 3; ++order)
    {
        HigherOrderRotator rotator (order);
        // A default Orientation is expected to mean no rotation, so the matrix must be the
        // identity of the full channel count.
        rotator.UpdateMatrices (Orientation());
        const auto size = static_cast<Eigen::Index> (GetAmbisonicChannelCount (order));
        EXPECT_TRUE (rotator.GetRotationMatrix().isApprox (Eigen::MatrixXf::Identity (size, size), 1e-6f)) << order;
        for (int trial = 0; trial < 20; ++trial)
        {
            rotator.UpdateMatrices (RandomOrientation (generator));
            const Eigen::MatrixXf& r = rotator.GetRotationMatrix();
            // For an orthogonal matrix the transpose is the inverse, so this product must be the
            // identity. That also means the rotation changes no field's energy.
            const Eigen::MatrixXf product = r.transpose() * r;
            EXPECT_LT ((product - Eigen::MatrixXf::Identity (size, size)).cwiseAbs().maxCoeff(), 2e-5f) << "order " << order;
        }
    }
}

TEST (HigherOrderRotator, RotatingAnEncodingEqualsEncodingTheRotatedDirection)
{
    std::mt19937 generator (5);
    std::uniform_real_distribution<double> azimuths (-reference::kPi, reference::kPi), elevations (-1.5, 1.5);
    for (int order = 1; order <= 3; ++order)
    {
        HigherOrderRotator rotator (order);
        for (int trial = 0; trial < 50; ++trial)
        {
            const Orientation q = RandomOrientation (generator);
            rotator.UpdateMatrices (q);
            const double azimuth = azimuths (generator), elevation = elevations (generator);
            const auto original = reference::Encoding (order, azimuth, elevation);
            // The direction is turned in double precision, so nearly all the error measured below
            // comes from the rotator's float matrix.
            const Eigen::Vector3d turned = q.cast<double>() * WorldVector (azimuth, elevation);
            const auto [turnedAzimuth, turnedElevation] = DirectionOf (turned);
            const auto expected = reference::Encoding (order, turnedAzimuth, turnedElevation);

            // Map only views the reference's doubles; the cast and assignment make the float
            // vector that the matrix can multiply.
            const Eigen::VectorXf in = Eigen::Map<const Eigen::VectorXd> (original.data(), static_cast<Eigen::Index> (original.size())).cast<float>();
            const Eigen::VectorXf out = rotator.GetRotationMatrix() * in;
            for (std::size_t k = 0; k < expected.size(); ++k)
                ASSERT_NEAR (out[static_cast<Eigen::Index> (k)], expected[k], 5e-5) << "order " << order << ", channel " << k;
        }
    }
}

TEST (FirstOrderRotator, RotatingAnEncodingEqualsEncodingTheRotatedDirection)
{
    std::mt19937 generator (6);
    FirstOrderRotator rotator;
    for (int trial = 0; trial < 50; ++trial)
    {
        const Orientation q = RandomOrientation (generator);
        AudioBuffer input = EncodedDirections (1, 8), output (4, 8);
        rotator.RotateFrames (q, 0, 8, input, &output);
        for (std::size_t f = 0; f < 8; ++f)
        {
            // Recomputes the direction that EncodedDirections put in frame f, then turns it by q
            // to get the expected channels.
            const double azimuth = 0.37 * static_cast<double> (f), elevation = 0.5 * std::sin (0.21 * static_cast<double> (f));
            const auto [a, e] = DirectionOf (q.cast<double>() * WorldVector (azimuth, elevation));
            const auto expected = reference::Encoding (1, a, e);
            for (std::size_t k = 0; k < 4; ++k)
                ASSERT_NEAR (output[k][f], expected[k], 2e-6) << "frame " << f << ", channel " << k;
        }
    }
}

TEST (FirstOrderRotator, QuarterTurnToTheLeftMovesFrontToLeft)
{
    FirstOrderRotator rotator;
    AudioBuffer field (4, 16);
    for (std::size_t f = 0; f < 16; ++f)
    {
        field[0][f] = 0.25f;
        field[3][f] = 1.0f;
    }
    // The quaternion is 90° about +y, which takes front (−z) to left (−x). The value 1 therefore
    // moves from channel 3 to channel 1, while channel 0 has no direction and must stay exactly
    // 0.25. Input and output are the same buffer, so a frame's old values must be read before they
    // are replaced.
    rotator.RotateFrames (Orientation (0.70710677f, 0.0f, 0.70710677f, 0.0f), 0, 16, field, &field);
    for (std::size_t f = 0; f < 16; ++f)
    {
        EXPECT_EQ (field[0][f], 0.25f);
        EXPECT_NEAR (field[1][f], 1.0f, 1e-6f);
        EXPECT_NEAR (field[2][f], 0.0f, 1e-6f);
        EXPECT_NEAR (field[3][f], 0.0f, 1e-6f);
    }
}

TEST (Rotators, FirstAndHigherOrderAgreeAtOrderOne)
{
    std::mt19937 generator (8);
    HigherOrderRotator higher (1);
    FirstOrderRotator first;
    const AudioBuffer input = EncodedDirections (1, 64);
    for (int trial = 0; trial < 5; ++trial)
    {
        // Both rotators live through all the trials, so from the second trial on each block starts
        // from the previous target. The comparison thus covers the glides as well as the final
        // matrices.
        const Orientation target = RandomOrientation (generator);
        AudioBuffer a (4, 64), b (4, 64);
        ASSERT_TRUE (first.Process (target, input, &a));
        ASSERT_TRUE (higher.Process (target, input, &b));
        for (std::size_t k = 0; k < 4; ++k)
            for (std::size_t f = 0; f < 64; ++f)
                ASSERT_NEAR (a[k][f], b[k][f], 2e-6f) << "channel " << k << ", frame " << f;
    }
}

// Walks one rotator through the three outcomes of Process: nothing to do, hold, and glide. It must
// receive a fresh rotator, because the first checks count on the current orientation still being
// the identity, and each later check builds on the one before.
template <typename Rotator>
void CheckThresholds (Rotator& rotator, int order)
{
    const AudioBuffer input = EncodedDirections (order, 40);
    const std::size_t channels = input.GetChannelCount();
    const Eigen::Vector3f axis (0.3f, 1.0f, -0.2f);
    AudioBuffer output (channels, 40);
    output[0][0] = 42.0f;

    // With the current orientation at the identity, targets at 0° and 0.5° need no rotation.
    // Process then returns false and leaves the output alone, so a caller must go on with the
    // input samples.
    EXPECT_FALSE (rotator.Process (Orientation(), input, &output));
    EXPECT_FALSE (rotator.Process (AboutAxis (0.5f, axis), input, &output));
    EXPECT_EQ (output[0][0], 42.0f) << "nothing written";

    const Orientation thirty = AboutAxis (30.0f, axis);
    ASSERT_TRUE (rotator.Process (thirty, input, &output));
    EXPECT_TRUE (rotator.GetCurrentOrientation().isApprox (thirty));

    // Within 1° of the current orientation: the whole block turns by the current one, which stays.
    const Orientation nearby = thirty * AboutAxis (0.5f, Eigen::Vector3f::UnitX());
    AudioBuffer held (channels, 40), expected (channels, 40);
    ASSERT_TRUE (rotator.Process (nearby, input, &held));
    EXPECT_TRUE (rotator.GetCurrentOrientation().isApprox (thirty));
    // The matrix of the higher-order class serves as the reference for both rotator types,
    // including the first-order one.
    HigherOrderRotator referenceHigher (order);
    referenceHigher.UpdateMatrices (thirty);
    for (std::size_t f = 0; f < 40; ++f)
        for (std::size_t k = 0; k < channels; ++k)
        {
            // One row of the matrix times one frame of input. All 40 frames use the same matrix,
            // so any glide inside the block would show up here.
            float value = 0.0f;
            for (std::size_t j = 0; j < channels; ++j)
                value += referenceHigher.GetRotationMatrix() (static_cast<Eigen::Index> (k), static_cast<Eigen::Index> (j)) * input[j][f];
            ASSERT_NEAR (held[k][f], value, 2e-6f) << "channel " << k << ", frame " << f;
        }

    // 1.2° away: glide and adopt.
    const Orientation further = thirty * AboutAxis (1.2f, Eigen::Vector3f::UnitX());
    // The 1.2° counts from the 30° orientation. Had the previous block adopted its target, this
    // one would be only 0.7° away and would be held, not adopted.
    ASSERT_TRUE (rotator.Process (further, input, &held));
    EXPECT_TRUE (rotator.GetCurrentOrientation().isApprox (further));
}

TEST (Rotators, OneDegreeThresholdsDecideBetweenNothingHoldAndGlide)
{
    FirstOrderRotator first;
    CheckThresholds (first, 1);
    for (int order = 1; order <= 3; ++order)
    {
        // A new rotator for each order, since CheckThresholds leaves its rotator turned.
        HigherOrderRotator higher (order);
        CheckThresholds (higher, order);
    }
}

TEST (Rotators, GlideUsesSlerpAtTheEndOfEach32FrameStep)
{
    // The steps are the slerp fractions, one for each 32-frame step, taken at the end of the step.
    // With 100 frames they are 32/100, 64/100 and 96/100, and the last step of four frames ends at
    // 1.
    struct Case
    {
        std::size_t frames;
        std::vector<float> steps;
    };
    std::vector<float> sixteenths;
    for (int k = 1; k <= 16; ++k)
        sixteenths.push_back (static_cast<float> (k) / 16.0f);
    for (const Case& c : { Case { 100, { 0.32f, 0.64f, 0.96f, 1.0f } }, Case { 512, sixteenths } })
        for (int order = 1; order <= 3; ++order)
        {
            const Orientation start = AboutAxis (20.0f, Eigen::Vector3f (1.0f, 2.0f, 0.5f));
            const Orientation target = AboutAxis (-70.0f, Eigen::Vector3f (0.0f, 1.0f, 0.3f));
            HigherOrderRotator rotator (order), reference (order);
            const AudioBuffer input = EncodedDirections (order, c.frames);
            AudioBuffer output (input.GetChannelCount(), c.frames);
            // This block only brings the rotator to the start orientation. Its output is
            // overwritten by the next call, whose glide is the one compared.
            ASSERT_TRUE (rotator.Process (start, input, &output));
            ASSERT_TRUE (rotator.Process (target, input, &output));

            for (std::size_t step = 0; step < c.steps.size(); ++step)
            {
                reference.UpdateMatrices (start.slerp (c.steps[step], target));
                // Cuts the last step at the end of the block: for 100 frames, step 3 covers frames
                // 96 to 99 and not 96 to 127.
                const std::size_t last = std::min (c.frames, (step + 1) * 32);
                for (std::size_t f = step * 32; f < last; ++f)
                    for (std::size_t k = 0; k < input.GetChannelCount(); ++k)
                    {
                        float value = 0.0f;
                        for (std::size_t j = 0; j < input.GetChannelCount(); ++j)
                            value += reference.GetRotationMatrix() (static_cast<Eigen::Index> (k), static_cast<Eigen::Index> (j)) * input[j][f];
                        ASSERT_NEAR (output[k][f], value, 2e-6f) << c.frames << " frames, order " << order << ", frame " << f;
                    }
            }
        }
}

TEST (Rotators, InPlaceEqualsOutOfPlace)
{
    const Orientation target = AboutAxis (75.0f, Eigen::Vector3f (1.0f, 1.0f, 0.0f));
    for (int order = 1; order <= 3; ++order)
    {
        HigherOrderRotator a (order), b (order);
        AudioBuffer input = EncodedDirections (order, 96), output (input.GetChannelCount(), 96);
        a.Process (target, input, &output);
        // This call overwrites the input, so it must come after the out-of-place call that reads
        // the same buffer. The 96 frames make three glide steps, and each must still find its own
        // frames unrotated.
        b.Process (target, input, &input);
        for (std::size_t k = 0; k < input.GetChannelCount(); ++k)
            for (std::size_t f = 0; f < 96; ++f)
                ASSERT_EQ (output[k][f], input[k][f]);
    }
    FirstOrderRotator a, b;
    AudioBuffer input = EncodedDirections (1, 96), output (4, 96);
    a.Process (target, input, &output);
    b.Process (target, input, &input);
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t f = 0; f < 96; ++f)
            ASSERT_EQ (output[k][f], input[k][f]);
}

TEST (Rotators, LowerOrderInputUsesTheTopLeftOfTheMatrix)
{
    const Orientation target = AboutAxis (50.0f, Eigen::Vector3f (0.2f, 1.0f, 0.4f));
    // Rotation never mixes channels of different orders, so the matrix is made of separate blocks.
    // Four input channels therefore need only the first 4 by 4 corner, and an order 3 rotator must
    // match an order 1 rotator on them.
    HigherOrderRotator third (3), first (1);
    const AudioBuffer input = EncodedDirections (1, 64);
    AudioBuffer a (4, 64), b (4, 64);
    third.Process (target, input, &a);
    first.Process (target, input, &b);
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t f = 0; f < 64; ++f)
            ASSERT_NEAR (a[k][f], b[k][f], 1e-6f);
}

// False at the first NaN or infinity; a buffer without samples counts as finite.
bool AllFinite (const AudioBuffer& buffer)
{
    for (std::size_t k = 0; k < buffer.GetChannelCount(); ++k)
        for (const float s : buffer[k])
            if (! std::isfinite (s))
                return false;
    return true;
}

// Bad head or source orientations never reach a matrix: the rotator holds its orientation through them, and
// the next good target turns it exactly as if the bad one had never come.
TEST (Rotators, BadTargetsAreReplacedByTheCurrentOrientation)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The arguments run w, x, y, z. Besides NaN and infinite parts, the list holds the zero
    // quaternion, which has no length to divide by, and one with finite parts of 1e30 whose
    // squares overflow a float.
    const Orientation bad[] = { Orientation (nan, 0, 0, 0), Orientation (1, nan, 0, 0), Orientation (inf, 0, 0, 0),
                                Orientation (0.7f, -inf, 0.1f, 0), Orientation (0, 0, 0, 0),
                                Orientation (1e30f, 1e30f, 0, 0) };
    const Orientation held = AboutAxis (30.0f, Eigen::Vector3f (0.0f, 1.0f, 0.2f));
    const Orientation next = AboutAxis (-45.0f, Eigen::Vector3f (1.0f, 0.0f, 0.3f));
    for (int order = 1; order <= 3; ++order)
        for (std::size_t b = 0; b < std::size (bad); ++b)
        {
            // Each pair starts out the same. One rotator then meets the bad target while the other
            // gets the held orientation in its place, and their outputs must match bit for bit.
            HigherOrderRotator higher (order), clean (order);
            FirstOrderRotator first, firstClean;
            const AudioBuffer input = EncodedDirections (order, 128);
            AudioBuffer output (input.GetChannelCount(), 128), expected (input.GetChannelCount(), 128);
            for (auto* r : { &higher, &clean })
                r->Process (held, input, &output);
            first.Process (held, input, &output);
            firstClean.Process (held, input, &output);

            // The bad block is rotated by the orientation in place, like a target that did not move.
            ASSERT_TRUE (higher.Process (bad[b], input, &output)) << "case " << b;
            clean.Process (held, input, &expected);
            EXPECT_TRUE (AllFinite (output)) << "order " << order << ", case " << b;
            EXPECT_TRUE (higher.GetCurrentOrientation().isApprox (held)) << "case " << b;
            for (std::size_t k = 0; k < input.GetChannelCount(); ++k)
                for (std::size_t f = 0; f < 128; ++f)
                    ASSERT_EQ (output[k][f], expected[k][f]) << "order " << order << ", case " << b;
            // The glide to the next target starts from the stored orientation, so any trace left
            // by the bad target would change these samples.
            ASSERT_TRUE (higher.Process (next, input, &output));
            clean.Process (next, input, &expected);
            for (std::size_t k = 0; k < input.GetChannelCount(); ++k)
                for (std::size_t f = 0; f < 128; ++f)
                    ASSERT_EQ (output[k][f], expected[k][f]) << "order " << order << ", case " << b;

            // At orders 2 and 3 the input has 9 or 16 channels, yet the first-order rotator must
            // accept it with an output of four.
            AudioBuffer firstOut (4, 128), firstExpected (4, 128);
            ASSERT_TRUE (first.Process (bad[b], input, &firstOut));
            firstClean.Process (held, input, &firstExpected);
            EXPECT_TRUE (AllFinite (firstOut)) << "first order, case " << b;
            first.Process (next, input, &firstOut);
            firstClean.Process (next, input, &firstExpected);
            for (std::size_t k = 0; k < 4; ++k)
                for (std::size_t f = 0; f < 128; ++f)
                    ASSERT_EQ (firstOut[k][f], firstExpected[k][f]) << "first order, case " << b;
        }
}

TEST (Rotators, TargetsAreNormalised)
{
    const Orientation unit = AboutAxis (60.0f, Eigen::Vector3f (0.3f, 1.0f, 0.0f));
    // Scaling a quaternion does not change the rotation it stands for, but the usual matrix
    // formulas assume length 1. The length of 2 must therefore be gone before the target is stored
    // or used.
    const Orientation doubled (2.0f * unit.w(), 2.0f * unit.x(), 2.0f * unit.y(), 2.0f * unit.z());
    HigherOrderRotator a (2), b (2);
    const AudioBuffer input = EncodedDirections (2, 64);
    AudioBuffer x (9, 64), y (9, 64);
    a.Process (unit, input, &x);
    b.Process (doubled, input, &y);
    EXPECT_NEAR (b.GetCurrentOrientation().norm(), 1.0f, 1e-6f);
    for (std::size_t k = 0; k < 9; ++k)
        for (std::size_t f = 0; f < 64; ++f)
            ASSERT_NEAR (x[k][f], y[k][f], 1e-6f);
}

// A matrix built from a bad orientation outside Process, and bad samples in one block, spoil one block at most.
TEST (Rotators, BadMatricesAreRebuiltAndBadSamplesLastOneBlock)
{
    const Orientation held = AboutAxis (30.0f, Eigen::Vector3f (0.0f, 1.0f, 0.2f));
    for (int order = 1; order <= 3; ++order)
    {
        HigherOrderRotator rotator (order);
        AudioBuffer input = EncodedDirections (order, 64);
        AudioBuffer output (input.GetChannelCount(), 64);
        rotator.Process (held, input, &output);
        // Spoils the matrix while the stored orientation stays good. The next target equals that
        // orientation, so nothing in the target itself calls for a new matrix, and finite output
        // shows that the NaN one was not used.
        rotator.UpdateMatrices (Orientation (std::numeric_limits<float>::quiet_NaN(), 0, 0, 0));
        rotator.Process (held, input, &output);
        EXPECT_TRUE (AllFinite (output)) << "order " << order;

        // The output of the block with these samples is not checked. Only the clean block after it
        // must be finite, which shows that no sample is carried from one block to the next.
        input[0][10] = std::numeric_limits<float>::infinity();
        input[order][20] = std::numeric_limits<float>::quiet_NaN();
        rotator.Process (held, input, &output);
        input = EncodedDirections (order, 64);
        rotator.Process (held, input, &output);
        EXPECT_TRUE (AllFinite (output)) << "order " << order;
    }
}

TEST (RotatorMaths, UvwCoefficients)
{
    float u = 0, v = 0, w = 0;
    // The two calls cover the ends of the band: at index 0 the w term drops out, and at the band's
    // own degree both u and w vanish, leaving v alone.
    ComputeUvwCoefficients (0, 0, 2, u, v, w);
    EXPECT_FLOAT_EQ (u, 1.0f);
    EXPECT_FLOAT_EQ (v, -0.5f);
    EXPECT_EQ (w, 0.0f);
    ComputeUvwCoefficients (2, 2, 2, u, v, w);
    EXPECT_EQ (u, 0.0f);
    EXPECT_FLOAT_EQ (v, 0.5f);
    EXPECT_EQ (w, 0.0f);

    Orientation out;
    ToRotatorFrame (Orientation (0.5f, 0.1f, 0.2f, 0.3f), out);
    // The coefficients are stored as x, y, z, w, so x and z change sign while y and w stay. This
    // is the same rotation seen with the x and z axes reversed, where front is +z and left is +x.
    EXPECT_EQ (out.coeffs(), Eigen::Vector4f (-0.1f, 0.2f, -0.3f, 0.5f));
}
TEST (Rotators, ProcessingAllocatesNothing)
{
    HigherOrderRotator higher (3);
    FirstOrderRotator first;
    AudioBuffer field = EncodedDirections (3, 256), output (16, 256);
    const Orientation a = AboutAxis (40.0f, Eigen::Vector3f (0.0f, 1.0f, 0.2f));
    const Orientation b = AboutAxis (-25.0f, Eigen::Vector3f (1.0f, 0.3f, 0.0f));
    // Rotators, buffers and orientations are built before this point because their construction
    // may allocate; only the Process calls are counted.
    const std::size_t operations = tessary::test::CountHeapOperations ([&] {
        // Each target comes twice because the first-order rotator runs once per pass: it glides on
        // the first and holds on the second, so both paths are counted.
        for (const Orientation* target : { &a, &a, &b, &b })
        {
            higher.Process (*target, field, &output); // glide, then hold
            higher.Process (*target, field, &field);
            first.Process (*target, field, &output);
        }
    });
    EXPECT_EQ (operations, 0u);
}

} // namespace
} // namespace spatial
