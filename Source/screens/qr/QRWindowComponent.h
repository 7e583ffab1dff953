#pragma once

#include "screens/qr/QRCodeRequest.h"
#include "screens/qr/QRPollSchedule.h"
#include "ui/links/ExternalLink.h"
#include "ui/widgets/FadeAnimation.h"
#include "ui/widgets/ThrottledTextButton.h"
#include "ui/widgets/WrappedTextEditor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace tessary
{
/** The onboarding overlay through which the user gets a new personal profile: it shows a QR code to scan
    with a phone, watches the service until the new profile exists, then fetches it and shows the
    confirmation screen.

    Every screen's base view owns one, hidden. A screen's controller shows it (over the haze) when
    "TEMP_QRViewVisible" becomes true while the screen is on display. Becoming visible runs a status check,
    starts the one-second polling (QRPollSchedule) and starts the QR-code request on a worker, unless one
    still runs; becoming hidden puts the loading look back and stops the polling. The window raises its
    warnings only through `appState` ("TEMP_QRExitWarningVisible", "TEMP_QRDialogMessage",
    "TEMP_QRDialogMessageVisible", "TEMP_QRError"): the screen's controller shows them in the base view's
    dialogs.

    Message thread, except the request and completion workers (which touch components only under the
    message-manager lock, and only while the window still exists) and the tree listener. */
class QRWindowComponent : public juce::Component, public juce::ValueTree::Listener, public juce::Timer
{
public:
    explicit QRWindowComponent (const juce::String& name);
    ~QRWindowComponent() override;

    /** Keeps a reference copy of `appState` and listens to it. Once, from the base view's constructor. */
    void setAppState (juce::ValueTree appState);

    /** The "next" warning: asks the user to scan the code first. Any thread; touches only `appState`. */
    void showNextWarning (bool show);

    /** The no-image warning: asks the user to submit the ear image. Any thread; touches only `appState`. */
    void showNoImageWarning (bool show);

    /** Starts the QR-code request on a worker unless one runs (test and set in one step). */
    void startQRCodeRequest();

    /** One poll: a status check for the user's profiles; when a new one exists, finishing begins. */
    void pollForNewProfile();

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    bool isRequestInProgress() const noexcept { return requestInProgress->load(); }
    bool isNewProfileFound() const noexcept { return newProfileFound; }
    bool isNextWarningVisible() const noexcept { return nextWarningVisible; }
    bool isNoImageWarningVisible() const noexcept { return noImageWarningVisible; }
    const QRPollSchedule& getPollSchedule() const noexcept { return schedule; }
    const juce::Image& getPlaceholderImage() const noexcept { return placeholderImage; }

    /** Where the Help and Watch buttons' links go: the base view gives its own, which tells the user when the
        browser could not open one. */
    OpenInBrowser openInBrowser;

    /** Puts the outcome of a request on screen; what the request worker does under the message-manager lock. */
    void applyRequestOutcome (const QRRequestOutcome& outcome);

    juce::Label headlineLabel { "headlineLabel" };
    WrappedTextEditor statusEditor { "statusEditor" };
    juce::TextButton helpGeneralButton { "helpGeneralButton" };
    juce::TextButton helpSubmitButton { "helpSubmitButton" };
    ThrottledTextButton nextButton { "nextButton" };
    juce::TextButton webAppButton { "webAppButton" };
    WrappedTextEditor infoTextEditor { "infoTextEditor" };
    juce::TextButton closeButton { "closeButton" };
    juce::ImageComponent qrImage { {} };
    FadeAnimation qrAnimation { "qrAnimation" };

    /** The side of the placeholder picture shown until the code arrives. */
    static constexpr int placeholderSize = 228;

protected:
    juce::ValueTree appState;

private:
    juce::Image placeholderImage;
    int shownRequestedCount = 0;
    QRPollSchedule schedule;
    bool pollInProgress = false;
    bool newProfileFound = false;
    bool showsRequestFailure = false;
    std::atomic<bool> nextWarningVisible { false };
    std::atomic<bool> noImageWarningVisible { false };

    // Shared with the request worker, which may outlive the window at shutdown.
    std::shared_ptr<std::atomic<bool>> requestInProgress = std::make_shared<std::atomic<bool>> (false);

    juce::Colour fillColour { juce::Colours::white };
    juce::Colour outlineColour { juce::Colours::white };

    void closeClicked();
    void helpClicked() const;
    void videoClicked() const;
    void nextClicked();
    void webAppClicked() const;
    void startPolling();
    void beginFinishing();
    void clearErrorsWhileCodeShows();
    juce::var readState (const juce::Identifier& key) const;
    void writeState (const juce::Identifier& key, const juce::var& value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRWindowComponent)
};

/** The language code of the web app for an interface language: 1 "en-US", 2 "ja-JP", 3 "es", 4 "de",
    5 "fr", anything else empty. */
juce::String getWebAppLanguageCode (int languageId);
} // namespace tessary
