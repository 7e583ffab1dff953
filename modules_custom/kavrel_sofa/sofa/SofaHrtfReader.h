// Reads a SOFA file of head-related impulse responses through libmysofa and exposes its raw arrays.
#pragma once

#include <string>

struct MYSOFA_EASY;
struct MYSOFA_HRTF;

namespace spatial
{
/**
    Holds one SOFA file loaded with libmysofa and hands out its arrays as libmysofa stores them: no unit
    conversion, no convention check, no resampling. The pointers belong to the reader and stay valid until it
    closes, loads another file or is destroyed; callers copy what they keep.

    Used only on the thread that loads a personal profile; not thread-safe.
*/
class SofaHrtfReader
{
public:
    SofaHrtfReader() = default;
    ~SofaHrtfReader();

    SofaHrtfReader (const SofaHrtfReader&) = delete;
    SofaHrtfReader& operator= (const SofaHrtfReader&) = delete;

    /** Releases the previous file, then loads this one; false when it is not an existing file or libmysofa
        cannot read it. */
    bool Load (const std::string& path);
    /** Releases the loaded file (and the holder of a failed load). */
    void Close();

    /** Samples per impulse response (N). */
    int GetIrLength() const;
    /** Number of measurements (M). */
    int GetMeasurementCount() const;
    /** Number of receivers (R). */
    int GetReceiverCount() const;
    /** The first sampling-rate value truncated toward zero; 0 when there is none or it is not a finite value
        an int can hold. */
    int GetSampleRate() const;
    /** Data.IR: measurement by measurement, receiver by receiver, N samples each. */
    const float* GetIrValues() const;
    int GetIrValueCount() const;
    /** Data.Delay in samples: one set of receivers for all measurements, or one per measurement. */
    const float* GetDelays() const;
    int GetDelayCount() const;
    /** SourcePosition: one triple per measurement as stored (spherical: degrees, degrees, metres). */
    const float* GetSourcePositions() const;
    int GetSourcePositionCount() const;

private:
    const ::MYSOFA_HRTF* Loaded() const;

    std::string path;
    ::MYSOFA_EASY* handle = nullptr;
};
} // namespace spatial
