/*
 * Runs the window that leads from a QR code to a stored profile. Becoming visible records how many
 * profiles have been requested, starts the one-second timer and sends a worker for the code
 * picture. On every tick the schedule says whether to warn or poll, and a poll that finds a higher
 * count hands over to beginFinishing(), whose worker takes the window down through the shared
 * state. Warnings and errors travel as properties of appState, which the code here reads and
 * writes under ScopedStateLock. The workers leave the components alone: picture and texts change
 * on the message thread.
 */
#include "screens/qr/QRWindowComponent.h"

#include "SkinData.h"
#include "commands/AppCommands.h"
#include "flows/CurrentHrtfFile.h"
#include "flows/FlowHooks.h"
#include "flows/ReplyHandlers.h"
#include "flows/StatusCheckFlows.h"
#include "library/include/KavrelSpatial.h"
#include "localisation/Localisation.h"
#include "service/AppRequestContext.h"
#include "service/ServiceRequests.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/TitlebarButtonLNF.h"
#include "ui/widgets/TopLevelMouseForwarding.h"

namespace tessary
{
namespace
{
using namespace AppStateKeys;

constexpr int requestTimeoutMs = 300000;
constexpr int imageDownloadAttempts = 5;
constexpr int closeButtonSize = 25;
constexpr int headlineWidth = 299;
constexpr int headlineHeight = 23;
constexpr int headlineTextRoom = 8; // accents above the font's ascent, descenders below its descent
constexpr int buttonRowWidth = 187;
constexpr int buttonHeight = 18;
constexpr int minimumButtonWidth = 80;
constexpr int imageInset = 8;
constexpr int imageOrigin = 20;
constexpr int imageSide = 114;
constexpr int animationSize = 15;
constexpr float cornerSize = 10.0f;
constexpr int buttonRowOffset = 30;
constexpr int textToButtonsGap = 4;
constexpr int buttonGap = 10;
constexpr int rowGap = 6;
constexpr int panelMargin = 10;
// Where the placeholder picture draws its dashed frame (3 pixels thick, centred on a line this far in from each
// side) and where its icon ends, as fractions of its side; and the room a text keeps from either.
constexpr float placeholderFrameInset = 13.5f / 228.0f;
constexpr float placeholderIconBottom = 154.0f / 228.0f;
constexpr float textClearance = 3.0f;

int measureButtonText (juce::TextButton& button)
{
    return button.getLookAndFeel().getTextButtonFont (button, buttonHeight).getStringWidth (button.getButtonText());
}

/** The width by the layout's rule (at least 80), or what the whole text needs at the buttons' height. */
float fittedWidth (juce::TextButton& button, float ruleWidth)
{
    return (float) getFittedButtonWidth (button, buttonHeight, (int) juce::jmax ((float) minimumButtonWidth, ruleWidth));
}

/** The placeholder with its middle painted over in its own grey: the frame without the icon, so that a
    failure text over it stays readable. */
juce::Image withoutIcon (const juce::Image& placeholder)
{
    // The placeholder comes from the image cache and copies of a juce::Image share their pixels,
    // so painting without createCopy() would wipe the icon from the loading picture too.
    auto plain = placeholder.createCopy();
    juce::Graphics g (plain);
    g.setColour (juce::Colour (242, 242, 242));
    // A fifth is left on each side. At 228 wide the fill runs from 45.6 to 182.4, which covers the
    // icon's end at 154 and spares the frame centred on 13.5.
    g.fillRect (plain.getBounds().toFloat().reduced ((float) plain.getWidth() * 0.2f));
    return plain;
}

/** Gives `editor` the border that makes it wrap and place its text within `room` (whole pixels inside it),
    its own bounds unchanged. */
void keepTextInside (juce::TextEditor& editor, juce::Rectangle<float> room)
{
    const auto left = (int) std::ceil (room.getX()), top = (int) std::ceil (room.getY());
    const auto right = (int) std::floor (room.getRight()), bottom = (int) std::floor (room.getBottom());
    // The editor writes its text an indent in from its border, and wraps it short of its right edge.
    constexpr int rightEdgeSpace = 2;
    // For the loading text at its place in resized(), the editor spans x 12 to 134 and y 93 to
    // 215, and the room, once rounded inwards, x 23 to 123 and y 148 to 173. The bottom border is
    // then 215 - 173 = 42, the right one 134 - 123 - 2 = 9, and the top one 55 less the editor's
    // own indent. The floor of 0 covers a room that reaches past the editor's edge.
    editor.setBorder ({ juce::jmax (0, top - editor.getY() - editor.getTopIndent()),
                        juce::jmax (0, left - editor.getX() - editor.getLeftIndent()),
                        juce::jmax (0, editor.getBottom() - bottom),
                        juce::jmax (0, editor.getRight() - right - rightEdgeSpace) });
}

juce::var postQrCodeRequestFor (const juce::ValueTree& tree)
{
    AppRequestContext context;
    {
        // The lock covers only the copying of the language and session ID into the context. The
        // request itself has a timeout of five minutes, and holding the lock that long would block
        // the other users of the state.
        const ScopedStateLock lock;
        setRequestLanguage (tree, context);
        context.onboard_session_id = tree[OnboardSessionID].toString();
    }
    return postQrCodeRequest (context, requestTimeoutMs);
}
} // namespace

juce::String getWebAppLanguageCode (int languageId)
{
    switch (languageId)
    {
        case 1: return "en-US";
        case 2: return "ja-JP";
        case 3: return "es";
        case 4: return "de";
        case 5: return "fr";
        default: return {};
    }
}

QRWindowComponent::QRWindowComponent (const juce::String& name) : juce::Component (name)
{
    placeholderImage = juce::ImageCache::getFromMemory (SkinData::QrPlaceholder_png, SkinData::QrPlaceholder_pngSize);
    qrAnimation.setFillColour (juce::Colours::black);

    closeButton.onClick = [this] { closeClicked(); };
    helpGeneralButton.onClick = [this] { helpClicked(); };
    helpSubmitButton.onClick = [this] { videoClicked(); };
    nextButton.onClick = [this] { nextClicked(); };
    webAppButton.onClick = [this] { webAppClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &headlineLabel, &helpGeneralButton, &helpSubmitButton,
                                                                 &nextButton, &infoTextEditor, &qrImage, &statusEditor,
                                                                 &closeButton })
        addAndMakeVisible (child);
    addChildComponent (webAppButton);
    addChildComponent (qrAnimation);

