#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <chrono>

namespace tessary
{
/*  What the application's commands 2, 3 and 5 do, apart from the command machinery, so that they can be
    run and tested without a window. Message thread (the commands run there). */

/** "ShowQR": sets "TEMP_QRViewVisible" when "UserHRTFsLeft" is greater than 0; nothing otherwise. */
void showQrWhenHrtfsLeft (juce::ValueTree appState);

/** "CheckDllErrorLog": empties "TEMP_ErrorMessageDLL", then reads the token before the first blank of the
    library's "error.log"; for "2", "7", "8" and "9" sets "TEMP_ErrorCodeDLL" to it and
    "TEMP_ErrorMessageDLL" to its localised text. A missing file, one that is not a plain file of UTF-8 text (a
    link, a named pipe, a device) or another token changes nothing else. */
void checkDllErrorLog (juce::ValueTree appState);

/** The localised text of an error-file token, empty for a token without one. */
juce::String getDllErrorText (const juce::String& token);

/** "ClearTempFiles": deletes the files directly in `folder` whose names begin with "temp_" in any letter
    case, hidden ones included, that were last changed at least `gracePeriod` ago; a younger file may still
    be in use by another flow or by the game. Folders are left. Returns the number deleted. */
int clearTempFiles (const juce::File& folder, std::chrono::milliseconds gracePeriod);

/** clearTempFiles on the data folder with the profile library's grace period. */
int clearTempFiles();
} // namespace tessary
