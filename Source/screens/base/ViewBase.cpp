/*
 * Holds what the screens have in common: the title strip, footer links, language selector, dialogs
 * and overlays, with their click handlers and texts. Handlers either write to the shared appState
 * under ScopedStateLock, open an address, or hand the work to updateFlow, whose steps come back on
 * the message thread and switch a dialog between its idle and its downloading look. Construction
 * wires and adds the children; most texts come from refreshTexts() and the positions from
 * resized(), so a screen needs both before it is complete. The haze overlay is shared by the
 * release notes and the forced update.
 */
#include "screens/base/ViewBase.h"

#include "core/AppInfo.h"
#include "flows/ResourcesCheck.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "screens/base/InterfaceScale.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/lookandfeel/TitlebarButtonLNF.h"
#include "ui/widgets/TopLevelMouseForwarding.h"

namespace tessary
{
namespace
{
// One entry of the language selector: `id` is both the menu item's id and the value stored as
// UILanguage, `key` names the text to show.
struct LanguageItem
{
    int id;
    const char* key;
};

// The menu lists the languages in this order. An id must not be 0, because a ComboBox uses 0 for
// "nothing selected" and onChange ignores it.
constexpr LanguageItem languageItems[] = {
    { LanguageId::english, LocalisationKeys::language_selections_txt_en },
    { LanguageId::japanese, LocalisationKeys::language_selections_txt_jp },
    { LanguageId::spanish, LocalisationKeys::language_selections_txt_es },
    { LanguageId::german, LocalisationKeys::language_selections_txt_de },
    { LanguageId::french, LocalisationKeys::language_selections_txt_fr },
};

// Gives a copy in the language current at the call, so a control filled from it keeps the old
// language until its text is set again.
juce::String upperLocalised (const char* key)
{
    return toUpperCaseWithAccents (getLocalisedText (key));
}
} // namespace

// `tree` has been moved from by the time updateFlow is built, so updateFlow is given the member
// instead; this relies on appState being declared before updateFlow. Both then refer to the same
// underlying tree.
ViewBase::ViewBase (juce::ValueTree tree)
    : appState (std::move (tree)), updateFlow (appState, SoftwareUpdateFlow::Services::real())
{
    scaleFactor = interfaceScaleOfMainDisplay();
    // The factor belongs to the whole desktop, not to this view, so it scales the application's
    // other windows too. A display of 144 dpi at system scale 1 gives 1.5; one of 192 dpi at scale
    // 2 gives 1.0.
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) scaleFactor);

    attachClickHandlers();
    attachUpdateHandlers();

    minimizeWindowButton.setLookAndFeel (MinimizeWindowButtonLNF::getInstance());
    closeWindowButton.setLookAndFeel (CloseWindowButtonLNF::getInstance());

    appVersionLabel.setText (juce::String ("v ") + applicationVersion, juce::dontSendNotification);
    fillLanguageSelector();

    // These are visible from the start. The second group goes in through addChildComponent, which
    // leaves visibility alone, so an overlay stays hidden until a handler shows it.
    for (auto* child : std::initializer_list<juce::Component*> { &minimizeWindowButton, &closeWindowButton, &logoButton,
                                                                 &myAccountButton, &privacyPolicyButton, &termsButton,
                                                                 &languageLabel, &languageSelector, &helpFAQButton,
                                                                 &helpSupportButton, &appVersionLabel })
        addAndMakeVisible (child);

    // Later children lie above earlier ones.
    for (auto* child : std::initializer_list<juce::Component*> {
             &hazeOverlay, &qrSubmissionComponent, &qrMessageDialog, &exitWarningDialog, &softwareUpdateDialog,
             &forcedUpdateDialog, &updateNoticeDialog, &releaseNotesDialog, &forcedUpdateAnimation, &softwareUpdateAnimation,
             &accountAnimation, &webView, &linkFailureDialog })
        addChildComponent (child);

    webView.setUserDataFolder (dataFolderRelativePath);
    webView.keepClearOf (linkFailureDialog);
    qrSubmissionComponent.setAppState (appState);
    qrSubmissionComponent.openInBrowser = linkOpening();
    // Clicks on the version text fall through to whatever lies behind it; where that is the view
    // itself, they are forwarded to the top-level window.
    appVersionLabel.setInterceptsMouseClicks (false, true);
}

