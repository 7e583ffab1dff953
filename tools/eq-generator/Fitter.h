// Equality-constrained refinement of FIR taps: Gauss-Newton steps of least weighted change that make a set of
// level, sum and tap conditions hold exactly (in double precision).
#pragma once

#include <cstddef>
#include <vector>

namespace eqgen
{
struct Condition
{
    enum class Kind
    {
        LevelDb,    // 20 log10 |H(w)| = target
        PeakSlope,  // d ln|H|^2 / dw = 0 at w
        Sum,        // sum of taps = target
        AltSum,     // sum of (-1)^n taps = target
        TapRatio,   // tap[tap] = target * tap[0]
        Tap,        // tap[tap] = target
        TailEnergy, // energy of taps from `tap` on, as a share of the whole, = target
    };
    Kind kind = Kind::LevelDb;
    double omega = 0.0;
    double target = 0.0;
    std::size_t tap = 0;
    std::vector<double> cosTable;
    std::vector<double> sinTable;
};

Condition MakeLevel(double frequency, double db, std::size_t length);
Condition MakePeakSlope(double frequency, std::size_t length);
Condition MakeSum(double value);
Condition MakeAltSum(double value);
Condition MakeTapRatio(std::size_t tap, double ratio);
Condition MakeTap(std::size_t tap, double value);
Condition MakeTailEnergy(std::size_t from, double share);

// Adjusts the taps not marked in `pinned` so that every condition holds; the change of tap n costs weight[n].
// Steps are damped (Levenberg-Marquardt) when a full step does not improve.  Returns the largest remaining
// residual in units of its tolerance (1e-9 dB or 1e-13): at most 1 means every condition holds.
double Fit(std::vector<double>& taps, const std::vector<bool>& pinned, const std::vector<double>& weight,
    const std::vector<Condition>& conditions, int maxIterations = 80);
// The same, with the complex cepstrum as the variables: cepstrum[firstFree .. length - 1] move, and the
// response is the first `length` taps of exp(cepstrum), minimum phase before it is cut.  Taps 0 to firstFree - 1
// stay exactly as the fixed coefficients make them.
double FitCepstrum(std::vector<double>& cepstrum, std::size_t firstFree, std::size_t length,
    const std::vector<Condition>& conditions, int maxIterations = 80);
}  // namespace eqgen