    for (auto* child : std::initializer_list<juce::Component*> { &headlineLabel, &infoTextEditor, &statusEditor, &qrImage })
        child->setInterceptsMouseClicks (false, true);

    for (auto* editor : { &infoTextEditor, &statusEditor })
    {
        editor->setReadOnly (true);
        editor->setMultiLine (true, true);
        editor->setPopupMenuEnabled (false);
        editor->setCaretVisible (false);
        // This replaces the setting from the loop above: an editor has child components of its
        // own, and with true as the second argument they would still catch the mouse.
        editor->setInterceptsMouseClicks (false, false);
    }

    closeButton.setLookAndFeel (CloseWindowButtonLNF::getInstance());
    qrImage.setImage (placeholderImage, juce::RectanglePlacement::yTop);
}

QRWindowComponent::~QRWindowComponent()
{
    stopTimer();
    closeButton.setLookAndFeel (nullptr);
    // Taking the lock waits for a thread that is changing the state under it at this moment, so
    // that its property callback is not still running in this window when the members go away.
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void QRWindowComponent::setAppState (juce::ValueTree tree)
{
    const ScopedStateLock lock;
    // A listener is tied to this ValueTree object, though it hears of changes made through any
    // copy of the same data. It is therefore taken off before the object is pointed at another
    // tree and added again afterwards.
    appState.removeListener (this);
    appState = std::move (tree);
    appState.addListener (this);
}

juce::var QRWindowComponent::readState (const juce::Identifier& key) const
{
    const ScopedStateLock lock;
    return appState[key];
}

void QRWindowComponent::writeState (const juce::Identifier& key, const juce::var& value)
{
    // setProperty() calls the listeners before it returns, with the lock held. For
    // TEMP_QRExitWarningVisible that leads to showNextWarning(), which takes the lock again on the
    // same thread, so the lock has to allow nesting.
    const ScopedStateLock lock;
    appState.setProperty (key, value, nullptr);
}

//==============================================================================
void QRWindowComponent::resized()
{
    closeButton.setBounds (359, 18, closeButtonSize, closeButtonSize);

    const int helpWidth = getFittedButtonWidth (helpGeneralButton, closeButtonSize, measureButtonText (helpGeneralButton));
    helpGeneralButton.setBounds (closeButton.getX() - helpWidth - 10, 18, helpWidth, closeButtonSize);

    auto area = getLocalBounds();
    area.removeFromTop (20);
    {
        juce::FlexBox header;
        header.flexDirection = juce::FlexBox::Direction::column;
        header.items.add (juce::FlexItem (headlineLabel)
                              .withWidth ((float) headlineWidth)
                              .withHeight ((float) headlineHeight)
                              .withMargin ({ 0, 0, 0, 14 }));
        header.performLayout (area.removeFromTop (50));
        // Grown evenly up and down, the text stays where it was and its accents above the capitals and its
        // descenders stay inside the label.
        const auto fontHeight = (int) std::ceil (headlineLabel.getLookAndFeel().getLabelFont (headlineLabel).getHeight());
        // A font 20 high needs 28, which is 5 more than the 23 laid out; the integer half adds 2
        // above and 2 below, giving 27. A font of 16 or less adds nothing.
        headlineLabel.setBounds (headlineLabel.getBounds().expanded (0, juce::jmax (0, fontHeight + headlineTextRoom - headlineHeight) / 2));
    }

    const float watchWidth = fittedWidth (helpSubmitButton, 1.4f * (float) measureButtonText (helpSubmitButton));
    const float nextWidth = fittedWidth (nextButton, 1.3f * (float) measureButtonText (nextButton));
    const float webWidth = fittedWidth (webAppButton, 1.5f * (float) measureButtonText (webAppButton));
    // The text is measured at the width it is given below, so one pass gives its final height.
    infoTextEditor.setSize (placeholderSize, infoTextEditor.getHeight());
    infoTextEditor.rewrap();
    const auto textHeight = (float) infoTextEditor.getTextHeight();

    {
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        // Flex items may shrink by default, so the minimum height keeps a long text from being
        // squeezed when the column is short of room. The Watch button's place in this column is
        // temporary: the row below sets it anew.
        column.items.add (juce::FlexItem (infoTextEditor)
                              .withWidth ((float) placeholderSize)
                              .withHeight (textHeight)
                              .withMinHeight (textHeight)
                              .withAlignSelf (juce::FlexItem::AlignSelf::flexStart)
                              .withMargin ({ 30, 0, 4, 10 }));
        column.items.add (juce::FlexItem (helpSubmitButton)
                              .withWidth (watchWidth)
                              .withMinHeight ((float) buttonHeight)
                              .withAlignSelf (juce::FlexItem::AlignSelf::flexStart)
                              .withMargin ({ 0, 0, 9, 10 }));
        column.performLayout (area.removeFromRight ((area.getWidth() / 3) * 2));
    }

    {
        // The buttons sit 30 below the text's top, or below the text when it runs longer, and the row is
        // as wide as the two buttons need.
        const auto info = infoTextEditor.getBounds();
        const auto rowTop = juce::jmax (info.getY() + buttonRowOffset, info.getBottom() + textToButtonsGap);
        // Two buttons of 112 and 104 need 226 with the gap, more than 187; a row of 187 would make
        // the flex box shrink them below their fitted widths.
        const auto rowWidth = juce::jmax (juce::jmin (buttonRowWidth, info.getWidth()),
                                          (int) std::ceil (watchWidth + (float) buttonGap + nextWidth));
        juce::FlexBox row;
        row.items.add (juce::FlexItem (helpSubmitButton)
                           .withWidth (watchWidth)
                           .withMinHeight ((float) buttonHeight)
                           .withAlignSelf (juce::FlexItem::AlignSelf::flexStart)
                           .withMargin ({ 0, (float) buttonGap, 0, 0 }));
        row.items.add (juce::FlexItem (nextButton)
                           .withWidth (nextWidth)
                           .withMinHeight ((float) buttonHeight)
                           .withAlignSelf (juce::FlexItem::AlignSelf::flexStart));
        row.performLayout (juce::Rectangle<int> (info.getX(), rowTop, rowWidth, info.getBottom() - rowTop + buttonRowOffset));
    }

    // The web-app button follows the next button, or starts a row of its own below when the panel is too
    // narrow for it there.
    const auto besideNext = nextButton.getBounds().withX (nextButton.getRight() + buttonGap).withWidth ((int) webWidth);
    if (besideNext.getRight() <= getWidth() - panelMargin)
        webAppButton.setBounds (besideNext);
    else
        webAppButton.setBounds (helpSubmitButton.getBounds().translated (0, buttonHeight + rowGap).withWidth ((int) webWidth));
    // Top and left move out by the inset while right and bottom stay at the origin plus 114: the
    // square runs from 12 to 134 across and from 62 to 184 down.
    qrImage.setBounds (imageOrigin - imageInset, 70 - imageInset, imageInset + imageSide, imageInset + imageSide);
    // The loading text sits below the placeholder's icon; a failure text, which takes the icon's place, in
    // the middle of the frame. Either wraps inside the frame's dashes, clear of them and of the icon.
    if (showsRequestFailure)
        statusEditor.setBounds (qrImage.getBounds().reduced (imageInset));
    else
        statusEditor.setBounds (qrImage.getBounds().withY (qrImage.getY() + qrImage.getHeight() / 2 - 30));
    const auto picture = qrImage.getBounds().toFloat().withHeight ((float) qrImage.getWidth());
    const auto frame = picture.reduced (picture.getWidth() * placeholderFrameInset + textClearance);
    // For the 122-wide picture the frame inset is 7.2 plus 3 of clearance. The failure text gets y
    // 72.2 to 173.8; the loading text starts below the icon, at 62 + 82.4 + 3 = 147.4, and ends at
    // the same line.
    const auto room = showsRequestFailure ? frame
                                          : frame.withTop (picture.getY() + picture.getHeight() * placeholderIconBottom + textClearance);
    keepTextInside (statusEditor, room);
    qrAnimation.setBounds (nextButton.getRight() + 4, nextButton.getY() + nextButton.getHeight() / 2 - 7,
                           animationSize, animationSize);
}

void QRWindowComponent::paint (juce::Graphics& g)
{
    const auto panel = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (fillColour);
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void QRWindowComponent::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void QRWindowComponent::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void QRWindowComponent::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}

//==============================================================================
void QRWindowComponent::closeClicked()
{
    // Closing takes two clicks. The first raises the exit warning; a click while that is up lowers
    // both flags under one lock, so another thread taking the lock never finds just one of them
    // changed, and then goes to the account view unless the view state is manageProfiles.
    if ((bool) readState (TEMP_QRExitWarningVisible))
    {
        {
            const ScopedStateLock lock;
            appState.setProperty (TEMP_QRExitWarningVisible, false, nullptr);
            appState.setProperty (TEMP_QRViewVisible, false, nullptr);
        }
        if ((int) readState (ViewState) != ViewId::manageProfiles)
            setViewState (appState, ViewId::account);
        return;
    }

    writeState (TEMP_QRExitWarningVisible, true);
    showNextWarning (false);
}

void QRWindowComponent::helpClicked() const
{
    if (openInBrowser)
        openInBrowser (readState (HelpQRLink).toString());
}

void QRWindowComponent::videoClicked() const
{
    if (openInBrowser)
        openInBrowser (readState (WatchButtonLink).toString());
}

void QRWindowComponent::nextClicked()
{
    // The poll has set newProfileFound by the time it returns, so a profile that turned up just
    // now starts the finishing and no warning follows.
    if (! pollInProgress)
        pollForNewProfile();

    if (! newProfileFound)
        showNextWarning (true);
}

void QRWindowComponent::webAppClicked() const
{
    const auto sessionId = readState (OnboardSessionID).toString();
    const auto language = getWebAppLanguageCode (readState (UILanguage));
    launchKavrelWebApp (sessionId.toRawUTF8(), language.toRawUTF8());
}

//==============================================================================
void QRWindowComponent::showNextWarning (bool show)
{
    const ScopedStateLock lock;
    if (show)
    {
        // The order matters. Clearing a raised exit warning calls valueTreePropertyChanged() at
        // once, and that runs showNextWarning (false) inside this call. The warning ends up shown
        // because TEMP_QRDialogMessageVisible and nextWarningVisible are set after it.
        appState.setProperty (TEMP_QRExitWarningVisible, false, nullptr);
        appState.setProperty (TEMP_QRDialogMessage, getLocalisedText (LocalisationKeys::next_warning), nullptr);
        noImageWarningVisible = false;
    }
    appState.setProperty (TEMP_QRDialogMessageVisible, show, nullptr);
    nextWarningVisible = show;
}

void QRWindowComponent::showNoImageWarning (bool show)
{
    const ScopedStateLock lock;
    if (show)
    {
        appState.setProperty (TEMP_QRExitWarningVisible, false, nullptr);
        appState.setProperty (TEMP_QRDialogMessage, getLocalisedText (LocalisationKeys::no_image_warning), nullptr);
    }
    noImageWarningVisible = show;
    appState.setProperty (TEMP_QRDialogMessageVisible, show, nullptr);
}

void QRWindowComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Raising the exit warning takes the next warning down, on every screen's window.
    if (key == TEMP_QRExitWarningVisible)
        showNextWarning (false);
}

