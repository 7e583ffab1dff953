/*
 * Checks the parser of the comma-separated links table and of the release notes. For the table,
 * loadCsvFile fills the parser's tokens, and applyResourcesVersion and applyLinks copy what they
 * find into the application state; applyLinksTable does all of this in one call. Release notes are
 * looked up by file name in the data folder and cut into version, date and notes. Input that is
 * missing or not UTF-8 leaves the state alone or gives empty text.
 */
#include "parsers/ResourceFileParser.h"

#include "core/AppInfo.h"
#include "state/AppState.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

using namespace tessary;
namespace K = AppStateKeys;

namespace
{
class ParserTest : public ::testing::Test
{
protected:
    test::TemporaryDirectory folder;
    // Each test has its own parser, since loaded tokens stay in the object between calls.
    ResourceFileParser parser;

    std::string writeFile (const std::string& name, const std::string& content)
    {
        const auto path = folder.path() / name;
        // Binary mode keeps CR LF and raw bytes as given, and the temporary stream closes at the
        // end of the statement, so the parser finds a complete file. A second write under the same
        // name replaces the first.
        std::ofstream (path, std::ios::binary) << content;
        return path.string();
    }

    /** A state with the start-up defaults, so that untouched keys are recognisable. */
    static juce::ValueTree makeState()
    {
        auto state = createAppState();
        restoreStartupKeys (state, {});
        return state;
    }

    static const std::vector<juce::Identifier>& tableKeys()
    {
        // One key for the version and seven for the links. A change to a key that is not listed
        // here goes unseen by changes.
        static const std::vector<juce::Identifier> keys { K::ResourcesVersionURLs, K::TessaryLink, K::HelpQRLink,
                                                          K::HelpLink,  K::WatchButtonLink, K::TermsLink,
                                                          K::PolicyLink, K::HelpNoAudioLink };
        return keys;
    }

    /** The keys the table changed, with their new values. */
    static std::map<juce::String, juce::String> changes (const juce::ValueTree& before, const juce::ValueTree& after)
    {
        std::map<juce::String, juce::String> changed;
        // Only differences are collected, so a key that should have stayed untouched shows up as
        // an extra entry.
        for (const auto& key : tableKeys())
            if (after[key] != before[key])
                changed[key.toString()] = after[key].toString();
        return changed;
    }
};
} // namespace

