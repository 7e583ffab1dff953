// Whole-file writes that never leave a half-written file under the target's name.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tessary::library
{
/** Creates `file` only when nothing exists at its path; with `ownerOnly` its permissions are set to
    owner read and write before any byte is written into it. False when it existed or could not be made. */
bool createExclusiveFile (const juce::File& file, bool ownerOnly);

/** Creates `file` exclusively (see createExclusiveFile), writes `block` into it and flushes it to disk.
    On any failure the partly written file is removed and false is returned. */
bool writeNewFile (const juce::File& file, const juce::MemoryBlock& block, bool ownerOnly);

/** Writes `block` to a hidden temporary file beside `target`, flushes it and renames it over `target` in one
    step, so readers see either the old or the new content. Creates the parent folder when needed. */
bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& block, bool ownerOnly);

/** A random signed 32-bit number for temporary file names. Safe from any thread. */
std::int32_t randomNameNumber();
} // namespace tessary::library