//==============================================================================
void QRWindowComponent::visibilityChanged()
{
    if (isVisible())
    {
        closeButton.setEnabled (true);
        nextButton.setEnabled (false);
        webAppButton.setVisible (false);
        statusEditor.setVisible (true);
        // Hiding resets showsRequestFailure without a new layout, so this call is what moves the
        // status text back to its loading place after a failure.
        resized();

        // The check comes before the count is read, so that profiles requested earlier are part of
        // the baseline. The other way round, a stale count could make the first poll take an old
        // profile for a new one.
        applyUserHrtfInfo (appState, runStatusCheck (appState, true, true, true, true));
        shownRequestedCount = readState (UserHRTFsRequested);
        statusEditor.setText (getLocalisedText (LocalisationKeys::qr_loading_txt), false);
        startPolling();
        startQRCodeRequest();
        return;
    }

    showNextWarning (false);
    noImageWarningVisible = false;
    nextWarningVisible = false;
    showsRequestFailure = false;
    qrImage.setImage (placeholderImage, juce::RectanglePlacement::yTop);
    statusEditor.clear();
    qrAnimation.setVisible (false);
    writeState (TEMP_QRError, juce::String());
    stopTimer();
}

void QRWindowComponent::startPolling()
{
    schedule.start();
    pollInProgress = false;
    newProfileFound = false;
    startTimer (1000);
}

