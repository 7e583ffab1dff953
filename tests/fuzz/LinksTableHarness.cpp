// Any bytes as a downloaded links table, read into a state tree.
#include "FuzzSupport.h"

#include "parsers/ResourceFileParser.h"
#include "state/AppState.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = tessary::fuzz::getDataFolder().getChildFile ("temp_links.csv");
    tessary::fuzz::writeInput (file, data, size);

    auto state = tessary::createAppState();
    tessary::ResourceFileParser parser;
    // Reads and applies the table in one call; the calls below take the same file through the
    // separate steps, on a state already filled.
    parser.applyLinksTable (file.getFullPathName().toStdString(), state);

    parser.loadCsvFile (file.getFullPathName().toStdString());
    parser.applyResourcesVersion (state);
    parser.applyLinks (state);

    // Turns each property into UTF-8 text, so that a damaged string is actually read while the
    // fuzzer watches.
    for (int i = 0; i < state.getNumProperties(); ++i)
        state[state.getPropertyName (i)].toString().toStdString();
    return 0;
}
