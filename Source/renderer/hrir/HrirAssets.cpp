/*
 * Turns embedded WAV files or an HRIR matrix into a buffer with one channel per SH channel at the
 * rendering rate. A named asset is copied out of the table, decoded and passed to the WAV path;
 * that path and the matrix path both split the interleaved samples first and resample only when
 * the rates differ. The caller lends the converter, which keeps state between uses, so each
 * resampling begins by resetting it.
 */
#include "renderer/hrir/HrirAssets.h"

#include "renderer/hrir/EmbeddedHrirAssets.h"

#include "renderer/buffers/NullLogSink.h"
#include "renderer/buffers/SampleConversion.h"

#include <sstream>

namespace spatial
{
namespace
{
// Brings an HRIR buffer to the target rate. A pair the converter cannot handle is left at its own rate: the
// converter's kernel would not hold its filter.
std::unique_ptr<AudioBuffer> Resample(std::unique_ptr<AudioBuffer> hrirs, int sourceRate, int targetRate,
                                      RateConverter& converter)
{
    const std::size_t channels = hrirs->GetChannelCount();
    if (!AreSampleRatesSupported(sourceRate, targetRate) || channels > RateConverter::kMaxChannels)
    {
        GetNullLogSink() << "Unsupported sampling rates for loading HRIRs: " << sourceRate << ", " << targetRate;
        return hrirs;
    }
    // SetRates keeps phase and history when ratio and channel count are unchanged, so without this
    // reset the end of the previous set would run into the start of this one.
    converter.ResetState();
    converter.SetRates(sourceRate, targetRate, channels);
    // The length depends on the converter's position, which Process moves, so it is asked for
    // after SetRates and before Process: 256 frames from 48000 to 44100 Hz give 236.
    auto resampled =
        std::make_unique<AudioBuffer>(channels, converter.GetOutputLength(hrirs->GetFrameCount()));
    converter.Process(*hrirs, *resampled);
    return resampled;
}
} // namespace

std::unordered_map<std::string, std::vector<unsigned char>> BuildHrirAssetTable()
{
    std::unordered_map<std::string, std::vector<unsigned char>> table;
    // If a name occurred twice, the first entry would stay, since emplace does not overwrite.
    for (const EmbeddedHrirAsset& asset : GetEmbeddedHrirAssets())
        table.emplace(asset.name, std::vector<unsigned char>(asset.bytes, asset.bytes + asset.size));
    return table;
}

const std::unordered_map<std::string, std::vector<unsigned char>>& HrirAssetTable::Get()
{
    // A local static is initialised once even when several threads arrive together, and the table
    // is const afterwards, so reading needs no lock.
    static const auto table = BuildHrirAssetTable();
    return table;
}

std::unique_ptr<std::string> HrirAssetTable::GetFile(const std::string& assetName)
{
    const auto& table = Get();
    const auto found = table.find(assetName);
    if (found == table.end())
        return nullptr;
    // The string is a plain byte container here; building it from iterators keeps zero bytes.
    return std::make_unique<std::string>(found->second.begin(), found->second.end());
}

std::unique_ptr<AudioBuffer> LoadShHrirsFromAsset(const std::string& assetName, int targetSampleRate,
                                                  RateConverter* rateConverter)
{
    const auto bytes = HrirAssetTable::GetFile(assetName);
    if (bytes == nullptr)
        return nullptr;
    std::istringstream stream(*bytes);
    const auto content = ReadWav(stream);
    if (content == nullptr)
        return nullptr;
    return ShHrirsFromWav(*content, targetSampleRate, rateConverter);
}

std::unique_ptr<AudioBuffer> ShHrirsFromWav(const WavContent& content, int targetSampleRate,
                                            RateConverter* rateConverter)
{
    const std::size_t channels = content.channelCount;
    // Guards the division that follows.
    if (channels == 0)
        return nullptr;
    const std::size_t frames = content.samples.size() / channels;
    auto hrirs = std::make_unique<AudioBuffer>(channels, frames);
    ImportInterleavedVector<int16_t>(content.samples, channels, hrirs.get());
    // Equal rates return before the converter is dereferenced; for differing rates the pointer
    // must not be null.
    if (content.sampleRate == targetSampleRate)
        return hrirs;
    return Resample(std::move(hrirs), content.sampleRate, targetSampleRate, *rateConverter);
}

std::unique_ptr<AudioBuffer> ShHrirsFromMatrix(const Eigen::MatrixXf& hrirs, int sourceSampleRate,
                                               int targetSampleRate, RateConverter* rateConverter)
{
    const auto channels = static_cast<std::size_t>(hrirs.cols());
    const auto frames = static_cast<std::size_t>(hrirs.rows());
    // Frame by frame: the transposed matrix in column-major order is the interleaved sample stream.
    const Eigen::MatrixXf interleaved = hrirs.transpose();
    // A matrix of 256 taps by 4 channels becomes 4 by 256, so the first four floats are tap 0 of
    // channels 0 to 3.
    const std::vector<float> samples(interleaved.data(), interleaved.data() + interleaved.size());
    auto buffer = std::make_unique<AudioBuffer>(channels, frames);
    ImportInterleavedVector<float>(samples, channels, buffer.get());
    if (sourceSampleRate == targetSampleRate)
        return buffer;
    return Resample(std::move(buffer), sourceSampleRate, targetSampleRate, *rateConverter);
}
} // namespace spatial