void QRWindowComponent::clearErrorsWhileCodeShows()
{
    // The status text is hidden once a code picture has arrived. Until then errors stay in the
    // state; afterwards each tick clears them.
    if (statusEditor.isVisible())
        return;

    const ScopedStateLock lock;
    if (appState[TEMP_QRError].toString().isNotEmpty() || appState[TEMP_NoInternetErrorMessage].toString().isNotEmpty())
    {
        appState.setProperty (TEMP_QRError, juce::String(), nullptr);
        appState.setProperty (TEMP_NoInternetErrorMessage, juce::String(), nullptr);
    }
}

void QRWindowComponent::timerCallback()
{
    clearErrorsWhileCodeShows();

    const bool mayWarn = ! newProfileFound && ! nextWarningVisible && ! (bool) readState (TEMP_QRExitWarningVisible);
    const auto step = schedule.tick (pollInProgress, mayWarn, noImageWarningVisible);

    if (step.stopTimer)
        stopTimer();
    // These steps keep their order. Both warnings use TEMP_QRDialogMessageVisible, so hiding the
    // no-image warning after raising the next one would take the new one down. The poll comes last
    // because it may find the profile, and beginFinishing() then has to lower the warning just
    // raised.
    if (step.hideNoImageWarning)
        showNoImageWarning (false);
    if (step.showNextWarning)
        showNextWarning (true);
    if (step.poll)
        pollForNewProfile();
}

