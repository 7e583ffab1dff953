// Any bytes as the decrypted content of the user-data file: the tree and its JSON texts, then the restoring of
// the start-up keys from it.
#include "FuzzSupport.h"

#include "state/AppState.h"
#include "state/UserDataFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock plaintext (data, size);
    const auto saved = tessary::UserDataFile::readPlaintext (plaintext);

    auto state = tessary::createAppState();
    tessary::restoreStartupKeys (state, saved);

    juce::MemoryOutputStream out;
    saved.writeToStream (out);
    return 0;
}
