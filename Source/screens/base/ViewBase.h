#pragma once

#include "screens/base/SoftwareUpdateFlow.h"
#include "screens/browser/WebView2Component.h"
#include "screens/qr/QRWindowComponent.h"
#include "ui/dialogs/DialogForcedUpdate.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/dialogs/DialogMessagePrimaryAndSecondaryButton.h"
#include "ui/dialogs/DialogReleaseNotes.h"
#include "ui/dialogs/DialogSoftwareUpdate.h"
#include "ui/links/ExternalLink.h"
#include "ui/links/LinkFailureDialog.h"
#include "ui/links/LinkOpener.h"
#include "ui/widgets/FadeAnimation.h"
#include "ui/widgets/HazeOverlayComponent.h"
#include "ui/widgets/WrappedTextEditor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace tessary
{
/** The base of every screen: the title strip with the window's minimise and close buttons, the header (logo,
    my-account link, language label and selector), the footer (privacy policy, terms, help, support and the
    version label), and the children that screens show on demand: the haze overlay, the QR window, the
    software-update banner, the forced-update dialog, the QR message dialog, the QR exit warning, the release
    notes, three busy animations, the embedded browser, and the dialog that says a link could not be opened.

    The base places only the two title-strip buttons and the link dialog; each screen places, styles and shows
    the rest. It wires the clicks that are the same everywhere: the logo, terms and policy links (read from
    `appState` at the moment of the click, and opened with openLink), the account link, the language selector (which writes "UILanguage"), the title-strip
    buttons, the exit warning's answers, and the software update that the banner, the forced dialog and the
    release notes start (see SoftwareUpdateFlow). A drag on any part of a screen that does not take the mouse
    itself moves the window.

    A screen derives from it, sets its own texts in its refreshTexts after calling this one, and calls
    refreshTexts once at the end of its constructor:

    @code
    class MyView : public ViewBase
    {
    public:
        explicit MyView (const juce::ValueTree& appState) : ViewBase (appState) { refreshTexts(); }
        void refreshTexts() override { ViewBase::refreshTexts(); ... }
        juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
    };
    @endcode

    Message thread. */
class ViewBase : public juce::Component
{
public:
    explicit ViewBase (juce::ValueTree appState);
    ~ViewBase() override;

    /** Sets every text of the frame from the current translation. Screens call it first from their own. */
    virtual void refreshTexts();

    /** The size the window's content takes while this screen shows. */
    virtual juce::Rectangle<int> getPreferredSize() const = 0;

    /** Clears the screen's error texts; nothing in the base. A software update calls it when it starts. */
    virtual void clearErrors() {}

    /** Lays out the title strip; screens call it from their own resized. */
    void resized() override;

    /** Hand the event to the window, which drags itself. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Turns `editor` into a static block of text: read-only, multi-line with word wrap, no menu, no caret,
        clicks pass through to what lies beneath (its children may still take them). */
    static void setUpReadOnlyEditor (WrappedTextEditor& editor);

    /** The fixed colours that the screens and their dialogs share. */
    static inline const juce::Colour paletteGrey { 153, 153, 153 };
    static inline const juce::Colour paletteBronze { 139, 114, 69 };
    static inline const juce::Colour paletteSkyBlue { 93, 164, 192 };
    static inline const juce::Colour paletteGold { 220, 159, 0 };
    static inline const juce::Colour paletteDarkBrown { 92, 67, 1 };
    static inline const juce::Colour paletteLightGold { 245, 221, 92 };
    static inline const juce::Colour paletteAmber { 255, 184, 0 };
    static inline const juce::Colour paletteBlue { 2, 112, 255 };
    static inline const juce::Colour paletteRed { 255, 0, 61 };

    /** The caption of the language selector, the same in every language. */
    static constexpr const char* languageLabelText = "LANGUAGE";
    static constexpr int titleStripHeight = 25;

    juce::TextButton closeWindowButton { "closeWindowButton" };
    juce::TextButton minimizeWindowButton { "minimizeWindowButton" };
    juce::TextButton logoButton { "logoButton" };
    juce::TextButton myAccountButton { "myAccountButton" };
    juce::TextButton privacyPolicyButton { "privacyPolicyButton" };
    juce::TextButton termsButton { "termsButton" };
    juce::TextButton helpFAQButton { "helpFAQButton" };
    juce::TextButton helpSupportButton { "helpSupportButton" };
    juce::Label languageLabel { "languageLabel" };
    juce::ComboBox languageSelector { "languageSelector" };
    juce::Label appVersionLabel { "appVersionLabel" };
    HazeOverlayComponent hazeOverlay { "hazeOverlay" };
    QRWindowComponent qrSubmissionComponent { "qrSubmissionComponent" };
    DialogSoftwareUpdate softwareUpdateDialog { {} };
    DialogForcedUpdate forcedUpdateDialog;
    /** Says what happens once the forced update's installer runs; the screen that shows the forced dialog
        places it where it covers none of its controls. */
    DialogMessageOnly updateNoticeDialog;
    DialogMessageOnly qrMessageDialog;
    DialogMessagePrimaryAndSecondaryButton exitWarningDialog;
    DialogReleaseNotes releaseNotesDialog;
    FadeAnimation forcedUpdateAnimation { {} };
    FadeAnimation softwareUpdateAnimation { {} };
    FadeAnimation accountAnimation { {} };
    WebView2Component webView;
    LinkFailureDialog linkFailureDialog;

    /** Opens the links of openLink; it goes before the dialog it shows failures in. */
    LinkOpener linkOpener { [this] (const juce::String& address) { showLinkFailure (address); } };

    juce::ValueTree appState;

    /** The global scale factor this view set when it was made. */
    double scaleFactor = 1.0;

protected:
    /** Opens `address` in the default browser (a web address; a mail address in the mail program); when the
        desktop cannot be asked, the link dialog says so, with the address to copy. */
    void openLink (const juce::String& address);

    /** openLink, for the parts of the screen that open links of their own (dialogs, the QR window, updates). */
    OpenInBrowser linkOpening() { return [this] (const juce::String& address) { openLink (address); }; }

    /** As linkOpening, for the addresses that the embedded web page asks to open outside it, which are paced
        (LinkOpener::openForPage). */
    OpenInBrowser pageLinkOpening();

    /** The banner's update button: clears the errors and starts the download with the banner showing it.
        Ignored while an update runs. */
    void startBannerUpdate();

    /** The forced dialog's update button, likewise with the forced dialog. */
    void startForcedUpdate();

    /** The account link's step: unless the account screen already shows, refreshes from the service (or
        only clears "TEMP_SkipServerCallsOnAppNavigation" when it is set), then shows the account screen.
        Blocks the message thread for the service calls. */
    void runAccountStep();

private:
    SoftwareUpdateFlow updateFlow;

    void attachClickHandlers();
    void attachUpdateHandlers();
    void setForcedUpdateIdleTexts();
    void showReleaseNotes();
    void hideReleaseNotes();
    void fillLanguageSelector();
    void openLinkOf (const juce::Identifier& key);
    void showLinkFailure (const juce::String& address);
    void placeLinkFailureDialog();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewBase)
};

/** The screens by `ViewId`, iterated in increasing order. */
using ViewMap = std::map<int, std::unique_ptr<ViewBase>>;
} // namespace tessary