void QRWindowComponent::pollForNewProfile()
{
    // tick() has already done this for its own polls; a poll from the next button needs it here.
    // After a single click between ticks 20 and 21, the second scheduled poll moves to tick 81,
    // where the gap first reaches 61.
    schedule.notePoll();
    pollInProgress = true;

    applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, true));

    const int requested = readState (UserHRTFsRequested);
    // The count must rise above the one recorded when the window was shown: from a baseline of 2,
    // another 2 finds nothing and a 3 does. The newProfileFound test keeps a later poll from
    // starting the finishing twice.
    const bool found = requested > 0 && requested > shownRequestedCount && ! newProfileFound;
    pollInProgress = false;

    if (found)
        beginFinishing();
}

void QRWindowComponent::beginFinishing()
{
    stopTimer();
    newProfileFound = true;

    qrAnimation.setVisible (true);
    nextButton.setEnabled (false);
    closeButton.setEnabled (false);
    showNextWarning (false);
    {
        const ScopedStateLock lock;
        appState.setProperty (TEMP_QRExitWarningVisible, false, nullptr);
        appState.setProperty (TEMP_QRError, juce::String(), nullptr);
    }

    // The worker holds a copy of the tree, which refers to the same data, and no pointer to the
    // window, so it can go on after the window is gone.
    startDetachedFlowWorker ([tree = appState]
    {
        const bool stored = ensureCurrentHrtfFile (tree) == ServiceResultCode::Ok;
        loadLocalSessionIntoState (tree);
        {
            const ScopedStateLock lock;
            auto state = tree;
            state.setProperty (TEMP_QRDialogMessageVisible, false, nullptr);
            state.setProperty (TEMP_QRExitWarningVisible, false, nullptr);
            state.setProperty (TEMP_QRViewVisible, false, nullptr);
        }
        // The confirmation says the profile is active: only once its HRTF file is stored. Otherwise the
        // screen stays, showing the error the fetch left.
        if (stored)
            setViewState (tree, ViewId::confirmation);
        postCommand (AppCommandId::SaveLocalUserData);
    });
}

