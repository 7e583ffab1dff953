#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

namespace tessary
{
/** A colour as 32-bit ARGB (alpha in the top byte), the value juce::Colour takes; the store builds without the
    graphics module, the panel turns it into a juce::Colour. */
using ArgbColour = std::uint32_t;

/** One in-app message from the web service: its ids, its rank in the queue, its texts per interface language
    (keyed by LanguageId values) and the colours of the panel that shows it. A plain value type.

    Messages order by rank, lowest first: `a < b` is true when `a` has the greater rank, so a max-heap over
    this order keeps the lowest rank on top. */
class InAppMessage
{
public:
    juce::String messageName;
    juce::String messageId;
    juce::String segmentName;
    juce::String segmentId;
    int messageRank = 0;
    bool show = false;
    bool webview = false;
    bool addUserInfo = false;
    ArgbColour headerTextColour = 0;
    juce::String discountCode;
    ArgbColour promoCodeColour = 0;
    juce::String href;
    ArgbColour ctaBackgroundColour = 0;
    ArgbColour ctaBorderColour = 0;
    ArgbColour ctaTextColour = 0;
    ArgbColour dismissTextColour = 0;
    ArgbColour backgroundColour = 0;
    ArgbColour borderColour = 0;
    std::map<int, juce::String> headerTopText;
    std::map<int, juce::String> headerBottomText;
    std::map<int, juce::String> ctaText;
    std::map<int, juce::String> dismissText;

    void setDiscountCode (const juce::String& text) { discountCode = text; }
    void setHref (const juce::String& text) { href = text; }

    void setHeaderTopText (const juce::String& text, int languageId) { headerTopText[languageId] = text; }
    void setHeaderBottomText (const juce::String& text, int languageId) { headerBottomText[languageId] = text; }
    void setCtaText (const juce::String& text, int languageId) { ctaText[languageId] = text; }
    void setDismissText (const juce::String& text, int languageId) { dismissText[languageId] = text; }

    void setHeaderTextColour (const juce::String& text) { headerTextColour = parseColour (text); }
    void setPromoCodeColour (const juce::String& text) { promoCodeColour = parseColour (text); }
    void setCtaBackgroundColour (const juce::String& text) { ctaBackgroundColour = parseColour (text); }
    void setCtaBorderColour (const juce::String& text) { ctaBorderColour = parseColour (text); }
    void setCtaTextColour (const juce::String& text) { ctaTextColour = parseColour (text); }
    void setDismissTextColour (const juce::String& text) { dismissTextColour = parseColour (text); }
    void setBackgroundColour (const juce::String& text) { backgroundColour = parseColour (text); }
    void setBorderColour (const juce::String& text) { borderColour = parseColour (text); }

    /** The text of `languageId`; empty when the message has none for it. */
    juce::String getHeaderTopText (int languageId) const { return lookUp (headerTopText, languageId); }
    juce::String getHeaderBottomText (int languageId) const { return lookUp (headerBottomText, languageId); }
    juce::String getCtaText (int languageId) const { return lookUp (ctaText, languageId); }
    juce::String getDismissText (int languageId) const { return lookUp (dismissText, languageId); }

    /** An ARGB colour from "#AARRGGBB" or "#RRGGBB" (any number of leading "#"): hexadecimal digits of either
        case accumulate, other characters are skipped, the last eight digits count; a text shorter than eight
        characters (the "#" included) is made fully opaque. */
    static ArgbColour parseColour (const juce::String& text);

    /** True when this message's rank is greater than `other`'s (so it comes later). */
    bool operator< (const InAppMessage& other) const noexcept { return messageRank > other.messageRank; }

private:
    static juce::String lookUp (const std::map<int, juce::String>& texts, int languageId);
};
} // namespace tessary