ViewBase::~ViewBase()
{
    // The buttons refer to these look-and-feel objects without owning them, and JUCE asserts when
    // one is deleted while a component still uses it, so both are detached here.
    minimizeWindowButton.setLookAndFeel (nullptr);
    closeWindowButton.setLookAndFeel (nullptr);
}

void ViewBase::attachClickHandlers()
{
    closeWindowButton.onClick = [this]
    {
        // The cast gives null when the view does not sit in a DocumentWindow, and the click then
        // does nothing.
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
            window->closeButtonPressed();
    };
    minimizeWindowButton.onClick = [this]
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
            window->minimiseButtonPressed();
    };
    logoButton.onClick = [this] { openLinkOf (AppStateKeys::TessaryLink); };
    termsButton.onClick = [this] { openLinkOf (AppStateKeys::TermsLink); };
    privacyPolicyButton.onClick = [this] { openLinkOf (AppStateKeys::PolicyLink); };

    // Three posted steps, run in order: the animation shows, the account step (which may block for the
    // service) runs, the animation hides.
    myAccountButton.onClick = [this]
    {
        // The posted steps can run after this view has been destroyed, since the account step
        // itself may change the screen. The SafePointer is null by then and the step is skipped,
        // where a bare `this` would dangle.
        const juce::Component::SafePointer<ViewBase> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
            {
                safeThis->accountAnimation.toFront (false);
                safeThis->accountAnimation.setVisible (true);
            }
        });
        // Posted separately because one callback doing all three steps would give the message loop
        // no chance to paint, and the animation would come and go unseen.
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->runAccountStep();
        });
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->accountAnimation.setVisible (false);
        });
    };

    exitWarningDialog.primaryButton.onClick = [this]
    {
        {
            const ScopedStateLock lock;
            appState.setProperty (AppStateKeys::TEMP_QRViewVisible, false, nullptr);
            appState.setProperty (AppStateKeys::TEMP_QRExitWarningVisible, false, nullptr);
        }
        // The view changes after both flags are down, so whatever reacts to the new view state
        // finds the QR view and its warning already switched off.
        setViewState (appState, ViewId::account);
    };
    exitWarningDialog.secondaryButton.onClick = [this]
    {
        // Staying lowers just the warning; TEMP_QRViewVisible is left as it is, so the QR view
        // remains.
        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::TEMP_QRExitWarningVisible, false, nullptr);
    };

    languageSelector.onChange = [this]
    {
        const int id = languageSelector.getSelectedId();

        // Nothing is selected, so the stored language is kept rather than overwritten with an id
        // that no item has.
        if (id == 0)
            return;

        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::UILanguage, id, nullptr);
    };
}

void ViewBase::attachUpdateHandlers()
{
    softwareUpdateDialog.linkButton.onClick = [this] { startBannerUpdate(); };
    softwareUpdateDialog.releaseNotesButton.onClick = [this] { showReleaseNotes(); };
    releaseNotesDialog.closeButton.onClick = [this] { hideReleaseNotes(); };
    releaseNotesDialog.secondaryButton.onClick = [this] { hideReleaseNotes(); };

    // As if the user pressed both, in this order: the notes close first, then the banner's update starts.
    releaseNotesDialog.primaryButton.onClick = [this]
    {
        // triggerClick() posts the click instead of running it, so both handlers run after this
        // one has returned, in the order posted.
        releaseNotesDialog.closeButton.triggerClick();
        softwareUpdateDialog.linkButton.triggerClick();
    };

    forcedUpdateDialog.linkButton.onClick = [this] { startForcedUpdate(); };
}

void ViewBase::showReleaseNotes()
{
    // The haze is raised before the dialog so that the dialog ends up above it; the other way
    // round the haze would cover the notes.
    hazeOverlay.toFront (false);
    hazeOverlay.setVisible (true);
    releaseNotesDialog.toFront (false);
    releaseNotesDialog.setVisible (true);
}

void ViewBase::hideReleaseNotes()
{
    releaseNotesDialog.setVisible (false);
    hazeOverlay.setVisible (false);
}

