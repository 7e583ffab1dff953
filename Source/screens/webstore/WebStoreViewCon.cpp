/*
 * Connects the screen's visibility, the browser's callbacks and an error text in the shared state.
 * Showing the screen starts the browser with the stored address, and hiding it stops the browser
 * and clears the error. Connection errors travel through the state property, whose listener
 * updates the dialog, while a page that fails online hands its text to the dialog directly.
 */
#include "screens/webstore/WebStoreViewCon.h"

#include "localisation/Localisation.h"
#include "service/ServiceReplies.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/links/ExternalLink.h"

namespace tessary
{
WebStoreViewCon::WebStoreViewCon (const juce::ValueTree& tree) : WebStoreView (tree)
{
    {
        const ScopedStateLock lock;
        appState.addListener (this);
    }

    backButton.onClick = [this] { setViewState (appState, ViewId::account); };
    nextButton.onClick = [this] { setViewState (appState, ViewId::confirmation); };

    webView.onNavigationFailed = [this] (const juce::String&) { pageFailed(); };
    webView.onOpenOutside = pageLinkOpening();
    webView.onPageLoaded = [this] (const juce::String&)
    {
        // A changed value calls the listener from inside setProperty, which takes the lock again
        // on this thread, so the lock has to be re-entrant.
        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::TEMP_NoInternetErrorMessage, juce::String(), nullptr);
    };
}

WebStoreViewCon::~WebStoreViewCon()
{
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void WebStoreViewCon::visibilityChanged()
{
    if (isVisible())
    {
        juce::String address;
        {
            // The address is copied out, so the lock is not held while the browser starts.
            const ScopedStateLock lock;
            address = appState[AppStateKeys::TEMP_webViewUrl].toString();
        }

        // Shown first, so that its browser runs and takes the address at once.
        webView.setVisible (true);

        if (isWebAddress (address))
            webView.goToURL (address);

        return;
    }

    webView.setVisible (false);
    clearErrors();
}

void WebStoreViewCon::clearErrors()
{
    {
        const ScopedStateLock lock;
        appState.setProperty (AppStateKeys::TEMP_NoInternetErrorMessage, juce::String(), nullptr);
    }
    // Hidden directly, because the text of a page that failed online is not in the property:
    // clearing an already empty property notifies nobody.
    noInternetDialog.setVisible (false);
}

void WebStoreViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key != AppStateKeys::TEMP_NoInternetErrorMessage)
        return;

    juce::String text;
    {
        const ScopedStateLock lock;
        text = appState[AppStateKeys::TEMP_NoInternetErrorMessage].toString();
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        showNoInternetText (text);
        return;
    }

    // A worker may hold the state lock here: it must not wait for the message thread.
    juce::MessageManager::callAsync ([safeThis = self, text]
    {
        // The screen may have been destroyed between the posting and the delivery.
        if (safeThis != nullptr)
            safeThis->showNoInternetText (text);
    });
}

void WebStoreViewCon::pageFailed()
{
    if (! checkInternetConnection (appState))
        return;

    webView.setVisible (false);
    showNoInternetText (getLocalisedText (LocalisationKeys::web_404));
}

void WebStoreViewCon::showNoInternetText (const juce::String& text)
{
    // Visibility is tested on delivery, so a text posted before the screen was hidden does not
    // bring the dialog up afterwards.
    if (text.isNotEmpty() && isVisible())
    {
        // The argument false leaves the keyboard focus where it is.
        noInternetDialog.toFront (false);
        noInternetDialog.setMessageText (text);
        noInternetDialog.setVisible (true);
    }
    else
    {
        noInternetDialog.setVisible (false);
    }
}
} // namespace tessary
