#include "ShFit.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace hrirgen
{
namespace
{
// Tikhonov weight relative to the largest eigenvalue of the weighted normal matrix: keeps the fit stable
// despite the missing cap below −40° elevation, and no smoother than it needs to be.
constexpr double kRegularisation = 1.0e-4;
// Rounds of phase update and refit per bin above the cutoff.
constexpr int kMagnitudeIterations = 20;
// The magnitude fit weighs each direction by its power to this (negative) exponent, floored at this share of
// the mean power: between plain least squares (0) and a fit of relative errors (1).
constexpr double kRelativeExponent = 0.7;
constexpr double kPowerFloor = 0.05;

double Legendre (int n, int m, double x)
{
    double pmm = 1.0;
    const double s = std::sqrt (std::max (0.0, 1.0 - x * x));
    for (int i = 1; i <= m; ++i)
        pmm *= (2.0 * i - 1.0) * s;
    if (n == m)
        return pmm;
    double pm1 = x * (2.0 * m + 1.0) * pmm;
    if (n == m + 1)
        return pm1;
    double pn = 0.0;
    for (int l = m + 2; l <= n; ++l)
    {
        pn = ((2.0 * l - 1.0) * x * pm1 - (l + m - 1.0) * pmm) / (l - m);
        pmm = pm1;
        pm1 = pn;
    }
    return pn;
}

double Factorial (int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

int DegreeOf (std::size_t channel)
{
    int n = 0;
    while (static_cast<std::size_t> ((n + 1) * (n + 1)) <= channel)
        ++n;
    return n;
}
// The weighted regularised least-squares fit of any set of direction values: coefficients = projector × values.
Eigen::MatrixXd Projector (const Eigen::MatrixXd& y, const Eigen::VectorXd& w)
{
    const Eigen::MatrixXd normal = y.transpose() * w.asDiagonal() * y;
    const double largest = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> (normal).eigenvalues().maxCoeff();
    const Eigen::MatrixXd regularised = normal + kRegularisation * largest * Eigen::MatrixXd::Identity (y.cols(), y.cols());
    return regularised.ldlt().solve (y.transpose() * w.asDiagonal());
}

// The magnitude fit weighs each direction by a power of the inverse of its power (floored), so the quiet
// directions in the head's shadow count nearer by their level in dB instead of drowning beside the loud ones.
Eigen::MatrixXd RelativeProjector (const Eigen::MatrixXd& y, const Eigen::VectorXd& w, const Eigen::VectorXcd& values)
{
    double mean = 0.0;
    for (Eigen::Index i = 0; i < values.size(); ++i)
        mean += w[i] * std::norm (values[i]);
    if (! (mean > 0.0))
        return Projector (y, w);
    Eigen::VectorXd relative (values.size());
    for (Eigen::Index i = 0; i < values.size(); ++i)
        relative[i] = w[i] / std::pow (std::norm (values[i]) + kPowerFloor * mean, kRelativeExponent);
    return Projector (y, relative / relative.sum());
}
} // namespace

double RealHarmonic (int n, int m, double azimuth, double elevation)
{
    const int am = std::abs (m);
    const double norm = std::sqrt ((m == 0 ? 1.0 : 2.0) * Factorial (n - am) / Factorial (n + am));
    const double p = Legendre (n, am, std::sin (elevation));
    return norm * p * (m >= 0 ? std::cos (am * azimuth) : std::sin (am * azimuth));
}

ShSpectra FitOrder (const Measurements& measurements, int order, double magnitudeCutoffHz, double rate)
{
    const auto count = static_cast<Eigen::Index> (measurements.directions.size());
    const int channels = (order + 1) * (order + 1);
    Eigen::MatrixXd y (count, channels);
    Eigen::VectorXd w (count);
    for (Eigen::Index i = 0; i < count; ++i)
    {
        const Direction& d = measurements.directions[static_cast<std::size_t> (i)];
        for (int n = 0; n <= order; ++n)
            for (int m = -n; m <= n; ++m)
                y (i, n * n + n + m) = RealHarmonic (n, m, d.azimuth, d.elevation);
        w[i] = measurements.weights[static_cast<std::size_t> (i)];
    }
    const Eigen::MatrixXcd complexProjector = Projector (y, w).cast<Complex>();
    const Eigen::MatrixXcd complexY = y.cast<Complex>();

    const std::size_t bins = measurements.spectra.front().size();
    const double binWidth = rate / (2.0 * static_cast<double> (bins - 1));
    ShSpectra fitted (static_cast<std::size_t> (channels), Spectrum (bins));
    Eigen::VectorXcd values (count);
    Eigen::VectorXcd previous = Eigen::VectorXcd::Zero (channels);
    for (std::size_t k = 0; k < bins; ++k)
    {
        // The magnitude fit carries each bin's phase on to the next, which holds the group delay at 0: fitted
        // without the responses' common delay, the high frequencies stay where the low ones are.
        const double frequency = static_cast<double> (k) * binWidth;
        const Complex advance = std::polar (1.0, 2.0 * M_PI * frequency * measurements.bulkDelay);
        for (Eigen::Index i = 0; i < count; ++i)
            values[i] = measurements.spectra[static_cast<std::size_t> (i)][k] * advance;
        Eigen::VectorXcd coefficients;
        if (frequency < magnitudeCutoffHz)
        {
            coefficients = complexProjector * values;
        }
        else
        {
            const Eigen::MatrixXcd relativeProjector = RelativeProjector (y, w, values).cast<Complex>();
            coefficients = previous;
            for (int round = 0; round < kMagnitudeIterations; ++round)
            {
                const Eigen::VectorXcd model = complexY * coefficients;
                Eigen::VectorXcd target (count);
                for (Eigen::Index i = 0; i < count; ++i)
                    target[i] = std::polar (std::abs (values[i]), std::arg (model[i]));
                coefficients = relativeProjector * target;
            }
        }
        for (int c = 0; c < channels; ++c)
            fitted[static_cast<std::size_t> (c)][k] = coefficients[c] * std::conj (advance);
        previous = coefficients;
    }
    return fitted;
}

std::vector<double> DiffusePower (const ShSpectra& spectra)
{
    std::vector<double> power (spectra.front().size(), 0.0);
    for (std::size_t c = 0; c < spectra.size(); ++c)
    {
        const double norm = 1.0 / (2.0 * DegreeOf (c) + 1.0);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += norm * std::norm (spectra[c][k]);
    }
    return power;
}
} // namespace hrirgen
