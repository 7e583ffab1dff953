// Reads a SOFA file of head-related impulse responses through libmysofa and exposes its raw arrays.
#pragma once

#include <cstdint>
#include <string>

struct MYSOFA_EASY;
struct MYSOFA_HRTF;

namespace spatial
{
/**
    Holds one SOFA file loaded with libmysofa and hands out its arrays as libmysofa stores them: no unit
    conversion, no resampling. The pointers belong to the reader and stay valid until it closes, loads another
    file or is destroyed; callers copy what they keep.

    A file is checked whole before anything is handed out, since the file comes from outside: its size before
    libmysofa reads it, then the shape the SOFA convention gives its arrays and the values they hold.

    Used only on the thread that loads a personal profile; not thread-safe.
*/
class SofaHrtfReader
{
public:
    /** Larger files are refused unread: a personal HRTF takes a few megabytes at most. */
    static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
    /** Fewer samples per response are refused: they hold no head-related response. */
    static constexpr int kMinIrLength = 8;
    /** Larger magnitudes (and non-finite values) in the responses are refused: no measured response comes near
        it, and the renderer's output could no longer stay finite. */
    static constexpr float kMaxIrMagnitude = 1000.0f;

    SofaHrtfReader() = default;
    ~SofaHrtfReader();

    SofaHrtfReader (const SofaHrtfReader&) = delete;
    SofaHrtfReader& operator= (const SofaHrtfReader&) = delete;

    /** Releases the previous file, then loads this one. False, with the reader empty, when it is not an existing
        file, is larger than kMaxFileBytes, libmysofa cannot read it, or it is not whole (HasWholeContents). */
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
    /** Two receivers; Data.IR on (M, R, N) with M × R × N values, N from kMinIrLength on; Data.Delay on (I, R)
        or (M, R); three SourcePosition values per measurement; a sampling rate; every response sample finite and
        within kMaxIrMagnitude, every delay finite and within an int. */
    bool HasWholeContents() const;

    std::string path;
    ::MYSOFA_EASY* handle = nullptr;
};
} // namespace spatial