void ViewBase::startBannerUpdate()
{
    // Checked before clearErrors() so that a click during a run leaves the displayed errors alone.
    // Runs start on the message thread, so none can begin between this check and start() below,
    // whose result therefore needs no check.
    if (SoftwareUpdateFlow::isRunning())
        return;

    clearErrors();

    // The steps capture this reference by reference, which binds them to the member and not to the
    // local name, so they stay valid after the function returns. When the view goes, updateFlow's
    // destructor disables steps still waiting.
    auto& dialog = softwareUpdateDialog;
    SoftwareUpdateFlow::Steps steps;

    steps.enterDownloading = [this, &dialog]
    {
        softwareUpdateAnimation.toFront (false);
        softwareUpdateAnimation.setVisible (true);

        for (auto* idlePart : std::initializer_list<juce::Component*> { &dialog.linkButton, &dialog.titleTextEditor,
                                                                        &dialog.releaseNotesButton, &dialog.versionLabel })
            idlePart->setVisible (false);

        dialog.progressValue = 0.0;

        for (auto* progressPart : std::initializer_list<juce::Component*> { &dialog.progressBar, &dialog.progressMessageEditor,
                                                                            &dialog.progressStatusEditor })
            progressPart->setVisible (true);
    };

    // At 42 percent the value becomes 0.42, as the bar's range is 0 to 1, and the status reads
    // "42%".
    steps.showPercent = [&dialog] (int percent)
    {
        dialog.progressValue = percent / 100.0;
        dialog.progressStatusEditor.setText (SoftwareUpdateFlow::percentText (percent), true);
    };

    steps.openInBrowser = linkOpening();

    // Runs at the end of a run whether or not the installer started, and undoes enterDownloading.
    // The installerStarted step is left empty because the flow posts it for forced runs only.
    steps.returnToIdle = [this, &dialog]
    {
        softwareUpdateAnimation.setVisible (false);
        dialog.progressValue = 0.0;
        dialog.progressBar.setVisible (false);
        dialog.progressStatusEditor.clear();
        dialog.progressMessageEditor.setVisible (false);
        dialog.progressStatusEditor.setVisible (false);

        for (auto* idlePart : std::initializer_list<juce::Component*> { &dialog.linkButton, &dialog.titleTextEditor,
                                                                        &dialog.versionLabel, &dialog.releaseNotesButton })
            idlePart->setVisible (true);
    };

    updateFlow.start (SoftwareUpdateFlow::Kind::banner, std::move (steps));
}

void ViewBase::startForcedUpdate()
{
    // The banner and this dialog share one flow, so a banner download in progress also blocks the
    // forced one.
    if (SoftwareUpdateFlow::isRunning())
        return;

    clearErrors();

    auto& dialog = forcedUpdateDialog;
    SoftwareUpdateFlow::Steps steps;

    steps.enterDownloading = [this, &dialog]
    {
        forcedUpdateAnimation.toFront (false);
        forcedUpdateAnimation.setVisible (true);
        dialog.linkButton.setVisible (false);
        dialog.setMessageText (getLocalisedText (LocalisationKeys::forced_update_bar_txt));
        // Needed because the forced dialog's returnToIdle does not reset the value; without it the
        // bar would open at the previous run's last position.
        dialog.progressValue = 0.0;

        for (auto* progressPart : std::initializer_list<juce::Component*> { &dialog.progressBar, &dialog.progressMessageEditor,
                                                                            &dialog.progressStatusEditor })
            progressPart->setVisible (true);
    };

    steps.showPercent = [&dialog] (int percent)
    {
        dialog.progressValue = percent / 100.0;
        dialog.progressStatusEditor.setText (SoftwareUpdateFlow::percentText (percent), true);
    };

    // The installer takes over from here and closes the application when it updates it; until then the
    // window is the user's again, and says so.
    steps.installerStarted = [this, &dialog]
    {
        // returnToIdle still follows and restores the idle look of the now hidden dialog, so it is
        // ready should it be shown again.
        dialog.setVisible (false);
        hazeOverlay.setVisible (false);
        updateNoticeDialog.setMessageText (getLocalisedText (LocalisationKeys::update_installer_started_txt));
        updateNoticeDialog.toFront (false);
        updateNoticeDialog.setVisible (true);
    };

    steps.openInBrowser = linkOpening();

    // The progress value and the status keep their last values until the next download.
    steps.returnToIdle = [this, &dialog]
    {
        forcedUpdateAnimation.setVisible (false);

        for (auto* progressPart : std::initializer_list<juce::Component*> { &dialog.progressBar, &dialog.progressMessageEditor,
                                                                            &dialog.progressStatusEditor })
            progressPart->setVisible (false);

        dialog.linkButton.setVisible (true);
        setForcedUpdateIdleTexts();
    };

    updateFlow.start (SoftwareUpdateFlow::Kind::forced, std::move (steps));
}

