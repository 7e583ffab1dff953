// "error.log": the last failing result code of a synchronisation, read by the desktop application.
#pragma once

#include <juce_core/juce_core.h>

namespace tessary::library
{
inline constexpr const char* errorLogFileName = "error.log";

/** Replaces the error file with `text` (UTF-8, no byte-order mark, no line end) in one step, owner-only.
    Failures are ignored. */
void writeErrorLog (const juce::String& text);

/** Deletes the error file. Failures are ignored. */
void deleteErrorLog();
} // namespace tessary::library
