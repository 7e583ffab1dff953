// The user's personal HRTF file as the renderer holds it: its path and the reader of its data.
#pragma once

#include "sofa/SofaHrtfReader.h"

#include <memory>
#include <string>

namespace spatial
{
/**
    The personal HRTF file handed over by the profile library (a decrypted temporary SOFA file). Loading a new
    file builds a fresh object and move-assigns it over the old one, which releases the old file's data.
    Used only on the thread that loads the personal profile.
*/
class PersonalHrtfFile
{
public:
    explicit PersonalHrtfFile (std::string path = {});

    PersonalHrtfFile (PersonalHrtfFile&&) noexcept = default;
    PersonalHrtfFile& operator= (PersonalHrtfFile&&) noexcept = default;

    /** False when the path does not name an existing regular file; otherwise the reader's result. */
    bool Load();

    const std::string& GetPath() const { return path; }

    int GetSampleRate() const;
    int GetMeasurementCount() const;
    int GetReceiverCount() const;
    int GetIrLength() const;
    int GetIrValueCount() const;
    int GetDelayCount() const;
    int GetSourcePositionCount() const;
    const float* GetIrValues() const;
    const float* GetDelays() const;
    const float* GetSourcePositions() const;

private:
    std::string path;
    std::unique_ptr<SofaHrtfReader> reader;
};
} // namespace spatial
