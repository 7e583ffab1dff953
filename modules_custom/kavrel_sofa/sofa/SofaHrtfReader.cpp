#include "sofa/SofaHrtfReader.h"

#include <mysofa.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace spatial
{
namespace
{
int CountOf (unsigned int elements)
{
    return elements > static_cast<unsigned int> (std::numeric_limits<int>::max()) ? 0 : static_cast<int> (elements);
}
} // namespace

SofaHrtfReader::~SofaHrtfReader()
{
    Close();
}

bool SofaHrtfReader::Load (const std::string& newPath)
{
    path = newPath;
    Close();

    std::error_code error;
    if (! std::filesystem::exists (std::filesystem::u8path (path), error))
        return false;

    // libmysofa's mysofa_close frees the holder with free(), so it is allocated the same way.
    handle = static_cast<MYSOFA_EASY*> (std::calloc (1, sizeof (MYSOFA_EASY)));
    if (handle == nullptr)
        return false;

    int loadError = 0;
    handle->hrtf = mysofa_load (path.c_str(), &loadError);
    return handle->hrtf != nullptr;
}

void SofaHrtfReader::Close()
{
    if (handle != nullptr)
    {
        mysofa_close (handle);
        handle = nullptr;
    }
}

const MYSOFA_HRTF* SofaHrtfReader::Loaded() const
{
    return handle != nullptr ? handle->hrtf : nullptr;
}

int SofaHrtfReader::GetIrLength() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? CountOf (hrtf->N) : 0;
}

int SofaHrtfReader::GetMeasurementCount() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? CountOf (hrtf->M) : 0;
}

int SofaHrtfReader::GetReceiverCount() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? CountOf (hrtf->R) : 0;
}

int SofaHrtfReader::GetSampleRate() const
{
    const auto* hrtf = Loaded();
    if (hrtf == nullptr || hrtf->DataSamplingRate.elements < 1 || hrtf->DataSamplingRate.values == nullptr)
        return 0;

    // Truncating a value outside int's range (or NaN) would be undefined, so such a rate counts as none.
    const double rate = hrtf->DataSamplingRate.values[0];
    if (! std::isfinite (rate) || std::abs (rate) >= static_cast<double> (std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int> (rate);
}

const float* SofaHrtfReader::GetIrValues() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? hrtf->DataIR.values : nullptr;
}

int SofaHrtfReader::GetIrValueCount() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr && hrtf->DataIR.values != nullptr ? CountOf (hrtf->DataIR.elements) : 0;
}

const float* SofaHrtfReader::GetDelays() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? hrtf->DataDelay.values : nullptr;
}

int SofaHrtfReader::GetDelayCount() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr && hrtf->DataDelay.values != nullptr ? CountOf (hrtf->DataDelay.elements) : 0;
}

const float* SofaHrtfReader::GetSourcePositions() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr ? hrtf->SourcePosition.values : nullptr;
}

int SofaHrtfReader::GetSourcePositionCount() const
{
    const auto* hrtf = Loaded();
    return hrtf != nullptr && hrtf->SourcePosition.values != nullptr ? CountOf (hrtf->SourcePosition.elements) : 0;
}
} // namespace spatial
