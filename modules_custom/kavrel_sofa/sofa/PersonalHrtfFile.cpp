/*
 * Wraps a SofaHrtfReader so that a personal HRTF can be replaced by move assignment. Load sends
 * the path through a file check and then to the reader, and the getters pass on what the reader
 * holds. Moving an object away leaves its reader null, so each forwarding call tests for that and
 * answers with false, 0 or a null pointer instead of dereferencing it.
 */
#include "sofa/PersonalHrtfFile.h"

#include <filesystem>

namespace spatial
{
PersonalHrtfFile::PersonalHrtfFile (std::string pathToUse)
    : path (std::move (pathToUse)), reader (std::make_unique<SofaHrtfReader>())
{
}

bool PersonalHrtfFile::Load()
{
    std::error_code error;
    // The overload taking an error_code reports a missing or unreadable path as false instead of
    // throwing. A directory is refused here too, since it exists but is not a regular file.
    if (! std::filesystem::is_regular_file (std::filesystem::u8path (path), error))
        return false;
    return reader != nullptr && reader->Load (path);
}

int PersonalHrtfFile::GetSampleRate() const { return reader != nullptr ? reader->GetSampleRate() : 0; }
int PersonalHrtfFile::GetMeasurementCount() const { return reader != nullptr ? reader->GetMeasurementCount() : 0; }
int PersonalHrtfFile::GetReceiverCount() const { return reader != nullptr ? reader->GetReceiverCount() : 0; }
int PersonalHrtfFile::GetIrLength() const { return reader != nullptr ? reader->GetIrLength() : 0; }
int PersonalHrtfFile::GetIrValueCount() const { return reader != nullptr ? reader->GetIrValueCount() : 0; }
int PersonalHrtfFile::GetDelayCount() const { return reader != nullptr ? reader->GetDelayCount() : 0; }
int PersonalHrtfFile::GetSourcePositionCount() const { return reader != nullptr ? reader->GetSourcePositionCount() : 0; }
const float* PersonalHrtfFile::GetIrValues() const { return reader != nullptr ? reader->GetIrValues() : nullptr; }
const float* PersonalHrtfFile::GetDelays() const { return reader != nullptr ? reader->GetDelays() : nullptr; }
const float* PersonalHrtfFile::GetSourcePositions() const
{
    return reader != nullptr ? reader->GetSourcePositions() : nullptr;
}
} // namespace spatial
