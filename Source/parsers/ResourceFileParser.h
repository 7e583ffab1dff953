#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessary
{
/** Reads the two small files the web service publishes: the links table (a comma-separated file with the
    table's version and the addresses behind the help, video, terms and privacy buttons) and the release
    notes of a new version.

    The links table is read as tokens: every line is cut at each ","; "ver" is followed by the version, and
    "<group>.link_id" by a link id whose address is the token after the next one whose part after the first
    "." is "link" or whose part before it is the group. Only http and https addresses are taken; anything
    else (file:, javascript:, a bare path) counts as absent.

    @code
    ResourceFileParser::getInstance().applyLinksTable (downloadedPath, appState);
    @endcode

    One token list per process; every routine may be called from any thread.
*/
class ResourceFileParser
{
public:
    ResourceFileParser() = default;

    /** The one parser of the process. */
    static ResourceFileParser& getInstance();

    /** Replaces the token list with the tokens of the file at `path`: empty when it cannot be read or is not
        valid UTF-8. An empty `path` keeps the list as it is. */
    void loadCsvFile (std::string path);

    /** Sets "ResourcesVersionURLs" to the token after the first "ver", when there is one. */
    void applyResourcesVersion (juce::ValueTree appState);

    /** Sets the link keys named by the table's link ids to their addresses. */
    void applyLinks (juce::ValueTree appState);

    /** loadCsvFile, applyResourcesVersion and applyLinks in one go, so that a check running at the same time
        never reads a list this one is filling. */
    void applyLinksTable (std::string path, juce::ValueTree appState);

    /** The text between "Version: " and "Issue Date:" of the release-notes file named by the last part of
        `downloadedPath`, found in the data folder, without line feeds. A file that is not valid UTF-8 reads as
        an empty one, here and in the two routines below. */
    juce::String parseReleaseVersion (juce::String downloadedPath) const;

    /** The text between "Issue Date: " and "Release Notes:", without line feeds. */
    juce::String parseReleaseDate (juce::String downloadedPath) const;

    /** The text after "Release Notes:", with each line that begins with "-" turned into a "●" bullet point
        set off by an empty line. */
    juce::String parseReleaseNotes (juce::String downloadedPath) const;

private:
    using Update = std::pair<juce::Identifier, juce::String>;

    std::mutex lock;
    std::vector<std::string> tokens;

    void readTokens (const std::string& path);
    std::optional<Update> findVersion() const;
    std::vector<Update> findLinks() const;
    static void write (juce::ValueTree& appState, const std::vector<Update>& updates);
};
} // namespace tessary
