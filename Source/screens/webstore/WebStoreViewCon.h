#pragma once

#include "screens/webstore/WebStoreView.h"

namespace tessary
{
/** The in-app web page's controller. Each showing loads "TEMP_webViewUrl" into a new browser (only a web
    address: anything else loads nothing); each hiding releases the browser and clears the screen's error.
    Back shows the account screen, Next the confirmation screen. A page that fails to load asks whether the
    machine is online (blocking the message thread for that read): offline, the service client writes the
    no-connection text into "TEMP_NoInternetErrorMessage", which the dialog shows while the screen is
    visible; online, the page itself failed: the browser's empty page is put away and the dialog says that the
    page could not be found, with Back still above. A page that loads empties the dialog. Message thread,
    except valueTreePropertyChanged. */
class WebStoreViewCon : public WebStoreView, public juce::ValueTree::Listener
{
public:
    explicit WebStoreViewCon (const juce::ValueTree& appState);
    ~WebStoreViewCon() override;

    void visibilityChanged() override;

    /** Empties "TEMP_NoInternetErrorMessage" and hides the dialog. */
    void clearErrors() override;

    /** Shows or hides the dialog on changes of "TEMP_NoInternetErrorMessage". Any thread: from a worker the
        change is posted to the message thread, in the order of the writes. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

private:
    /** Made once, on the message thread while the screen is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<WebStoreViewCon> self { this };

    void showNoInternetText (const juce::String& text);
    void pageFailed();
};
} // namespace tessary
