#pragma once

#include <juce_core/juce_core.h>

namespace tessary::test
{
/** The web page an in-app message opens: green under a yellow heading, nothing the screens or the engine draw
    on their own. */
inline constexpr const char* offerPage = "<html><head><title>Offer</title></head><body style='margin:0;background:#1c7a3a'>"
                                         "<h1 style='color:#ffe000;font-size:64px'>Offer page</h1></body></html>";

/** An in-app message whose call to action, a blue button ("Open"), opens `address` in the in-app web page (or, not
    `inTheApplication`, in the desktop's browser), and whose dismiss text is "Not now". */
inline juce::var webPageMessage (const juce::String& address, bool inTheApplication = true)
{
    return juce::JSON::parse (R"({"message_name": "web-offer", "message_id": "msg-web", "segment_name": "all",
        "segment_id": "seg-1", "message_rank": 1, "message_info": {"placeholders": {"discount_code": "WEB"},
        "message_1": {"show": true, "border_color": "#FF2060C0", "background_color": "#FF101820",
            "header_1": {"text_en": "Web offer", "text_color": "#FFFFFFFF"},
            "promo_code": {"promo_code_color": "#FFFFD040"},
            "CTA_1": {"CTA_text_en": "Open", "href": ")" + address + R"(", "CTA_text_color": "#FFFFFFFF",
                      "CTA_background_color": "#FF2060C0", "CTA_border_color": "#FF2060C0", "webview": )" + juce::String (inTheApplication ? "true" : "false") + R"(,
                      "add_user_info": false},
            "Dismiss_1": {"Dismiss_text_en": "Not now", "Dismiss_text_color": "#FFCCCCCC"}}}})");
}

/** Whether `argb` is the call to action's blue. */
inline bool isCallToActionBlue (juce::uint32 argb)
{
    const auto r = (int) ((argb >> 16) & 0xff), g = (int) ((argb >> 8) & 0xff), b = (int) (argb & 0xff);
    return std::abs (r - 0x20) < 12 && std::abs (g - 0x60) < 12 && std::abs (b - 0xc0) < 12;
}
} // namespace tessary::test
