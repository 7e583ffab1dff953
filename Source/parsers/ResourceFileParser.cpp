/*
 * Extracts the version and link addresses from a downloaded comma-separated table into the
 * application state, and cuts the version, date and notes out of a release-notes file. readTokens
 * flattens the table into one token list, which findVersion and findLinks search, and write stores
 * what they return. The list is shared by all callers and guarded by the parser's own lock, which
 * the public routines take and the private helpers expect to be held. Tokens must be loaded before
 * applyResourcesVersion or applyLinks can find anything. The release-notes routines do not touch
 * the list and read their file anew on each call.
 */
#include "parsers/ResourceFileParser.h"

#include "core/AppInfo.h"
#include "core/Utf8Text.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace tessary
{
namespace
{
// Adds a token at each delimiter and drops whatever follows the last one, so the text must end
// with a delimiter: "a,b," gives "a" and "b", while "a,b" would give only "a". Two delimiters in a
// row give an empty token.
void splitLine (std::string_view text, char delimiter, std::vector<std::string>& tokens)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == delimiter)
        {
            tokens.emplace_back (text.substr (start, i - start));
            start = i + 1;
        }
    }
}

// Empty for a token without a dot, whereas suffixAfterDot returns such a token whole; "g1.link_id"
// splits into "g1" and "link_id". The result is a view into the token and is valid only while the
// token list stays unchanged.
std::string_view prefixBeforeDot (std::string_view token)
{
    const auto dot = token.find ('.');
    return dot == std::string_view::npos ? std::string_view() : token.substr (0, dot);
}

std::string_view suffixAfterDot (std::string_view token)
{
    const auto dot = token.find ('.');
    return dot == std::string_view::npos ? token : token.substr (dot + 1);
}

/** From the link id at `index`, the address: the token after the first one that ends the scan. Moves
    `index` onto the address; nothing when the table ends first. */
std::optional<std::string> findLinkUrl (const std::vector<std::string>& tokens, size_t& index, std::string_view group)
{
    while (index < tokens.size() && suffixAfterDot (tokens[index]) != "link" && prefixBeforeDot (tokens[index]) != group)
        ++index;

    if (++index >= tokens.size())
        return std::nullopt;
    return tokens[index];
}

/** The links open in a browser or the in-app page, so only web addresses with a host are taken. */
bool isWebAddress (const juce::String& address)
{
    for (const auto* scheme : { "https://", "http://" })
    {
        if (address.startsWithIgnoreCase (scheme))
        {
            const auto rest = address.substring (juce::String (scheme).length());
            const auto host = rest.upToFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("?", false, false)
                                  .upToFirstOccurrenceOf ("#", false, false);
            return host.isNotEmpty() && ! address.containsAnyOf (" \t\r\n");
        }
    }
    return false;
}

// Link ids match exactly, letter case included. Null means an id without a state key, which
// findLinks skips. A new link needs a row here to reach the application state.
const juce::Identifier* keyForLinkId (std::string_view linkId)
{
    namespace K = AppStateKeys;
    static const std::pair<std::string_view, const juce::Identifier*> table[] {
        { "tessary_link", &K::TessaryLink },   { "help_qr_link", &K::HelpQRLink },
        { "help_link", &K::HelpLink },         { "help_no_audio", &K::HelpNoAudioLink },
        { "watch_btn_link", &K::WatchButtonLink }, { "terms_link", &K::TermsLink },
        { "policy_link", &K::PolicyLink },
    };

    for (const auto& [id, key] : table)
        if (id == linkId)
            return key;
    return nullptr;
}

/** Release notes run to a few pages; a larger file is no release-notes file. */
constexpr std::size_t maxReleaseNotesBytes = 16 * 1024 * 1024;

juce::String readReleaseNotesFile (const juce::String& downloadedPath)
{
    // Both separators are accepted, and a path without either gives -1, so the substring starts at
    // 0 and keeps the whole name. Only that last part is used: "tmp/notes.txt" reads "notes.txt"
    // from the data folder.
    const int separator = juce::jmax (downloadedPath.lastIndexOfChar ('\\'), downloadedPath.lastIndexOfChar ('/'));
    const auto file = getProgramDataFile (downloadedPath.substring (separator + 1));
    return readUtf8TextFile (file, maxReleaseNotesBytes).value_or (juce::String());
}

/** The text between the first `startMarker` and the first `endMarker` after it (or the end), line feeds
    removed; empty without the start marker. Markers match whatever their letter case. */
juce::String partBetween (const juce::String& text, const juce::String& startMarker, const juce::String& endMarker)
{
    const int start = text.indexOfIgnoreCase (startMarker);
    if (start < 0)
        return {};

    auto part = text.substring (start + startMarker.length());
    if (const int end = part.indexOfIgnoreCase (endMarker); end >= 0)
        part = part.substring (0, end);
    return part.removeCharacters ("\n");
}
} // namespace

ResourceFileParser& ResourceFileParser::getInstance()
{
    static ResourceFileParser parser;
    return parser;
}

