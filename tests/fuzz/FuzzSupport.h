// What the libFuzzer harnesses share: a scratch data folder and the writing of an input to a file.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Each harness defines this; libFuzzer calls it with every input, the replay test with every corpus case.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace tessary::fuzz
{
/** A folder of this process's own, made the data folder (TESSARY_DATA_ROOT) on first use, so that harnesses
    whose parsers read from the data folder never touch a real one. Removed when the process ends normally. */
const juce::File& getScratchFolder();

/** The data folder inside the scratch folder, created. */
juce::File getDataFolder();

/** Replaces `file` with the `size` bytes at `data`. */
void writeInput (const juce::File& file, const std::uint8_t* data, std::size_t size);

/** Ends the process (a finding) when `text` is not valid UTF-8: what the parsers hand on never is. */
void requireValidUtf8 (const juce::String& text);

/** The same for every text inside `value`, object property names included. */
void requireValidTexts (const juce::var& value);
} // namespace tessary::fuzz