//==============================================================================
void QRWindowComponent::startQRCodeRequest()
{
    writeState (TEMP_QRError, juce::String());

    // exchange() returns the former value, so of two callers only one gets past. If the window is
    // hidden and shown again while a request runs, no second one starts and the running one fills
    // the window.
    if (requestInProgress->exchange (true))
        return;

    startDetachedFlowWorker ([flag = requestInProgress, tree = appState,
                              safeThis = juce::Component::SafePointer<QRWindowComponent> (this)]
    {
        const QRRequestCalls calls { [tree] { return postQrCodeRequestFor (tree); },
                                     [] (const juce::String& url)
                                     { return downloadToMemory (url, imageDownloadAttempts, requestTimeoutMs); } };
        auto outcome = runQRCodeRequest (calls);

        {
            const ScopedStateLock lock;
            auto state = tree;
            state.setProperty (TEMP_QRError, outcome.errorText, nullptr);
            if (outcome.videoUrl.isNotEmpty())
                state.setProperty (WatchButtonLink, outcome.videoUrl, nullptr);
        }
        // The flag drops after the outcome is in the state; the other way round, a request started
        // in between could have its own results overwritten by these older ones.
        flag->store (false);

        // The window changes on the message thread; the worker never waits for it (shutdown waits for us).
        juce::MessageManager::callAsync ([safeThis, outcome = std::move (outcome)]
        {
            // SafePointer turns null when the window is deleted. Testing it here, on the message
            // thread where components are deleted, leaves no moment for the window to vanish
            // between test and use.
            if (safeThis != nullptr)
                safeThis->applyRequestOutcome (outcome);
        });
    });
}

void QRWindowComponent::applyRequestOutcome (const QRRequestOutcome& outcome)
{
    if (! outcome.succeeded())
    {
        statusEditor.setText (outcome.statusText, false);
        qrImage.setImage (withoutIcon (placeholderImage), juce::RectanglePlacement::yTop);
        // Set before resized(), which reads it to move the text into the middle of the frame. The
        // next button is not enabled on this path; the web-app button appears instead.
        showsRequestFailure = true;
        webAppButton.setVisible (true);
        resized();
        return;
    }

    qrImage.setImage (outcome.image, juce::RectanglePlacement::yTop);
    statusEditor.clear();
    // Hiding the status text also tells clearErrorsWhileCodeShows() that a code is on screen.
    statusEditor.setVisible (false);
    nextButton.setEnabled (true);
}
} // namespace tessary
