// The built-in spherical-harmonic HRIR sets and the loaders that bring HRIRs to the rendering rate.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/hrir/RateConverter.h"
#include "renderer/hrir/WavReader.h"

#include <Eigen/Core>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace spatial
{
/**
    Process-wide, read-only table of the embedded SH-HRIR WAV files (orders 1 to 3: 4, 9 and 16 channels,
    48000 Hz, 16-bit, 256 frames) under the names "WAV/DefaultHead/SH/sh_hrir_order_N.wav". Built once on
    first use; safe to read from any thread.
*/
class HrirAssetTable
{
public:
    /** A copy of the named file's bytes, or null when the name is not in the table. */
    static std::unique_ptr<std::string> GetFile(const std::string& assetName);

private:
    static const std::unordered_map<std::string, std::vector<unsigned char>>& Get();
};

/** Fills the table with the three embedded files. */
std::unordered_map<std::string, std::vector<unsigned char>> BuildHrirAssetTable();

/** Decodes the named asset and resamples it to the target rate with the lent converter. Null for a name that
    is not in the table. A rate pair the converter refuses leaves the set at its own 48 kHz. Runs on the
    thread that builds the graph. */
std::unique_ptr<AudioBuffer> LoadShHrirsFromAsset(const std::string& assetName, int targetSampleRate,
                                                  RateConverter* rateConverter);

/** One channel per interleaved WAV channel, samples × 1/32767, resampled when the rates differ (null for
    content without channels). */
std::unique_ptr<AudioBuffer> ShHrirsFromWav(const WavContent& content, int targetSampleRate,
                                            RateConverter* rateConverter);

/** HRIR matrix of one row per tap and one column per SH channel: channel c holds column c, resampled when the
    rates differ (the converter is not used for equal rates). */
std::unique_ptr<AudioBuffer> ShHrirsFromMatrix(const Eigen::MatrixXf& hrirs, int sourceSampleRate,
                                               int targetSampleRate, RateConverter* rateConverter);
} // namespace spatial
