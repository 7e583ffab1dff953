/*
 * Keeps a single error text in the program data folder, replaced as a whole or deleted.
 */
#include "library/queries/ErrorLog.h"

#include "library/files/FileWriting.h"
#include "library/session/SessionFile.h"

namespace tessary::library
{
void writeErrorLog (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    // The byte count excludes the terminating zero, so it is not written.
    replaceFileAtomically (getProgramDataFilePath (errorLogFileName),
                           juce::MemoryBlock (utf8, text.getNumBytesAsUTF8()), true);
}

void deleteErrorLog()
{
    getProgramDataFilePath (errorLogFileName).deleteFile();
}
} // namespace tessary::library
