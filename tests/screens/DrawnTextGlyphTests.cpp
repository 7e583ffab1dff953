// Every character the screens can draw, in each language, has a real glyph in the face that draws it: the
// translations, the release notes with the bullet the notes parser puts before each note, and what the local
// service sends (its sample release notes, in-app message and update message), fetched through the
// application's own status check. A face draws a character it lacks as its missing-glyph box, so each
// character's outline is compared with that box.

#include "flows/FlowHooks.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "state/AppKeys.h"
#include "ui/skin/FallbackTypeface.h"
#include "ui/skin/SkinFontFactory.h"

#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using namespace AppStateKeys;

namespace
{
struct Language
{
    int id;
    const char* code;
    const juce::Identifier* releaseNotesKey;
};

const Language languages[] = {
    { LanguageId::english, "en", &SoftwareUpdateReleaseNotesEn }, { LanguageId::japanese, "ja", &SoftwareUpdateReleaseNotesJa },
    { LanguageId::spanish, "es", &SoftwareUpdateReleaseNotesEs }, { LanguageId::german, "de", &SoftwareUpdateReleaseNotesDe },
    { LanguageId::french, "fr", &SoftwareUpdateReleaseNotesFr },
};

/** A text the screens draw, and where it comes from. */
struct DrawnText
{
    juce::String source;
    juce::String text;
};

const juce::juce_wchar bullet = 0x25CF;

/** The missing-glyph box of a face: the outline it gives a character from the last private-use plane. */
juce::String missingGlyphOutline (juce::Typeface& face)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (0x10fffd), glyphs, offsets);
    juce::Path box;
    face.getOutlineForGlyph (glyphs[0], box);
    return box.toString();
}

/** The characters of `text` that `font` draws as a box or not at all, each as "U+XXXX". */
juce::String charactersWithoutGlyph (const juce::Font& font, const juce::String& text)
{
    const auto typeface = font.getTypefacePtr();
    auto* withFallbacks = dynamic_cast<FallbackTypeface*> (typeface.get());

    juce::StringArray missing;
    juce::String checked;
    for (auto c : text)
    {
        if (juce::CharacterFunctions::isWhitespace (c) || checked.containsChar (c))
            continue;
        checked << juce::String::charToString (c);

        const auto face = withFallbacks != nullptr ? withFallbacks->getFaceFor (c) : typeface;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        // A no-break space draws nothing, as a space does; it is missing only when it gets the box.
        const bool blank = c == 0xa0 || c == 0x202f;
        juce::Path outline;
        const bool drawn = glyphs.size() == 1 && (face->getOutlineForGlyph (glyphs[0], outline) || blank)
                           && (! outline.isEmpty() || blank) && outline.toString() != missingGlyphOutline (*face);
        if (! drawn)
            missing.add ("U+" + juce::String::toHexString ((int) c).toUpperCase() + " (" + face->getName() + ")");
    }
    return missing.joinIntoString (", ");
}

class DrawnTextGlyphs : public GuiTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", (dataRoot.path() / "data").string() };
    juce::ValueTree appState = createAppState();

    void TearDown() override
    {
        InAppMessageQueue::getInstance().clear (appState);
        installTranslation (LanguageId::english);
    }

    /** Runs the application's status check against the service, which offers an update with release notes. */
    void fetchFromService()
    {
        service.useForThisProcess();
        service.set (juce::JSON::parse (R"({"software_update": {"latest_release_version": "9.0.0.0",
                                                                "message": "Version 9.0 is available"}})"));
        ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
        refreshFromStatusCheck (appState, juce::String());
        ASSERT_TRUE (waitForFlowWorkers (30000));
        ASSERT_GT (InAppMessageQueue::getInstance().size(), 0) << "the service sent no in-app message";
    }

    /** What the screens can draw in `language`. */
    std::vector<DrawnText> textsOf (const Language& language) const
    {
        std::vector<DrawnText> texts;
        const auto translation = juce::LocalisedStrings (getTranslationResource (language.id), false).getMappings();
        for (const auto& key : translation.getAllKeys())
            texts.push_back ({ "translation " + key, translation[key] });

        const ScopedStateLock lock;
        texts.push_back ({ "release notes from the service", appState[*language.releaseNotesKey].toString() });
        texts.push_back ({ "update message from the service", appState[SoftwareUpdateMessage].toString() });

        const auto message = InAppMessageQueue::getInstance().top();
        texts.push_back ({ "in-app message text", message.getHeaderTopText (language.id) + message.getHeaderBottomText (language.id) });
        texts.push_back ({ "in-app promo code", message.discountCode });
        texts.push_back ({ "in-app call to action", message.getCtaText (language.id) });
        texts.push_back ({ "in-app dismiss", message.getDismissText (language.id) });
        return texts;
    }
};
} // namespace

TEST_F (DrawnTextGlyphs, EveryCharacterHasAGlyphInTheFaceThatDrawsIt)
{
    fetchFromService();

    for (const auto& language : languages)
    {
        installTranslation (language.id);
        const auto texts = textsOf (language);

        // The notes parser's bullet must be among what is checked.
        const auto notes = std::find_if (texts.begin(), texts.end(), [] (auto& t) { return t.source.startsWith ("release notes"); });
        ASSERT_TRUE (notes != texts.end() && notes->text.containsChar (bullet)) << language.code << ": " << notes->text;

        for (const auto factory : { makeSkinTitleFont, makeSkinBoldFont, makeSkinBlackFont, makeSkinRegularFont })
        {
            const auto font = factory (12.0f, 0.0f, language.id);
            for (const auto& drawn : texts)
                EXPECT_EQ (charactersWithoutGlyph (font, drawn.text), juce::String())
                    << language.code << ", " << font.getTypefaceName() << " " << font.getTypefaceStyle() << ", "
                    << drawn.source << ": " << drawn.text;
        }
    }
}

TEST_F (DrawnTextGlyphs, OneTextMixingScriptsDrawsEachCharacterFromItsFace)
{
    // "● 日本語 Ä" in each language's regular font: as wide as its parts, each part from a face that has it.
    const auto mixed = juce::String::charToString (bullet) + juce::String (juce::CharPointer_UTF8 (" \xe6\x97\xa5\xe6\x9c\xac Ä"));

    for (const auto& language : languages)
    {
        const auto font = makeSkinRegularFont (12.0f, 0.0f, language.id);
        EXPECT_EQ (charactersWithoutGlyph (font, mixed), juce::String()) << language.code;

        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font, mixed, 0.0f, 0.0f);
        ASSERT_EQ (arrangement.getNumGlyphs(), mixed.length()) << language.code;
        for (int i = 1; i < arrangement.getNumGlyphs(); ++i)
            EXPECT_GT (arrangement.getGlyph (i).getLeft(), arrangement.getGlyph (i - 1).getLeft()) << language.code << " glyph " << i;

        juce::Path drawn;
        arrangement.createPath (drawn);
        EXPECT_FALSE (drawn.isEmpty()) << language.code;
    }
}
