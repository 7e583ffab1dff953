// Any bytes as the decrypted content of the user-data file: the tree and its JSON texts, then the restoring of
// the start-up keys from it. Every text value of the tree read is valid UTF-8.
#include "FuzzSupport.h"

#include "state/AppState.h"
#include "state/UserDataFile.h"

namespace
{
void requireValidValueTexts (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tessary::fuzz::requireValidTexts (tree.getProperty (tree.getPropertyName (i)));

    for (const auto& child : tree)
        requireValidValueTexts (child);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock plaintext (data, size);
    const auto saved = tessary::UserDataFile::readPlaintext (plaintext);
    requireValidValueTexts (saved);

    auto state = tessary::createAppState();
    tessary::restoreStartupKeys (state, saved);

    juce::MemoryOutputStream out;
    saved.writeToStream (out);
    return 0;
}
