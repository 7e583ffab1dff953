// Whole-file writes that never leave a half-written file under the target's name.
#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdint>

namespace tessary::library
{
/** Creates `file`, which must not exist yet, holding `block`, flushed to disk, through the platform's one writer
    (platform::NewFile); with `ownerOnly` it is created readable and writable by its owner alone in the same step.
    An existing file is left as it is. On any failure nothing of this call stays behind and false is returned. */
bool writeNewFile (const juce::File& file, const juce::MemoryBlock& block, bool ownerOnly);

/** Puts `block` in place of `target` whole, through the platform's one writer (platform::FileReplacement: a
    temporary file made fresh beside it, flushed, then renamed over it), so readers see either the old or the new
    content and nothing that stands at any name in the folder is followed. Creates the parent folder when needed. */
bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& block, bool ownerOnly);

/** Temporary files younger than this are left alone by the clean-ups: another flow, save or process may be
    using them. */
inline constexpr std::chrono::minutes temporaryFileGracePeriod { 10 };

/** Deletes the temporary files that interrupted replaceFileAtomically calls for `target` left beside it, once
    they were last changed at least `gracePeriod` ago. */
void deleteStaleTemporaryFilesOf (const juce::File& target, std::chrono::milliseconds gracePeriod);

/** A random signed 32-bit number for temporary file names. Safe from any thread. */
std::int32_t randomNameNumber();
} // namespace tessary::library