// Picks between the out-of-sync wording and the ordinary forced-update wording. Besides
// refreshTexts(), the end of a forced run calls it, because enterDownloading has replaced the
// message.
void ViewBase::setForcedUpdateIdleTexts()
{
    if (isLibraryVersionOutOfSync())
    {
        forcedUpdateDialog.setMessageText (getLocalisedText (LocalisationKeys::update_out_of_sync_txt));
        forcedUpdateDialog.setLinkButtonText (upperLocalised (LocalisationKeys::update_out_of_sync_btn_txt));
    }
    else
    {
        forcedUpdateDialog.setMessageText (getLocalisedText (LocalisationKeys::forced_update_body_txt));
        forcedUpdateDialog.setLinkButtonText (upperLocalised (LocalisationKeys::forced_update_btn_txt));
    }
}

void ViewBase::fillLanguageSelector()
{
    // The names are made once, in the language of this moment; each is written in its own language anyway.
    languageSelector.clear (juce::dontSendNotification);

    for (const auto& item : languageItems)
        languageSelector.addItem (upperLocalised (item.key), item.id);
}

void ViewBase::openLinkOf (const juce::Identifier& key)
{
    juce::String address;
    {
        // The lock covers just the copy of the address, so it is not held while the link is being
        // opened.
        const ScopedStateLock lock;
        address = appState[key].toString();
    }
    openLink (address);
}

void ViewBase::openLink (const juce::String& address)
{
    // What it said of an earlier link says nothing of this one.
    linkFailureDialog.setVisible (false);
    // Opening comes after the hiding, so a failure reported for this address is not hidden again
    // by its own attempt.
    linkOpener.open (address);
}

// The returned function holds a bare `this`, so it must not be called once the view is destroyed.
OpenInBrowser ViewBase::pageLinkOpening()
{
    // A refused address leaves what the dialog says of the last one; its failure is reported later, if at all.
    return [this] (const juce::String& address)
    {
        if (linkOpener.openForPage (address))
            linkFailureDialog.setVisible (false);
    };
}

void ViewBase::showLinkFailure (const juce::String& address)
{
    // The address goes in first because the placing that follows measures the height the dialog
    // needs for its content.
    linkFailureDialog.showFor (address);
    placeLinkFailureDialog();
}

// Takes position and width from messageDialogBounds() but the height from the dialog. setBounds()
// comes first so that the needed height is asked for at the final width; setSize() then keeps the
// top left corner.
void ViewBase::placeLinkFailureDialog()
{
    const auto bounds = messageDialogBounds();
    linkFailureDialog.setBounds (bounds);
    linkFailureDialog.setSize (bounds.getWidth(), linkFailureDialog.getNeededHeight());
}

// Moves to the account screen, refreshing from the service first unless told to skip that once.
// Does nothing when the account screen is already showing.
void ViewBase::runAccountStep()
{
    bool onAccountScreen = false;
    bool skipServerCalls = false;
    {
        const ScopedStateLock lock;
        onAccountScreen = (int) appState[AppStateKeys::ViewState] == ViewId::account;
        skipServerCalls = appState[AppStateKeys::TEMP_SkipServerCallsOnAppNavigation];

        // The skip request is used up by one navigation: with the flag set, this click changes the
        // screen without service calls, and the next one from another screen makes them again.
        // Reading and clearing share one lock, so a request set in between cannot be lost. On the
        // account screen the flag stays for later.
        if (! onAccountScreen && skipServerCalls)
            appState.setProperty (AppStateKeys::TEMP_SkipServerCallsOnAppNavigation, false, nullptr);
    }

    if (onAccountScreen)
        return;

    if (! skipServerCalls)
    {
        // These calls may block, so they run after the lock is released, and before setViewState()
        // so that the account screen opens on refreshed state.
        refreshFromStatusCheck (appState, juce::var (juce::String()));
        checkResourcesUpdate (appState);
    }

    setViewState (appState, ViewId::account);
}

