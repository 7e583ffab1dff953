// Texts of several lines keep their lines apart: every dialog style and every text-editor style of a read-only
// text, in each of the five languages, puts the baselines of a warning that wraps as far apart as the face's own
// metrics ask, and what it draws leaves rows without ink between its lines.

#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/TextEditorStyles.h"

#include "../screens/DrawnTextCheck.h"
#include "StyleTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace tessary;
using namespace tessary::test;

namespace
{
/** The distance between baselines that each face's font file asks for, as a multiple of the height the framework
    gives its fonts (ascent plus descent), from the numbers in the files: Lato's typographic ascender 1610,
    descender 390 and line gap 400, which its files say to use; M PLUS 1's ascender 1160 and descender 288, with
    no line gap. */
const std::map<juce::String, float> lineSpacingOfFace { { "Lato", 2400.0f / 2000.0f }, { "M PLUS 1", 1448.0f / 1448.0f } };

/** A warning long enough to wrap in every style at the width the test gives it. */
juce::String longWarning()
{
    return getLocalisedText ("selected_profile_changed_warning_txt", juce::String ("Studio Mix"));
}

/** An editor styled as one of the styles styles it, with its text and at its width. */
struct StyledText
{
    std::unique_ptr<juce::Component> owner;
    juce::TextEditor* editor = nullptr;
};

template <typename Dialog>
StyledText styledDialog (const juce::ValueTree& appState, void (*style) (const juce::ValueTree&, Dialog&))
{
    auto dialog = std::make_unique<Dialog>();
    style (appState, *dialog);
    dialog->setMessageText (longWarning());
    // As the screens lay a dialog out that takes the height of its text: the width first, then room enough.
    dialog->setBounds (0, 0, 300, 0);
    dialog->setBounds (0, 0, 300, 240);
    auto* editor = &dialog->messageTextEditor;
    return { std::move (dialog), editor };
}

StyledText styledEditor (const juce::ValueTree& appState, void (*style) (juce::TextEditor&, const juce::ValueTree&))
{
    auto editor = std::make_unique<WrappedTextEditor>();
    editor->setReadOnly (true);
    editor->setMultiLine (true, true);
    style (*editor, appState);
    editor->setBounds (0, 0, 240, 240);
    editor->setText (longWarning(), false);
    auto* raw = editor.get();
    return { std::move (editor), raw };
}

struct StyleCase
{
    const char* name;
    std::function<StyledText (const juce::ValueTree&)> make;
};

const StyleCase styleCases[] = {
    { "confirm dialog", [] (auto& t) { return styledDialog (t, &styleConfirmDialog); } },
    { "error dialog", [] (auto& t) { return styledDialog (t, &styleErrorDialog); } },
    { "success dialog", [] (auto& t) { return styledDialog (t, &styleSuccessDialog); } },
    { "large error dialog", [] (auto& t) { return styledDialog (t, &styleLargeErrorDialog); } },
    { "small error dialog", [] (auto& t) { return styledDialog (t, &styleSmallErrorDialog); } },
    { "small error link dialog", [] (auto& t) { return styledDialog (t, &styleSmallErrorLinkDialog); } },
    { "warning link dialog", [] (auto& t) { return styledDialog (t, &styleWarningLinkDialog); } },
    { "error link dialog", [] (auto& t) { return styledDialog (t, &styleErrorLinkDialog); } },
    { "compact error link dialog", [] (auto& t) { return styledDialog (t, &styleCompactErrorLinkDialog); } },
    { "forced update dialog", [] (auto& t) { return styledDialog (t, &styleForcedUpdateDialog); } },
    { "QR info editor", [] (auto& t) { return styledEditor (t, &styleQRInfoEditor); } },
    { "QR status editor", [] (auto& t) { return styledEditor (t, &styleQRStatusEditor); } },
    { "info editor bold 17", [] (auto& t) { return styledEditor (t, &styleInfoEditorBold17); } },
    { "info editor bold 10", [] (auto& t) { return styledEditor (t, &styleInfoEditorBold10); } },
    { "info editor regular 12", [] (auto& t) { return styledEditor (t, &styleInfoEditorRegular12); } },
    { "info editor bold 12", [] (auto& t) { return styledEditor (t, &styleInfoEditorBold12); } },
    { "release notes", [] (auto& t) { return styledEditor (t, &styleReleaseNotesMessageEditor); } },
};

/** The baselines of the lines that `editor` draws, top to bottom. */
std::vector<float> drawnBaselines (juce::TextEditor& editor)
{
    GlyphRecorder recorder;
    {
        juce::Graphics g (recorder);
        editor.paintEntireComponent (g, false);
    }

    std::vector<float> baselines;
    for (const auto& glyph : recorder.glyphs)
        if (std::none_of (baselines.begin(), baselines.end(), [&] (float y) { return std::abs (y - glyph.origin.y) < 0.01f; }))
            baselines.push_back (glyph.origin.y);

    std::sort (baselines.begin(), baselines.end());
    return baselines;
}

/** How many bands of rows with ink, each parted from the next by a row without any, `editor` paints on the
    screen. */
int bandsOfInk (juce::TextEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool ink = false;
        for (int x = 0; x < image.getWidth() && ! ink; ++x)
            ink = image.getPixelAt (x, y).getAlpha() > 0;
        bands += (ink && ! inBand) ? 1 : 0;
        inBand = ink;
    }
    return bands;
}

const int languages[] = { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                          LanguageId::french };

class LineSpacing : public UiTest
{
protected:
    void TearDown() override { installTranslation (LanguageId::english); }
};
} // namespace

TEST_F (LineSpacing, EveryStyleKeepsTheLinesOfAWrappedWarningApartInEveryLanguage)
{
    for (const auto language : languages)
    {
        installTranslation (language);
        const auto appState = makeAppState (language);

        for (const auto& style : styleCases)
        {
            SCOPED_TRACE (juce::String (style.name) + ", language " + juce::String (language));
            const auto styled = style.make (appState);
            auto& editor = *styled.editor;
            const auto font = editor.getFont();
            const auto face = lineSpacingOfFace.find (font.getTypefaceName());
            ASSERT_NE (face, lineSpacingOfFace.end()) << font.getTypefaceName();

            const auto baselines = drawnBaselines (editor);
            ASSERT_GE (baselines.size(), 2u) << "the warning does not wrap";

            // The editor puts each baseline on a whole pixel: a step is up to a pixel off, the sum of the steps not.
            const auto step = font.getHeight() * face->second;
            EXPECT_NEAR (baselines.back() - baselines.front(), step * (float) (baselines.size() - 1), 1.0f)
                << baselines.size() << " lines, font height " << font.getHeight();
            for (size_t i = 1; i < baselines.size(); ++i)
                EXPECT_NEAR (baselines[i] - baselines[i - 1], step, 1.0f)
                    << "between lines " << i << " and " << i + 1 << ", font height " << font.getHeight();

            EXPECT_EQ (bandsOfInk (editor), (int) baselines.size()) << "lines whose ink touches on the screen";
        }
    }
}
