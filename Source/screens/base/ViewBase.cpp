#include "screens/base/ViewBase.h"

#include "core/AppInfo.h"
#include "core/ExternalLinks.h"
#include "flows/ResourcesCheck.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "screens/base/InterfaceScale.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/lookandfeel/TitlebarButtonLNF.h"

namespace tessary
{
namespace
{
struct LanguageItem
{
    int id;
    const char* key;
};

constexpr LanguageItem languageItems[] = {
    { LanguageId::english, LocalisationKeys::language_selections_txt_en },
    { LanguageId::japanese, LocalisationKeys::language_selections_txt_jp },
    { LanguageId::spanish, LocalisationKeys::language_selections_txt_es },
    { LanguageId::german, LocalisationKeys::language_selections_txt_de },
    { LanguageId::french, LocalisationKeys::language_selections_txt_fr },
};

juce::String upperLocalised (const char* key)
{
    return toUpperCaseWithAccents (getLocalisedText (key));
}
} // namespace

ViewBase::ViewBase (juce::ValueTree tree) : appState (std::move (tree))
{
    scaleFactor = interfaceScaleOfMainDisplay();
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) scaleFactor);

    attachClickHandlers();

    minimizeWindowButton.setLookAndFeel (MinimizeWindowButtonLNF::getInstance());
    closeWindowButton.setLookAndFeel (CloseWindowButtonLNF::getInstance());

    appVersionLabel.setText (juce::String ("v ") + applicationVersion, juce::dontSendNotification);
    fillLanguageSelector();

    for (auto* child : std::initializer_list<juce::Component*> { &minimizeWindowButton, &closeWindowButton, &logoButton,
                                                                 &myAccountButton, &privacyPolicyButton, &termsButton,
                                                                 &languageLabel, &languageSelector, &helpFAQButton,
                                                                 &helpSupportButton, &appVersionLabel })
        addAndMakeVisible (child);

    for (auto* child : std::initializer_list<juce::Component*> { &qrSubmissionComponent, &webView })
        addChildComponent (child);

    webView.setUserDataFolder (dataFolderRelativePath);
    qrSubmissionComponent.setAppState (appState);
    appVersionLabel.setInterceptsMouseClicks (false, true);
}

ViewBase::~ViewBase()
{
    minimizeWindowButton.setLookAndFeel (nullptr);
    closeWindowButton.setLookAndFeel (nullptr);
}

void ViewBase::attachClickHandlers()
{
    closeWindowButton.onClick = [this]
    {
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

    // The steps are posted one after the other, so the account step runs once the animation has been asked
    // to show, and the animation hides after the step.
    myAccountButton.onClick = [this]
    {
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ViewBase> (this)]
        {
            if (safeThis != nullptr)
                safeThis->runAccountStep();
        });
    };

    languageSelector.onChange = [this]
    {
        const int id = languageSelector.getSelectedId();

        if (id == 0)
            return;

        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::UILanguage, id, nullptr);
    };
}

void ViewBase::fillLanguageSelector()
{
    // The names are made once, in the language of this moment; each is written in its own language anyway.
    languageSelector.clear (juce::dontSendNotification);

    for (const auto& item : languageItems)
        languageSelector.addItem (upperLocalised (item.key), item.id);
}

void ViewBase::openLinkOf (const juce::Identifier& key) const
{
    juce::String address;
    {
        const ScopedStateLock lock;
        address = appState[key].toString();
    }
    openExternalLink (address);
}

void ViewBase::runAccountStep()
{
    bool onAccountScreen = false;
    bool skipServerCalls = false;
    {
        const ScopedStateLock lock;
        onAccountScreen = (int) appState[AppStateKeys::ViewState] == ViewId::account;
        skipServerCalls = appState[AppStateKeys::TEMP_SkipServerCallsOnAppNavigation];

        if (! onAccountScreen && skipServerCalls)
            appState.setProperty (AppStateKeys::TEMP_SkipServerCallsOnAppNavigation, false, nullptr);
    }

    if (onAccountScreen)
        return;

    if (! skipServerCalls)
    {
        refreshFromStatusCheck (appState.createCopy(), juce::var (juce::String()));
        checkResourcesUpdate (appState);
    }

    setViewState (appState, ViewId::account);
}

void ViewBase::refreshTexts()
{
    myAccountButton.setButtonText (getLocalisedText (LocalisationKeys::my_account_txt));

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
    languageSelector.setText (languageSelector.getItemText (language - 1), juce::sendNotificationAsync);

    helpFAQButton.setButtonText (upperLocalised (LocalisationKeys::help_txt));
    helpSupportButton.setButtonText (upperLocalised (LocalisationKeys::email_support_btn_txt));
    privacyPolicyButton.setButtonText (upperLocalised (LocalisationKeys::footer_policy_txt));
    termsButton.setButtonText (upperLocalised (LocalisationKeys::footer_terms_txt));
}

void ViewBase::resized()
{
    auto strip = getLocalBounds().removeFromTop (titleStripHeight);
    closeWindowButton.setBounds (strip.removeFromRight (titleStripHeight));
    minimizeWindowButton.setBounds (strip.removeFromRight (titleStripHeight));

    qrSubmissionComponent.resized();
}

void ViewBase::forwardToWindow (void (juce::Component::*handler) (const juce::MouseEvent&), const juce::MouseEvent& event)
{
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        (top->*handler) (event);
}

void ViewBase::mouseDown (const juce::MouseEvent& event)
{
    forwardToWindow (&juce::Component::mouseDown, event);
}

void ViewBase::mouseDrag (const juce::MouseEvent& event)
{
    forwardToWindow (&juce::Component::mouseDrag, event);
}

void ViewBase::mouseUp (const juce::MouseEvent& event)
{
    forwardToWindow (&juce::Component::mouseUp, event);
}

void ViewBase::setUpReadOnlyEditor (juce::TextEditor& editor)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setPopupMenuEnabled (false);
    editor.setCaretVisible (false);
    editor.setInterceptsMouseClicks (false, true);
}
} // namespace tessary
