#pragma once

#include "screens/account/ZORVASettingsAccountView.h"

#include "flows/FlowHooks.h"
#include "messages/InAppMessageQueue.h"
#include "ui/skin/SkinImages.h"

#include "ScreenTestSupport.h"

#include <thread>

namespace tessary::test
{
/** An in-app message object as the service sends it. */
inline juce::var makeInAppMessageJson (const juce::String& id, int rank, const juce::String& href,
                                       bool addUserInfo = false)
{
    return juce::JSON::parse (R"({"message_id": ")" + id + R"(", "message_name": "msg-)" + id
                              + R"(", "message_rank": )" + juce::String (rank) + R"(,
        "message_info": {
            "placeholders": {"discount_code": "SAVE20"},
            "message_1": {"show": true, "border_color": "#FFFFA500", "background_color": "#FF202020",
                "header_1": {"text_en": "New headsets<br>until Sunday", "text_ja": "新しいヘッドセット<br>日曜まで",
                             "text_color": "#FFFFFFFF"},
                "promo_code": {"promo_code_color": "#FFFFD700"},
                "CTA_1": {"CTA_text_en": "Shop now", "CTA_text_ja": "購入", "href": ")" + href + R"(",
                          "CTA_text_color": "#FF000000", "CTA_background_color": "#FFFFB800",
                          "CTA_border_color": "#FFFFB800", "webview": false, "add_user_info": )"
                              + (addUserInfo ? "true" : "false") + R"(},
                "Dismiss_1": {"Dismiss_text_en": "Not now", "Dismiss_text_ja": "後で",
                              "Dismiss_text_color": "#FFCCCCCC"}}}})");
}

/** The text `editor` shows without the line breaks that layout placed in it: what a user reads, whole. */
inline juce::String withoutLayoutBreaks (const WrappedTextEditor& editor)
{
    return editor.getText().removeCharacters ("\r");
}

/** Profiles named "Profile 1" ... with image ids "img1" ... */
inline juce::var makeProfiles (int count)
{
    juce::Array<juce::var> list;
    for (int i = 0; i < count; ++i)
    {
        auto* profile = new juce::DynamicObject();
        profile->setProperty ("name", "Profile " + juce::String (i + 1));
        profile->setProperty ("img_id", "img" + juce::String (i + 1));
        list.add (juce::var (profile));
    }
    return list;
}

/** The account screen, made and shown on this thread as the message thread, with its own data folder. */
class AccountScreenTest : public GuiTest
{
protected:
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    juce::ValueTree appState = createAppState();
    std::unique_ptr<ZORVASettingsAccountView> screen;

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        setLanguage (LanguageId::english);
        loadSkinImages();
    }

    void TearDown() override
    {
        waitForFlowWorkers (10000);
        settle();
        if (screen != nullptr)
            screen->setVisible (false);
        screen = nullptr;
        settle();
        InAppMessageQueue::getInstance().clear (appState);
        releaseSkinImages();
    }

    void setLanguage (int language)
    {
        installTranslation (language);
        writeState (appState, AppStateKeys::UILanguage, language);
    }

    void makeScreen (bool visible = true)
    {
        screen = std::make_unique<ZORVASettingsAccountView> (appState);
        screen->setBounds (0, 0, 720, 512);
        screen->setVisible (visible);
        settle();
    }

    /** Takes down the screen made before, if any, and makes a new one, shown. */
    void remakeScreen()
    {
        if (screen != nullptr)
        {
            screen->setVisible (false);
            screen = nullptr;
            settle();
        }
        makeScreen();
    }

    /** Writes `key` from another thread, as the service flows and the game-audio monitor do, then lets the
        message thread run what it posted. */
    void writeFromWorker (const juce::Identifier& key, const juce::var& value)
    {
        std::thread writer ([this, key, value] { writeState (appState, key, value); });
        writer.join();
        settle();
    }

    juce::var read (const juce::Identifier& key) const
    {
        const ScopedStateLock lock;
        return appState[key];
    }

    /** Runs the message loop for a moment, so that posted calls run. */
    static void settle (int ms = 60)
    {
        dispatchUntil ([] { return false; }, ms);
    }
};
} // namespace tessary::test
