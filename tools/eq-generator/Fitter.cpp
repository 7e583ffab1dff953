/*
 * Refines a FIR response so that a list of conditions on its levels, sums and taps holds to
 * rounding precision. The Make functions build conditions, and Evaluate turns each one into a
 * residual and a gradient over the taps. Fit moves the taps themselves, while FitCepstrum moves
 * cepstral coefficients and carries the gradients over by the chain rule. Both hand residuals and
 * Jacobian to DampedStep, which proposes changes through a callback; the callback commits a trial
 * only when Merit falls, so the caller's vector never gets worse. Tables in level and slope
 * conditions must be built for at least as many taps as are fitted.
 */
#include "Fitter.h"

#include "DetMath.h"

#include "ResponseMath.h"

#include <cmath>
#include <stdexcept>

namespace eqgen
{
namespace
{
// Decibels per unit of ln|H|, about 8.686; half of it times ln|H|^2 equals 10 log10 |H|^2.
constexpr double kDbPerNeper = 20.0 / kLn10;

// Tabulates sine and cosine of omega * n once, so that the many evaluations during a fit need no
// trigonometry. Frequency is in cycles per sample: 0.25 gives omega = pi/2, a quarter turn per
// tap.
Condition MakeTrig(Condition::Kind kind, double frequency, double target, std::size_t length)
{
    Condition condition;
    condition.kind = kind;
    condition.omega = kTwoPi * frequency;
    condition.target = target;
    condition.cosTable.resize(length);
    condition.sinTable.resize(length);
    for (std::size_t n = 0; n < length; ++n)
        DetSinCos(condition.omega * static_cast<double>(n), condition.sinTable[n], condition.cosTable[n]);
    return condition;
}

// Residual of one condition and its gradient with respect to every tap.
double Evaluate(const Condition& c, const std::vector<double>& h, std::vector<double>& gradient)
{
    const std::size_t length = h.size();
    // Resizes and clears the caller's buffer, so the single-tap cases below need to set only their
    // non-zero entries.
    gradient.assign(length, 0.0);
    switch (c.kind)
    {
        case Condition::Kind::LevelDb:
        {
            double re = 0.0;
            double im = 0.0;
            for (std::size_t n = 0; n < length; ++n)
            {
                re += h[n] * c.cosTable[n];
                im -= h[n] * c.sinTable[n];
            }
            const double power = re * re + im * im;
            // The derivative of ln(re^2 + im^2) is 2 (re dre + im dim) / power, with dre = cos and
            // dim = -sin for tap n; the 2 cancels the 0.5 in the returned level.
            for (std::size_t n = 0; n < length; ++n)
                gradient[n] = kDbPerNeper * (re * c.cosTable[n] - im * c.sinTable[n]) / power;
            return 0.5 * kDbPerNeper * DetLog(power) - c.target;
        }
        case Condition::Kind::PeakSlope:
        {
            // H = sum h e^{-jwn}, H' = sum -j n h e^{-jwn}; slope of ln G is 2 Re(conj(H) H') / G.
            double re = 0.0;
            double im = 0.0;
            double dre = 0.0;
            double dim = 0.0;
            for (std::size_t n = 0; n < length; ++n)
            {
                const double nn = static_cast<double>(n);
                re += h[n] * c.cosTable[n];
                im -= h[n] * c.sinTable[n];
                dre -= nn * h[n] * c.sinTable[n];
                dim -= nn * h[n] * c.cosTable[n];
            }
            const double power = re * re + im * im;
            const double cross = re * dre + im * dim;
            for (std::size_t n = 0; n < length; ++n)
            {
                const double nn = static_cast<double>(n);
                const double er = c.cosTable[n];
                const double ei = -c.sinTable[n];
                const double der = -nn * c.sinTable[n];
                const double dei = -nn * c.cosTable[n];
                // Product rule on cross = re * dre + im * dim: er and ei are the changes of H per
                // unit of tap n, der and dei those of H'. The quotient rule below then gives the
                // gradient of 2 * cross / power.
                const double dCross = er * dre + ei * dim + re * der + im * dei;
                const double dPower = 2.0 * (re * er + im * ei);
                gradient[n] = 2.0 * (dCross * power - cross * dPower) / (power * power);
            }
            // The target is not used: the residual is the slope itself, which is zero at a peak
            // and equally at a dip.
            return 2.0 * cross / power;
        }
        // Unlike a level at 0 Hz, the plain sum keeps its sign and is linear in the taps.
        case Condition::Kind::Sum:
        {
            double sum = 0.0;
            for (std::size_t n = 0; n < length; ++n)
            {
                sum += h[n];
                gradient[n] = 1.0;
            }
            return sum - c.target;
        }
        // The alternating sum is the response at half the sampling rate, again with its sign.
        case Condition::Kind::AltSum:
        {
            double sum = 0.0;
            for (std::size_t n = 0; n < length; ++n)
            {
                const double sign = (n % 2 == 0) ? 1.0 : -1.0;
                sum += sign * h[n];
                gradient[n] = sign;
            }
            return sum - c.target;
        }
        case Condition::Kind::TapRatio:
            gradient[c.tap] = 1.0;
            gradient[0] = -c.target;
            // Written as a product rather than a quotient, so the residual stays linear in the
            // taps and nothing is divided by tap 0.
            return h[c.tap] - c.target * h[0];
        case Condition::Kind::Tap:
            gradient[c.tap] = 1.0;
            return h[c.tap] - c.target;
        case Condition::Kind::TailEnergy:
        {
            double total = 0.0;
            double tail = 0.0;
            for (std::size_t n = 0; n < length; ++n)
            {
                total += h[n] * h[n];
                tail += n >= c.tap ? h[n] * h[n] : 0.0;
            }
            // Quotient rule on tail / total. With h = {2, 1} and c.tap = 1, total is 5, tail is 1
            // and the share 0.2; the gradient is {-0.16, 0.32}, so growing tap 0 lowers the share
            // and growing tap 1 raises it.
            for (std::size_t n = 0; n < length; ++n)
                gradient[n] = 2.0 * h[n] * ((n >= c.tap ? total : 0.0) - tail) / (total * total);
            return tail / total - c.target;
        }
    }
    return 0.0;
}

// Dividing by these puts decibels and plain tap values on one scale: a level off by 2e-9 dB counts
// as 2. They only judge a trial and decide when to stop; the step itself is solved from unscaled
// residuals.
double Tolerance(const Condition& c)
{
    switch (c.kind)
    {
        case Condition::Kind::LevelDb: return 1e-9;
        case Condition::Kind::PeakSlope: return 1e-9;
        default: return 1e-13;
    }
}

// Gaussian elimination with partial pivoting on a small dense system.
std::vector<double> SolveDense(std::vector<std::vector<double>> a, std::vector<double> b)
{
    const std::size_t m = b.size();
    for (std::size_t col = 0; col < m; ++col)
    {
        std::size_t pivot = col;
        for (std::size_t row = col + 1; row < m; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        if (a[col][col] == 0.0)
            throw std::runtime_error("singular condition system");
        for (std::size_t row = col + 1; row < m; ++row)
        {
            const double factor = a[row][col] / a[col][col];
            for (std::size_t k = col; k < m; ++k)
                a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    std::vector<double> x(m);
    // Back substitution from the last row up; the test-then-decrement form ends cleanly at row 0
    // with an unsigned index.
    for (std::size_t i = m; i-- > 0;)
    {
        double sum = b[i];
        for (std::size_t k = i + 1; k < m; ++k)
            sum -= a[i][k] * x[k];
        x[i] = sum / a[i][i];
    }
    return x;
}

// Sum of squared residuals in units of tolerance, which trial steps must lower; `worst` receives
// the largest single one, which decides whether the fit is finished.
double Merit(const std::vector<Condition>& conditions, const std::vector<double>& h, double& worst)
{
    std::vector<double> gradient;
    double merit = 0.0;
    worst = 0.0;
    for (const Condition& c : conditions)
    {
        const double r = Evaluate(c, h, gradient) / Tolerance(c);
        merit += r * r;
        worst = std::fmax(worst, std::fabs(r));
    }
    return merit;
}
// One Gauss-Newton step of least weighted change: solves (J W^-1 J^T + damping) lambda = -r and offers the
// change W^-1 J^T lambda of the active variables to `accept`, raising the damping (Levenberg-Marquardt) until
// it is accepted.  Returns whether a step was taken.
template <typename Accept>
bool DampedStep(const std::vector<std::vector<double>>& jacobian, const std::vector<double>& residual,
    const std::vector<bool>& active, const std::vector<double>& weight, double& damping, Accept accept)
{
    const std::size_t m = residual.size();
    const std::size_t length = active.size();
    std::vector<std::vector<double>> normal(m);
    for (auto& row : normal)
        row.assign(m, 0.0);
    double trace = 0.0;
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k <= i; ++k)
        {
            double sum = 0.0;
            // Inactive variables are left out of the normal matrix, so the solution does not count
            // on them moving. Weights of active variables must be non-zero; a larger weight makes
            // a variable move less.
            for (std::size_t n = 0; n < length; ++n)
                if (active[n])
                    sum += jacobian[i][n] * jacobian[k][n] / weight[n];
            normal[i][k] = sum;
            normal[k][i] = sum;
            if (i == k)
                trace += sum;
        }
    std::vector<double> rhs(m);
    for (std::size_t i = 0; i < m; ++i)
    {
        // A tiny ridge relative to the trace keeps nearly redundant conditions solvable. If no
        // active variable affects any condition, the trace is 0, the ridge vanishes and SolveDense
        // throws.
        normal[i][i] += 1e-15 * trace;
        rhs[i] = -residual[i];
    }
    // Starting from zero damping, the attempts use 0, 1e-12, 1e-11 and so on up to about 1, each
    // times the trace. More damping shortens the step.
    for (int attempt = 0; attempt < 14; ++attempt)
    {
        std::vector<std::vector<double>> damped = normal;
        for (std::size_t i = 0; i < m; ++i)
            damped[i][i] += damping * trace;
        const std::vector<double> lambda = SolveDense(damped, rhs);
        std::vector<double> change(length, 0.0);
        for (std::size_t n = 0; n < length; ++n)
        {
            if (!active[n])
                continue;
            double sum = 0.0;
            for (std::size_t i = 0; i < m; ++i)
                sum += jacobian[i][n] * lambda[i];
            change[n] = sum / weight[n];
        }
        if (accept(change))
        {
            // Success relaxes the damping tenfold for the next iteration, and below 1e-14 it drops
            // to 0, which restores the full Gauss-Newton step.
            damping = damping < 1e-14 ? 0.0 : damping * 0.1;
            return true;
        }
        damping = damping == 0.0 ? 1e-12 : damping * 10.0;
    }
    return false;
}
}  // namespace

Condition MakeLevel(double frequency, double db, std::size_t length)
{
    return MakeTrig(Condition::Kind::LevelDb, frequency, db, length);
}

Condition MakePeakSlope(double frequency, std::size_t length)
{
    return MakeTrig(Condition::Kind::PeakSlope, frequency, 0.0, length);
}

Condition MakeSum(double value)
{
    Condition c;
    c.kind = Condition::Kind::Sum;
    c.target = value;
    return c;
}

Condition MakeAltSum(double value)
{
    Condition c;
    c.kind = Condition::Kind::AltSum;
    c.target = value;
    return c;
}

Condition MakeTapRatio(std::size_t tap, double ratio)
{
    Condition c;
    c.kind = Condition::Kind::TapRatio;
    c.tap = tap;
    c.target = ratio;
    return c;
}

Condition MakeTailEnergy(std::size_t from, double share)
{
    Condition c;
    c.kind = Condition::Kind::TailEnergy;
    c.tap = from;
    c.target = share;
    return c;
}

Condition MakeTap(std::size_t tap, double value)
{
    Condition c;
    c.kind = Condition::Kind::Tap;
    c.tap = tap;
    c.target = value;
    return c;
}

double Fit(std::vector<double>& taps, const std::vector<bool>& pinned, const std::vector<double>& weight,
    const std::vector<Condition>& conditions, int maxIterations)
{
    const std::size_t length = taps.size();
    std::vector<bool> active(length);
    for (std::size_t n = 0; n < length; ++n)
        active[n] = !pinned[n];
    double worst = 0.0;
    double merit = Merit(conditions, taps, worst);
    double damping = 0.0;
    // Taps that already meet every condition skip the loop and come back unchanged.
    for (int iteration = 0; iteration < maxIterations && worst > 1.0; ++iteration)
    {
        std::vector<std::vector<double>> jacobian(conditions.size());
        std::vector<double> residual(conditions.size());
        for (std::size_t i = 0; i < conditions.size(); ++i)
            residual[i] = Evaluate(conditions[i], taps, jacobian[i]);
        const bool stepped = DampedStep(jacobian, residual, active, weight, damping, [&](const std::vector<double>& change) {
            std::vector<double> trial = taps;
            for (std::size_t n = 0; n < length; ++n)
                if (active[n])
                    trial[n] += change[n];
            double trialWorst = 0.0;
            const double trialMerit = Merit(conditions, trial, trialWorst);
            // Negated so that a NaN merit is rejected as well as one that fails to improve.
            if (!(trialMerit < merit))
                return false;
            taps = trial;
            merit = trialMerit;
            worst = trialWorst;
            return true;
        });
        // Even the most strongly damped trial brought no gain, so further iterations would start
        // from the same point; the best taps so far are kept.
        if (!stepped)
            break;
    }
    return worst;
}

// `cepstrum` must hold at least `length` coefficients, since those from firstFree up to there are
// changed in place.
double FitCepstrum(std::vector<double>& cepstrum, std::size_t firstFree, std::size_t length,
    const std::vector<Condition>& conditions, int maxIterations)
{
    std::vector<bool> active(length);
    for (std::size_t j = 0; j < length; ++j)
        active[j] = j >= firstFree;
    const std::vector<double> weight(length, 1.0);
    std::vector<double> taps = TapsFromCepstrum(cepstrum, length);
    double worst = 0.0;
    double merit = Merit(conditions, taps, worst);
    double damping = 0.0;
    for (int iteration = 0; iteration < maxIterations && worst > 1.0; ++iteration)
    {
        // d tap[n] / d c[j] = tap[n - j]: the response is exp of the cepstrum's transform.
        std::vector<std::vector<double>> jacobian(conditions.size(), std::vector<double>(length, 0.0));
        std::vector<double> residual(conditions.size());
        std::vector<double> gradient;
        for (std::size_t i = 0; i < conditions.size(); ++i)
        {
            residual[i] = Evaluate(conditions[i], taps, gradient);
            for (std::size_t j = firstFree; j < length; ++j)
            {
                double sum = 0.0;
                // Coefficient j reaches only taps n >= j, which is why taps below firstFree cannot
                // move. For taps {2, 1} and a condition on tap 1, the gradient is {0, 1} and the
                // entry for j = 1 is taps[0] = 2: raising that coefficient by 0.1 raises tap 1 by
                // 0.2.
                for (std::size_t n = j; n < length; ++n)
                    sum += gradient[n] * taps[n - j];
                jacobian[i][j] = sum;
            }
        }
        const bool stepped = DampedStep(jacobian, residual, active, weight, damping, [&](const std::vector<double>& change) {
            std::vector<double> trial = cepstrum;
            for (std::size_t j = firstFree; j < length; ++j)
                trial[j] += change[j];
            // The taps are recomputed from the whole trial cepstrum, not from the linear estimate,
            // so the merit judges the response that would really result.
            const std::vector<double> trialTaps = TapsFromCepstrum(trial, length);
            double trialWorst = 0.0;
            const double trialMerit = Merit(conditions, trialTaps, trialWorst);
            if (!(trialMerit < merit))
                return false;
            cepstrum = trial;
            // Taps and cepstrum must be replaced together, because the next Jacobian is built from
            // these taps.
            taps = trialTaps;
            merit = trialMerit;
            worst = trialWorst;
            return true;
        });
        if (!stepped)
            break;
    }
    return worst;
}
}  // namespace eqgen
