/*
 * Loads a SOFA file through libmysofa and keeps it only if its shape and values pass every check.
 * Load closes the previous file, tests the size, lets libmysofa parse, then runs HasWholeContents;
 * a failure after allocation goes through Close, so the reader is either fully loaded or empty.
 * All state hangs on one handle, which the getters reach through Loaded, so they give 0 or null
 * while nothing is loaded.
 */
#include "sofa/SofaHrtfReader.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace spatial
{
namespace
{
// Turns libmysofa's unsigned counts into int. A count above 2147483647 becomes 0, so 3000000000
// reads as no elements and not as a negative number.
int CountOf (unsigned int elements)
{
    return elements > static_cast<unsigned int> (std::numeric_limits<int>::max()) ? 0 : static_cast<int> (elements);
}

// Delays are truncated to whole samples; beyond this no delay fits any response.
constexpr float kMaxDelayMagnitude = 1.0e9f;

/** Whether the variable lies on exactly these dimensions (libmysofa lists them as "M,R,N"). */
bool LiesOn (const MYSOFA_ARRAY& array, const char* dimensions)
{
    // The attributes form a linked list. The first DIMENSION_LIST entry decides, and an array
    // without one lies on no known dimensions, so it is refused.
    for (const auto* attribute = array.attributes; attribute != nullptr; attribute = attribute->next)
        if (attribute->name != nullptr && std::strcmp (attribute->name, "DIMENSION_LIST") == 0)
            return attribute->value != nullptr && std::strcmp (attribute->value, dimensions) == 0;
    return false;
}

/** Exactly rows × columns values, compared without a product that could wrap. */
bool HoldsExactly (const MYSOFA_ARRAY& array, std::uint64_t rows, std::uint64_t columns)
{
    // With 2 rows of 512 columns, 1024 elements pass because 1024 % 512 is 0 and 1024 / 512 is 2.
    // The test for zero columns has to come before the modulo, which would otherwise divide by
    // zero.
    return array.values != nullptr && columns > 0 && array.elements % columns == 0 && array.elements / columns == rows;
}

// Reads the values without a null test, so callers run HoldsExactly on the array first.
bool AllFiniteWithin (const MYSOFA_ARRAY& array, float limit)
{
    return std::all_of (array.values, array.values + array.elements,
                        [limit] (float v) { return std::isfinite (v) && std::abs (v) <= limit; });
}

bool HasWholeDelays (const MYSOFA_HRTF& hrtf)
{
    // A file without delays has responses that start at their onsets.
    if (hrtf.DataDelay.values == nullptr || hrtf.DataDelay.elements == 0)
        return true;
    // "M,R" means one delay per receiver for each measurement, and "I,R" one set shared by all.
    // With 1000 measurements and two receivers that is 2000 values against 2, so the dimensions
    // must be known before the count can be judged.
    const bool perMeasurement = LiesOn (hrtf.DataDelay, "M,R");
    if (! perMeasurement && ! LiesOn (hrtf.DataDelay, "I,R"))
        return false;
    return HoldsExactly (hrtf.DataDelay, perMeasurement ? hrtf.M : 1u, hrtf.R)
        && AllFiniteWithin (hrtf.DataDelay, kMaxDelayMagnitude);
}
} // namespace

SofaHrtfReader::~SofaHrtfReader()
{
    Close();
}

bool SofaHrtfReader::Load (const std::string& newPath)
{
    path = newPath;
    // Closing first means that a failed load leaves the reader empty and never still showing the
    // previous file. Pointers handed out earlier end here.
    Close();

    std::error_code error;
    const auto file = std::filesystem::u8path (path);
    if (! std::filesystem::exists (file, error))
        return false;
    // The size is tested before libmysofa parses anything. The limit is 67108864 bytes, and a file
    // of exactly that size is still accepted.
    const auto bytes = std::filesystem::file_size (file, error);
    if (error || bytes > kMaxFileBytes)
        return false;

    // libmysofa's mysofa_close frees the holder with free(), so it is allocated the same way.
    handle = static_cast<MYSOFA_EASY*> (std::calloc (1, sizeof (MYSOFA_EASY)));
    if (handle == nullptr)
        return false;

    int loadError = 0;
    // calloc left the holder's other members null, so mysofa_close can release it even when only
    // hrtf was filled in. A null hrtf is the sign of failure; loadError is not consulted.
    handle->hrtf = mysofa_load (path.c_str(), &loadError);
    if (handle->hrtf != nullptr && HasWholeContents())
        return true;
    Close();
    return false;
}

bool SofaHrtfReader::HasWholeContents() const
{
    // Loaded is dereferenced without a test, so this may run only once Load has seen a non-null
    // hrtf.
    const auto& hrtf = *Loaded();
    if (hrtf.R != 2 || hrtf.M < 1 || hrtf.N < static_cast<unsigned> (kMinIrLength))
        return false;
    // R is widened to 64 bits before it is multiplied by N, so the product cannot wrap and match a
    // smaller array by accident. These shape checks come before the scan of the values, which
    // relies on the pointer and element count they confirm.
    if (! LiesOn (hrtf.DataIR, "M,R,N")
        || ! HoldsExactly (hrtf.DataIR, hrtf.M, static_cast<std::uint64_t> (hrtf.R) * hrtf.N)
        || ! HoldsExactly (hrtf.SourcePosition, hrtf.M, 3u)
        || hrtf.DataSamplingRate.values == nullptr || hrtf.DataSamplingRate.elements < 1)
        return false;
    return HasWholeDelays (hrtf) && AllFiniteWithin (hrtf.DataIR, kMaxIrMagnitude);
}

void SofaHrtfReader::Close()
{
    if (handle != nullptr)
    {
        mysofa_close (handle);
        // Clearing the handle makes a second Close harmless, as when the destructor runs after an
        // explicit one.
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
    // The comparison is made in double, which represents the int limit exactly. A rate of 44100.7
    // passes and becomes 44100, while infinity or 3.0e9 gives 0.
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
    // A missing array counts as 0 whatever its element field says, so a caller looping up to the
    // count never touches a null pointer.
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