// Sets the texts again in the current language; it can be called repeatedly.
void ViewBase::refreshTexts()
{
    myAccountButton.setButtonText (getLocalisedText (LocalisationKeys::my_account_txt));

    softwareUpdateDialog.setTitleText (getLocalisedText (LocalisationKeys::update_headline_txt));
    softwareUpdateDialog.setLinkButtonText (getLocalisedText (LocalisationKeys::update_btn_txt));
    softwareUpdateDialog.releaseNotesButton.setButtonText (getLocalisedText (LocalisationKeys::view_release_notes_txt) + " >>");
    softwareUpdateDialog.progressMessageEditor.setText (upperLocalised (LocalisationKeys::update_bar_txt), false);

    setForcedUpdateIdleTexts();
    forcedUpdateDialog.setTitleText (upperLocalised (LocalisationKeys::forced_update_header_txt));
    forcedUpdateDialog.progressMessageEditor.setText (getLocalisedText (LocalisationKeys::forced_update_bar_progress_txt), false);

    releaseNotesDialog.primaryButton.setButtonText (upperLocalised (LocalisationKeys::install_update_btn_txt));
    releaseNotesDialog.secondaryButton.setButtonText (upperLocalised (LocalisationKeys::cancel_btn_txt));

    qrMessageDialog.setMessageText (getLocalisedText (LocalisationKeys::next_warning));
    exitWarningDialog.setMessageText (getLocalisedText (LocalisationKeys::exit_warning));
    exitWarningDialog.primaryButton.setButtonText (upperLocalised (LocalisationKeys::exit_warning_btn_yes));
    exitWarningDialog.secondaryButton.setButtonText (upperLocalised (LocalisationKeys::exit_warning_btn_no));

    qrSubmissionComponent.headlineLabel.setText (upperLocalised (LocalisationKeys::scan_txt), juce::dontSendNotification);
    qrSubmissionComponent.helpGeneralButton.setButtonText (upperLocalised (LocalisationKeys::help_qr_txt));
    qrSubmissionComponent.helpSubmitButton.setButtonText (upperLocalised (LocalisationKeys::watch_btn_txt));
    qrSubmissionComponent.nextButton.setButtonText (upperLocalised (LocalisationKeys::next_btn_txt));
    qrSubmissionComponent.webAppButton.setButtonText (upperLocalised (LocalisationKeys::goto_webapp_txt));
    qrSubmissionComponent.infoTextEditor.setText (getLocalisedText (LocalisationKeys::info_generic_txt), true);
    qrSubmissionComponent.statusEditor.setText (getLocalisedText (LocalisationKeys::qr_loading_txt), true);

    languageLabel.setText (languageLabelText, juce::dontSendNotification);

    int language = 0;
    {
        const ScopedStateLock lock;
        language = appState[AppStateKeys::UILanguage];
    }
    // The item ids are the language ids.
    languageSelector.setSelectedId (language, juce::sendNotificationAsync);

    helpFAQButton.setButtonText (upperLocalised (LocalisationKeys::help_txt));
    helpSupportButton.setButtonText (upperLocalised (LocalisationKeys::email_support_btn_txt));
    privacyPolicyButton.setButtonText (upperLocalised (LocalisationKeys::footer_policy_txt));
    termsButton.setButtonText (upperLocalised (LocalisationKeys::footer_terms_txt));

    // Style and texts come before the placing, since the dialog's needed height can depend on
    // both.
    linkFailureDialog.style (appState);
    linkFailureDialog.refreshTexts();
    placeLinkFailureDialog();
}

void ViewBase::resized()
{
    // Each removeFromRight() cuts a square off the strip: for width w and strip height h, close
    // spans w - h to w and minimise w - 2h to w - h.
    auto strip = getLocalBounds().removeFromTop (titleStripHeight);
    closeWindowButton.setBounds (strip.removeFromRight (titleStripHeight));
    minimizeWindowButton.setBounds (strip.removeFromRight (titleStripHeight));

    // The screens set these bounds; the dialogs lay out their children again.
    qrSubmissionComponent.resized();
    qrMessageDialog.resized();
    exitWarningDialog.resized();
    softwareUpdateDialog.resized();
    placeLinkFailureDialog();
}

// Presses on the view's bare background go to the top-level window. Down, drag and up are all
// forwarded, because a drag can be followed only from its initial press.
void ViewBase::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void ViewBase::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void ViewBase::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}

// Makes an editor a plain block of wrapped text without caret or menu.
void ViewBase::setUpReadOnlyEditor (WrappedTextEditor& editor)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setPopupMenuEnabled (false);
    editor.setCaretVisible (false);
    // The editor itself lets clicks through to what lies behind it, so its text cannot be selected
    // with the mouse, while its child components still receive theirs.
    editor.setInterceptsMouseClicks (false, true);
}
} // namespace tessary
