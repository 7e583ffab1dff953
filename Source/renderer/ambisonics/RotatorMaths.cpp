/*
 * Computes the blocks of a spherical-harmonic rotation matrix and decides how a rotator treats a
 * block of audio. ComputeDegreeMatrix forms each entry as u·U + v·V + w·W, where the three terms
 * are combinations of RotationTermP, which reads the blocks of degree 1 and degree l − 1. Blocks
 * must therefore be built in rising degree, starting from a filled degree 1. The remaining
 * functions normalise the target orientation, change its frame and compare angles.
 */
#include "renderer/ambisonics/RotatorMaths.h"

#include "renderer/ambisonics/ShMaths.h"

#include <cmath>
#include <cstdlib>

namespace spatial
{
float CenteredElement (const Eigen::MatrixXf& matrix, int a, int b)
{
    // In a 3 × 3 block c is 1, so element (−1, 1) is row 0, column 2.
    const int c = static_cast<int> ((matrix.rows() - 1) / 2);
    return matrix (a + c, b + c);
}

void ComputeUvwCoefficients (int m, int n, int l, float& u, float& v, float& w)
{
    const float d = KroneckerDelta (m, 0);
    const int absM = std::abs (m);
    // At n = ±l the general product (l + n)(l − n) would be zero, so the edge columns use their
    // own denominator.
    const int denominator = std::abs (n) == l ? (2 * l) * (2 * l - 1) : (l + n) * (l - n);
    const float f = 1.0f / static_cast<float> (denominator);
    // For l = 2, m = 0, n = 0 the denominator is 4, giving u = 1, v = −0.5 and w = 0.
    u = std::sqrt (static_cast<float> ((l + m) * (l - m)) * f);
    v = 0.5f * std::sqrt ((1.0f + d) * static_cast<float> ((l + absM - 1) * (l + absM)) * f) * (1.0f - 2.0f * d);
    w = -0.5f * std::sqrt (static_cast<float> ((l - absM - 1) * (l - absM)) * f) * (1.0f - d);
}

float RotationTermP (int i, int a, int b, int l, const std::vector<Eigen::MatrixXf>& matrices)
{
    const Eigen::MatrixXf& r1 = matrices[1];
    const Eigen::MatrixXf& previous = matrices[static_cast<std::size_t> (l - 1)];
    // The degree l − 1 block has columns −(l − 1) to l − 1 only, so the columns b = ±l are built
    // from its two outermost ones.
    if (b == l)
        return CenteredElement (r1, i, 1) * CenteredElement (previous, a, l - 1)
               - CenteredElement (r1, i, -1) * CenteredElement (previous, a, -l + 1);
    if (b == -l)
        return CenteredElement (r1, i, 1) * CenteredElement (previous, a, -l + 1)
               + CenteredElement (r1, i, -1) * CenteredElement (previous, a, l - 1);
    return CenteredElement (r1, i, 0) * CenteredElement (previous, a, b);
}

float RotationTermU (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices)
{
    return RotationTermP (0, m, n, l, matrices);
}

float RotationTermV (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices)
{
    if (m == 0)
        return RotationTermP (1, 1, n, l, matrices) + RotationTermP (-1, -1, n, l, matrices);
    if (m > 0)
    {
        // At m = 1 the second product drops out and the first is scaled by √2; for larger m both
        // count with weight 1. The branch for negative m mirrors this at m = −1.
        const float d = KroneckerDelta (m, 1);
        return RotationTermP (1, m - 1, n, l, matrices) * std::sqrt (1.0f + d)
               - RotationTermP (-1, -m + 1, n, l, matrices) * (1.0f - d);
    }
    const float d = KroneckerDelta (m, -1);
    return RotationTermP (1, m + 1, n, l, matrices) * (1.0f - d)
           + RotationTermP (-1, -m - 1, n, l, matrices) * std::sqrt (1.0f + d);
}

float RotationTermW (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices)
{
    if (m == 0)
        return 0.0f;
    if (m > 0)
        return RotationTermP (1, m + 1, n, l, matrices) + RotationTermP (-1, -m - 1, n, l, matrices);
    return RotationTermP (1, m - 1, n, l, matrices) - RotationTermP (-1, -m + 1, n, l, matrices);
}

void ComputeDegreeMatrix (int l, std::vector<Eigen::MatrixXf>& matrices)
{
    Eigen::MatrixXf& block = matrices[static_cast<std::size_t> (l)];
    for (int m = -l; m <= l; ++m)
        for (int n = -l; n <= l; ++n)
        {
            float u = 0.0f, v = 0.0f, w = 0.0f;
            ComputeUvwCoefficients (m, n, l, u, v, w);
            // These tests also protect the indexing. u is zero at |m| = l and w from |m| = l − 1
            // upwards, exactly where their terms would read rows that the degree l − 1 block does
            // not have.
            if (std::fabs (u) > 0.0f)
                u *= RotationTermU (m, n, l, matrices);
            if (std::fabs (v) > 0.0f)
                v *= RotationTermV (m, n, l, matrices);
            if (std::fabs (w) > 0.0f)
                w *= RotationTermW (m, n, l, matrices);
            block (l + m, l + n) = u + v + w;
        }
}

void ToRotatorFrame (const Orientation& in, Orientation& out)
{
    // The channel basis is the world basis with x and z negated, a half turn about y, so the
    // rotation axis changes the same two signs while the angle stays.
    out = Orientation (in.w(), -in.x(), in.y(), -in.z());
}

Orientation UsableTarget (const Orientation& target, const Orientation& fallback)
{
    // Components so small that their squares round to zero also count as having no length.
    const float squaredNorm = target.squaredNorm();
    // Also refuses components so large that their squares overflow.
    if (! std::isfinite (squaredNorm) || ! (squaredNorm > 0.0f))
        return fallback;
    return Orientation (target.normalized());
}

float AngularDistance (const Orientation& a, const Orientation& b)
{
    return a.angularDistance (b);
}

RotationStep ChooseRotationStep (const Orientation& current, const Orientation& target)
{
    constexpr float kOneDegree = 0.017453292f;
    const Orientation identity = Orientation::Identity();
    // Both must be near the identity. If only the target is, for example when going from 5° back
    // to 0°, the block still glides, and skipping starts with the next one.
    if (AngularDistance (current, identity) < kOneDegree && AngularDistance (target, identity) < kOneDegree)
        return RotationStep::Skip;
    if (AngularDistance (current, target) < kOneDegree)
        return RotationStep::Hold;
    return RotationStep::Glide;
}
} // namespace spatial
