// Any bytes as a downloaded release-notes file.
#include "FuzzSupport.h"

#include "parsers/ResourceFileParser.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The file name matches the last part of the path given to the parser below, whose folder part
    // is a Windows one.
    tessary::fuzz::writeInput (tessary::fuzz::getDataFolder().getChildFile ("temp_notes.txt"), data, size);

    const auto& parser = tessary::ResourceFileParser::getInstance();
    const juce::String downloadedPath ("C:\\Downloads\\temp_notes.txt");
    const auto texts = parser.parseReleaseVersion (downloadedPath) + parser.parseReleaseDate (downloadedPath)
                       + parser.parseReleaseNotes (downloadedPath);
    // The conversion copies the joined text of all three parsers, so their bytes are really read.
    texts.toStdString();
    return 0;
}