void ResourceFileParser::readTokens (const std::string& path)
{
    // Cleared first, so a file that cannot be read or is rejected leaves an empty list instead of
    // the previous table's tokens.
    tokens.clear();
    std::ifstream file (path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();

    // Tokens become the framework's strings, whose conversion must never see malformed UTF-8.
    if (! isValidUtf8 (content.view()))
        return;

    std::istringstream in (std::move (content).str());
    for (std::string line; std::getline (in, line);)
    {
        // The table is written with CR LF line ends, which a text-mode read on the maker's platform removes.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        // splitLine stores a token only when it meets a delimiter, so the added comma closes the
        // last field. An empty line therefore adds one empty token.
        line += ',';
        splitLine (line, ',', tokens);
    }
}

std::optional<ResourceFileParser::Update> ResourceFileParser::findVersion() const
{
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (tokens[i] == "ver")
        {
            // The list keeps no line boundaries, so the version may also be the first field of the
            // next line. Only the first "ver" counts: when it is the last token, there is no
            // version.
            if (i + 1 < tokens.size())
                return Update { AppStateKeys::ResourcesVersionURLs, juce::String::fromUTF8 (tokens[i + 1].c_str()) };
            break;
        }
    }
    return std::nullopt;
}

std::vector<ResourceFileParser::Update> ResourceFileParser::findLinks() const
{
    std::vector<Update> updates;

    for (size_t index = 0; index < tokens.size(); ++index)
    {
        if (suffixAfterDot (tokens[index]) != "link_id")
            continue;

        const auto group = prefixBeforeDot (tokens[index]);
        if (++index >= tokens.size())
            break;

        // A reference is enough, because findLinkUrl moves index but leaves the tokens alone.
        // After it index stands on the address, and the loop's own step continues with the token
        // behind it.
        const auto& linkId = tokens[index];
        const auto address = findLinkUrl (tokens, index, group);
        // The address is missing only when the scan ran off the end of the table, so no further
        // link can follow.
        if (! address.has_value())
            break;

        const auto text = juce::String::fromUTF8 (address->c_str());
        // An unknown id or a refused address skips just this link, and the key keeps the value it
        // already has in the state.
        if (const auto* key = keyForLinkId (linkId); key != nullptr && isWebAddress (text))
            updates.emplace_back (*key, text);
    }
    return updates;
}

void ResourceFileParser::write (juce::ValueTree& appState, const std::vector<Update>& updates)
{
    // One hold of the lock covers all updates, so code that takes the same lock sees either none
    // of them or the full set. The tree is a handle to shared data, so the changes reach the
    // caller's state although the public routines take it by value.
    const ScopedStateLock stateLock;
    for (const auto& [key, value] : updates)
        appState.setProperty (key, value, nullptr);
}

void ResourceFileParser::loadCsvFile (std::string path)
{
    if (path.empty())
        return;

    const std::scoped_lock guard (lock);
    readTokens (path);
}

void ResourceFileParser::applyResourcesVersion (juce::ValueTree appState)
{
    std::optional<Update> version;
    {
        // The inner block releases the parser's lock before write takes the state lock, so the two
        // are not held together.
        const std::scoped_lock guard (lock);
        version = findVersion();
    }
    if (version.has_value())
        write (appState, { *version });
}

void ResourceFileParser::applyLinks (juce::ValueTree appState)
{
    std::vector<Update> links;
    {
        const std::scoped_lock guard (lock);
        links = findLinks();
    }
    write (appState, links);
}

void ResourceFileParser::applyLinksTable (std::string path, juce::ValueTree appState)
{
    std::vector<Update> updates;
    {
        const std::scoped_lock guard (lock);
        // With an empty path the tokens of the last load are searched again.
        if (! path.empty())
            readTokens (path);

        if (auto version = findVersion())
            updates.push_back (std::move (*version));
        for (auto& link : findLinks())
            updates.push_back (std::move (link));
    }
    // The tree is written outside the parser's lock, so the parser never waits for the state lock.
    write (appState, updates);
}

juce::String ResourceFileParser::parseReleaseVersion (juce::String downloadedPath) const
{
    // "Version: 2.1", a line feed and "Issue Date: " give "2.1". The end marker has no trailing
    // space, so an empty date still ends the version.
    return partBetween (readReleaseNotesFile (downloadedPath), "Version: ", "Issue Date:");
}

juce::String ResourceFileParser::parseReleaseDate (juce::String downloadedPath) const
{
    return partBetween (readReleaseNotesFile (downloadedPath), "Issue Date: ", "Release Notes:");
}

juce::String ResourceFileParser::parseReleaseNotes (juce::String downloadedPath) const
{
    const auto text = readReleaseNotesFile (downloadedPath);
    const juce::String marker ("Release Notes:");
    const int start = text.indexOfIgnoreCase (marker);
    if (start < 0)
        return {};

    const auto notes = text.substring (start + marker.length());
    const auto bullet = juce::String::charToString (0x25CF);
    juce::String result;
    juce::juce_wchar previous = 0;
    bool first = true;

    // Steps through whole characters with the string's own pointer, since access by index would
    // scan the UTF-8 text from its start each time.
    for (auto p = notes.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The line feed before the dash is already in the result, so the one added here makes the
        // empty line: "A", line feed, "- B" becomes "A", two line feeds, "● B". A dash inside a
        // line is copied as it is.
        if (! first && previous == '\n' && c == '-')
            result << "\n" << bullet;
        else
            result << juce::String::charToString (c);
        previous = c;
        first = false;
    }
    return result;
}
} // namespace tessary
