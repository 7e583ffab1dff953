// Fits the MIT KEMAR head (Debian's libmysofa copy) to real spherical harmonics and writes the three built-in
// SH-HRIR WAV files of orders 1 to 3 (ACN order, SN3D, no Condon-Shortley phase; 48 kHz, 256 frames, 16 bit).
//
// usage: tessary_hrir_generator [sofa file] [output folder]

#include <Eigen/Dense>
#include <mysofa.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTargetRate = 48000;
constexpr int kFrames = 256;
// The earliest onset (10 % of the peak) of the fitted set is moved to this frame.
constexpr int kOnsetFrame = 12;
constexpr double kOnsetThreshold = 0.1;
// The loudest sample of every set lands on this 16-bit value.
constexpr double kPeakValue = 7400.0;
// Tikhonov weight relative to the largest eigenvalue of the weighted normal matrix.
constexpr double kRegularisation = 1.0e-3;

struct Measurement
{
    double azimuth = 0.0;   // radians, positive to the left
    double elevation = 0.0; // radians, positive up
    std::vector<double> ir; // left ear at 48 kHz
};

// Associated Legendre function P(n, m)(x) for m >= 0, without the Condon-Shortley phase.
double Legendre(int n, int m, double x)
{
    double pmm = 1.0;
    const double s = std::sqrt(std::max(0.0, 1.0 - x * x));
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

double Factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

// Real SN3D harmonic of degree n and order m (ACN channel n * n + n + m).
double RealHarmonic(int n, int m, double azimuth, double elevation)
{
    const int am = std::abs(m);
    const double norm = std::sqrt((m == 0 ? 1.0 : 2.0) * Factorial(n - am) / Factorial(n + am));
    const double p = Legendre(n, am, std::sin(elevation));
    return norm * p * (m >= 0 ? std::cos(am * azimuth) : std::sin(am * azimuth));
}

std::vector<double> Resample(const float* input, size_t frames, double sourceRate)
{
    const size_t outFrames = static_cast<size_t>(std::lround(frames * kTargetRate / sourceRate));
    std::vector<float> out(outFrames);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    size_t done = 0;
    const soxr_error_t error = soxr_oneshot(sourceRate, kTargetRate, 1, input, frames, nullptr, out.data(),
                                            outFrames, &done, nullptr, &quality, nullptr);
    if (error != nullptr)
    {
        std::fprintf(stderr, "resampling failed: %s\n", error);
        std::exit(1);
    }
    out.resize(done);
    return {out.begin(), out.end()};
}

std::vector<Measurement> LoadLeftEar(const std::string& path)
{
    int error = 0;
    MYSOFA_HRTF* hrtf = mysofa_load(path.c_str(), &error);
    if (hrtf == nullptr || error != MYSOFA_OK)
    {
        std::fprintf(stderr, "cannot read %s (libmysofa error %d)\n", path.c_str(), error);
        std::exit(1);
    }
    mysofa_tospherical(hrtf);
    const double rate = hrtf->DataSamplingRate.values[0];
    // The left ear sits on the positive y axis of the listener.
    unsigned left = 0;
    for (unsigned r = 0; r < hrtf->R; ++r)
        if (hrtf->ReceiverPosition.values[r * 3 + 1] > 0.0f)
            left = r;

    std::vector<Measurement> measurements;
    for (unsigned i = 0; i < hrtf->M; ++i)
    {
        Measurement m;
        m.azimuth = hrtf->SourcePosition.values[i * 3] * M_PI / 180.0;
        m.elevation = hrtf->SourcePosition.values[i * 3 + 1] * M_PI / 180.0;
        m.ir = Resample(hrtf->DataIR.values + (static_cast<size_t>(i) * hrtf->R + left) * hrtf->N, hrtf->N, rate);
        measurements.push_back(std::move(m));
    }
    std::printf("%s: %u directions, %u taps at %.0f Hz, left ear is receiver %u\n", path.c_str(), hrtf->M, hrtf->N,
                rate, left);
    mysofa_free(hrtf);
    return measurements;
}

// Weight of each direction: cos(elevation) shared among the directions of its elevation ring, so that the
// densely measured rings near the horizon do not outweigh the sparse ones near the poles.
Eigen::VectorXd RingWeights(const std::vector<Measurement>& measurements)
{
    std::map<long, int> ringSizes;
    for (const auto& m : measurements)
        ++ringSizes[std::lround(m.elevation * 1800.0 / M_PI)];
    Eigen::VectorXd w(static_cast<Eigen::Index>(measurements.size()));
    for (size_t i = 0; i < measurements.size(); ++i)
    {
        const auto& m = measurements[i];
        w[static_cast<Eigen::Index>(i)] =
            std::max(std::cos(m.elevation), 0.01) / ringSizes[std::lround(m.elevation * 1800.0 / M_PI)];
    }
    return w;
}

// Fitted SH-HRIRs, one column per ACN channel, one row per tap.
Eigen::MatrixXd FitOrder(const std::vector<Measurement>& measurements, int order)
{
    const auto count = static_cast<Eigen::Index>(measurements.size());
    const int channels = (order + 1) * (order + 1);
    size_t taps = 0;
    for (const auto& m : measurements)
        taps = std::max(taps, m.ir.size());

    Eigen::MatrixXd y(count, channels);
    Eigen::MatrixXd h = Eigen::MatrixXd::Zero(count, static_cast<Eigen::Index>(taps));
    for (Eigen::Index i = 0; i < count; ++i)
    {
        const auto& m = measurements[static_cast<size_t>(i)];
        for (int n = 0; n <= order; ++n)
            for (int o = -n; o <= n; ++o)
                y(i, n * n + n + o) = RealHarmonic(n, o, m.azimuth, m.elevation);
        for (size_t t = 0; t < m.ir.size(); ++t)
            h(i, static_cast<Eigen::Index>(t)) = m.ir[t];
    }
    const Eigen::VectorXd w = RingWeights(measurements);
    const Eigen::MatrixXd normal = y.transpose() * w.asDiagonal() * y;
    const double largest = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(normal).eigenvalues().maxCoeff();
    const Eigen::MatrixXd regularised = normal + kRegularisation * largest * Eigen::MatrixXd::Identity(channels, channels);
    const Eigen::MatrixXd s = regularised.ldlt().solve(y.transpose() * w.asDiagonal() * h);
    return s.transpose();
}

int OnsetFrame(const Eigen::MatrixXd& s)
{
    const double peak = s.cwiseAbs().maxCoeff();
    for (Eigen::Index t = 0; t < s.rows(); ++t)
        if (s.row(t).cwiseAbs().maxCoeff() >= kOnsetThreshold * peak)
            return static_cast<int>(t);
    return 0;
}

void WriteLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteWav(const std::string& path, const std::vector<int16_t>& interleaved, int channels)
{
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    out.write("RIFF", 4);
    WriteLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    WriteLe(out, 16, 4);
    WriteLe(out, 1, 2);
    WriteLe(out, static_cast<uint32_t>(channels), 2);
    WriteLe(out, kTargetRate, 4);
    WriteLe(out, static_cast<uint32_t>(kTargetRate * 2 * channels), 4);
    WriteLe(out, static_cast<uint32_t>(2 * channels), 2);
    WriteLe(out, 16, 2);
    out.write("data", 4);
    WriteLe(out, dataBytes, 4);
    for (const int16_t sample : interleaved)
        WriteLe(out, static_cast<uint16_t>(sample), 2);
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void WriteOrder(const Eigen::MatrixXd& fitted, int order, const std::string& folder)
{
    const int start = std::max(0, OnsetFrame(fitted) - kOnsetFrame);
    const Eigen::MatrixXd cut = fitted.middleRows(start, std::min<Eigen::Index>(kFrames, fitted.rows() - start));
    const double scale = kPeakValue / cut.cwiseAbs().maxCoeff();
    const auto channels = static_cast<int>(cut.cols());

    std::vector<int16_t> interleaved(static_cast<size_t>(kFrames * channels), 0);
    for (Eigen::Index t = 0; t < cut.rows(); ++t)
        for (int c = 0; c < channels; ++c)
            interleaved[static_cast<size_t>(t * channels + c)] = static_cast<int16_t>(std::lround(cut(t, c) * scale));

    const double kept = cut.squaredNorm();
    const double all = fitted.bottomRows(fitted.rows() - start).squaredNorm();
    std::printf("order %d: %d channels, lead-in of %d frames cut, %.3f %% of the energy beyond frame %d\n", order,
                channels, start, 100.0 * (1.0 - kept / all), kFrames);
    for (int c = 0; c < channels; ++c)
    {
        Eigen::Index frame = 0;
        const double peak = cut.col(c).cwiseAbs().maxCoeff(&frame) * scale;
        std::printf("  channel %2d: peak %6.0f at frame %ld\n", c, peak, static_cast<long>(frame));
    }
    WriteWav(folder + "/sh_hrir_order_" + std::to_string(order) + ".wav", interleaved, channels);
}
} // namespace

int main(int argc, char** argv)
{
    const std::string sofa = argc > 1 ? argv[1] : "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
    const std::string folder = argc > 2 ? argv[2] : "resources/WAV/DefaultHead/SH";
    const auto measurements = LoadLeftEar(sofa);
    for (int order = 1; order <= 3; ++order)
        WriteOrder(FitOrder(measurements, order), order, folder);
    return 0;
}