TEST_F (ParserTest, LinksTableCases)
{
    struct Case
    {
        const char* name;
        const char* table;
        std::map<juce::String, juce::String> expected;
    };
    // A token ending in .link_id opens a group, and the next token names the link. The scan then
    // passes over tokens until a bare "link" or one with the same prefix: after t.link_id it
    // passes "skipped" and stops at "link", and after pp.link_id it stops at pp.url. The token
    // behind the stop is the address, accepted only as http or https with a host, in either letter
    // case. A group that runs out of tokens changes nothing.
    const std::vector<Case> cases {
        { "version", "ver,7", { { "ResourcesVersionURLs", "7" } } },
        { "version as the last token", "a,b,ver", {} },
        { "link by its link token", "help.link_id,help_link,help.link,https://h.example/help",
          { { "HelpLink", "https://h.example/help" } } },
        { "empty address", "help.link_id,help_link,help.link,", {} },
        { "unknown link id is skipped and the scan goes on after its address",
          "x.link_id,unknown_link,x.link,https://a.example,help.link_id,help_link,help.link,https://b.example",
          { { "HelpLink", "https://b.example" } } },
        { "a bare link token ends the scan", "t.link_id,terms_link,skipped,link,https://t.example/eula",
          { { "TermsLink", "https://t.example/eula" } } },
        { "a token of the same group ends the scan", "pp.link_id,policy_link,other,pp.url,https://p.example",
          { { "PolicyLink", "https://p.example" } } },
        { "link id at the end", "help.link_id", {} },
        { "address past the end", "help.link_id,help_link,help.link", {} },
        { "scan past the end", "help.link_id,help_link,nothing,more", {} },
        { "javascript address", "help.link_id,help_link,help.link,javascript:alert(1)", {} },
        { "file address", "help.link_id,help_link,help.link,file:///etc/passwd", {} },
        { "bare path", "help.link_id,help_link,help.link,/opt/help.html", {} },
        { "scheme without host", "help.link_id,help_link,help.link,https://", {} },
        { "upper-case scheme", "help.link_id,help_link,help.link,HTTP://H.EXAMPLE", { { "HelpLink", "HTTP://H.EXAMPLE" } } },
        { "CR LF lines",
          "ver,1.0.3\r\nhelp.link_id,help_link,help.link,https://h.example/help\r\n",
          { { "ResourcesVersionURLs", "1.0.3" }, { "HelpLink", "https://h.example/help" } } },
        { "every link id",
          "ver,2\n"
          "a.link_id,tessary_link,a.link,https://1.example\n"
          "b.link_id,help_qr_link,b.link,https://2.example\n"
          "c.link_id,help_link,c.link,https://3.example\n"
          "d.link_id,help_no_audio,d.link,https://4.example\n"
          "e.link_id,watch_btn_link,e.link,https://5.example\n"
          "f.link_id,terms_link,f.link,http://6.example\n"
          "g.link_id,policy_link,g.link,https://7.example",
          { { "ResourcesVersionURLs", "2" }, { "TessaryLink", "https://1.example" },
            { "HelpQRLink", "https://2.example" }, { "HelpLink", "https://3.example" },
            { "HelpNoAudioLink", "https://4.example" }, { "WatchButtonLink", "https://5.example" },
            { "TermsLink", "http://6.example" }, { "PolicyLink", "https://7.example" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = makeState();
        // Plain copies of a ValueTree share one set of data, so without createCopy the changes
        // would show in before as well.
        auto state = before.createCopy();

        parser.applyLinksTable (writeFile ("links.csv", c.table), state);
        EXPECT_EQ (changes (before, state), c.expected);

        // The separate calls must give the same result as the combined one; loading comes first
        // because the other two read its tokens.
        auto stepByStep = before.createCopy();
        parser.loadCsvFile (writeFile ("links.csv", c.table));
        parser.applyResourcesVersion (stepByStep);
        parser.applyLinks (stepByStep);
        EXPECT_EQ (changes (before, stepByStep), c.expected);
    }
}

TEST_F (ParserTest, EmptyPathKeepsTheTokensAndAMissingFileEmptiesThem)
{
    auto state = makeState();
    parser.loadCsvFile (writeFile ("links.csv", "ver,5"));
    // An empty path is ignored, so version 5 is still there to apply.
    parser.loadCsvFile ("");
    parser.applyResourcesVersion (state);
    EXPECT_EQ (state[K::ResourcesVersionURLs].toString(), "5");

    // A new state is needed: the old one already holds 5 and would hide that nothing was applied.
    auto fresh = makeState();
    parser.loadCsvFile ((folder.path() / "missing.csv").string());
    parser.applyResourcesVersion (fresh);
    parser.applyLinks (fresh);
    EXPECT_EQ (fresh[K::ResourcesVersionURLs].toString(), "-1");
}

TEST_F (ParserTest, TablesThatAreNotUtf8AreUnreadable)
{
    // Each table would set the version and the help link, were it readable; the tokens never reach the
    // framework's string conversion.
    const char* tables[] {
        "ver,\xC0\xAF\nhelp.link_id,help_link,help.link,https://h.example",           // overlong "/"
        "ver,7\nhelp.link_id,help_link,help.link,https://h.example/\xE2\x82",         // truncated at the end
        "ver,7\xE2\x82\nhelp.link_id,help_link,help.link,https://h.example",          // truncated before a line end
        "ver,7\nhelp.link_id,help_link,help.link,https://h.example/\xF4\x90\x80\x80", // above U+10FFFF
    };

    for (const auto* table : tables)
    {
        auto state = makeState();
        // Loaded first, so that tokens left over from a readable table would show up as version 5.
        parser.loadCsvFile (writeFile ("links.csv", "ver,5"));
        parser.applyLinksTable (writeFile ("links.csv", table), state);
        EXPECT_EQ (changes (makeState(), state), (std::map<juce::String, juce::String> {})) << table;
    }

    // A complete two-byte letter is accepted, so it is broken UTF-8 that is refused, not non-ASCII
    // text.
    auto state = makeState();
    parser.applyLinksTable (
        writeFile ("links.csv", "ver,\xC3\xA9\nhelp.link_id,help_link,help.link,https://h.example/\xC3\xA9"), state);
    EXPECT_EQ (state[K::ResourcesVersionURLs].toString(), juce::String::fromUTF8 ("\xC3\xA9"));
    EXPECT_EQ (state[K::HelpLink].toString(), juce::String::fromUTF8 ("https://h.example/\xC3\xA9"));
}

TEST_F (ParserTest, ConcurrentChecksReadWholeTables)
{
    const auto first = writeFile ("first.csv", "ver,1\nhelp.link_id,help_link,help.link,https://one.example");
    const auto second = writeFile ("second.csv", "ver,2\nhelp.link_id,help_link,help.link,https://two.example");
    auto state = makeState();

    std::vector<std::thread> checks;
    // t is captured by value because the loop changes it; the paths and the state are shared by
    // reference and outlive the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        checks.emplace_back ([&, t] {
            for (int i = 0; i < 50; ++i)
                ResourceFileParser::getInstance().applyLinksTable (t % 2 == 0 ? first : second, state);
        });
    for (auto& check : checks)
        check.join();

    // The finishing order is open, so either address is right, but not a mixture.
    const auto help = state[K::HelpLink].toString();
    EXPECT_TRUE (help == "https://one.example" || help == "https://two.example") << help;
}

class ReleaseNotesTest : public ParserTest
{
protected:
    // This points the data folder at the temporary folder before each test body; the 1 lets it
    // replace an existing value.
    void SetUp() override { ::setenv ("TESSARY_DATA_ROOT", folder.path().string().c_str(), 1); }
    void TearDown() override { ::unsetenv ("TESSARY_DATA_ROOT"); }

    void writeNotes (const char* text)
    {
        const auto file = getProgramDataFile ("temp_1234.txt");
        // An ASSERT in a helper ends only the helper, not the calling test, which would go on
        // without its file.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (text, std::strlen (text)));
    }
};

TEST_F (ReleaseNotesTest, CutsVersionDateAndNotes)
{
    struct Case
    {
        const char* name;
        const char* file;
        const char* version;
        const char* date;
        const char* notes;
    };
    // A dash right after a line feed becomes a bullet, U+25CF, with an extra line feed before it.
    // Other dashes stay, including one at the very start of the notes. The line feed behind the
    // version and date is left out, but a carriage return before it is kept. The literal "\x8F"
    // "a" is split because a is a hex digit and would otherwise be read as part of the escape.
    const std::vector<Case> cases {
        { "bullets", "Version: 2.4.0\nIssue Date: 2026-12-01\nRelease Notes:\n-one\n-two", "2.4.0", "2026-12-01",
          "\n\n\xE2\x97\x8Fone\n\n\xE2\x97\x8Ftwo" },
        { "CR LF keeps the carriage return", "Version: 2.4.0\r\nIssue Date: 1 May\r\nRelease Notes:\r\n-a", "2.4.0\r",
          "1 May\r", "\r\n\n\xE2\x97\x8F" "a" },
        { "markers in any letter case", "version: 9\nISSUE DATE: today\nrelease NOTES:x", "9", "today", "x" },
        { "no version marker", "Issue Date: d\nRelease Notes:\nn", "", "d", "\nn" },
        { "no end markers", "Version: 1.2\n", "1.2", "", "" },
        { "dashes inside lines stay", "Release Notes:a-b\n- c-d", "", "", "a-b\n\n\xE2\x97\x8F c-d" },
        { "the first character is never a bullet", "Release Notes:-x\n-y", "", "", "-x\n\n\xE2\x97\x8Fy" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeNotes (c.file);
        const auto path = getProgramDataFile ("temp_1234.txt").getFullPathName();

        EXPECT_EQ (parser.parseReleaseVersion (path), juce::String::fromUTF8 (c.version));
        EXPECT_EQ (parser.parseReleaseDate (path), juce::String::fromUTF8 (c.date));
        EXPECT_EQ (parser.parseReleaseNotes (path), juce::String::fromUTF8 (c.notes));
    }
}

TEST_F (ReleaseNotesTest, FilesThatAreNotUtf8ReadAsEmpty)
{
    // One bad byte sequence anywhere empties all three answers: in the second row the version line
    // itself is well formed.
    for (const auto* file : { "Version: \xC0\xAF\nIssue Date: x\nRelease Notes:\n-a",
                              "Version: 1\nIssue Date: x\nRelease Notes:\n-a\xE2\x82",
                              "\xFF\xFEV\0e\0r\0" })
    {
        writeNotes (file);
        EXPECT_EQ (parser.parseReleaseVersion ("temp_1234.txt"), "");
        EXPECT_EQ (parser.parseReleaseDate ("temp_1234.txt"), "");
        EXPECT_EQ (parser.parseReleaseNotes ("temp_1234.txt"), "");
    }

    // The UTF-8 byte order mark in front is accepted and does not hide the version marker.
    writeNotes ("\xEF\xBB\xBFVersion: 2\nIssue Date: x");
    EXPECT_EQ (parser.parseReleaseVersion ("temp_1234.txt"), "2");
}

TEST_F (ReleaseNotesTest, FindsTheFileInTheDataFolderByItsLastPathPart)
{
    writeNotes ("Version: 3.0\nIssue Date: x");

    // Only the part behind the last slash or backslash counts, so a Windows path also leads to the
    // file in the data folder.
    for (const auto* path : { "temp_1234.txt", "C:\\ProgramData\\Kavrel\\temp_1234.txt", "/somewhere/else/temp_1234.txt" })
        EXPECT_EQ (parser.parseReleaseVersion (path), "3.0") << path;

    EXPECT_EQ (parser.parseReleaseVersion ("/somewhere/missing.txt"), "");
    EXPECT_EQ (parser.parseReleaseNotes ("missing.txt"), "");
}
