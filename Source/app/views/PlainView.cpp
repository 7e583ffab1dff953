#include "app/views/PlainView.h"

#include "app/shell/AudioChecker.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/skin/SkinFontFactory.h"

namespace tessary
{
PlainView::PlainView (const juce::ValueTree& tree, int id, juce::String key)
    : ViewBase (tree), viewId (id), headingKey (std::move (key))
{
    logoButton.setLookAndFeel (&ZORVALogoButtonLNF::getInstance());
    myAccountButton.setLookAndFeel (&ZORVALinkButtonLNF::getInstance (appState));
    if (viewId == ViewId::account)
    {
        AudioChecker::getInstance()->setAppState (appState);
        const ScopedStateLock lock;
        appState.addListener (this);
    }

    refreshTexts();
}

PlainView::~PlainView()
{
    logoButton.setLookAndFeel (nullptr);
    myAccountButton.setLookAndFeel (nullptr);

    if (viewId == ViewId::account)
    {
        // The monitor is a process-wide static that ends after the framework: it must not keep the tree, and
        // what the tree holds, alive until then.
        AudioChecker::getInstance()->stopTimer();
        AudioChecker::getInstance()->setAppState ({});
        const ScopedStateLock lock;
        appState.removeListener (this);
    }
}

void PlainView::refreshTexts()
{
    ViewBase::refreshTexts();
    heading = getLocalisedText (headingKey);
    repaint();
}

void PlainView::paint (juce::Graphics& g)
{
    const auto& images = getSkinImages();
    const int language = getUiLanguage (appState);

    if (auto* background = images.settingsBackground.get())
        background->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    else
        g.fillAll (juce::Colours::black);

    g.setColour (juce::Colours::white);
    g.setFont (makeSkinBlackFont (headingHeight, headingKerning, language));
    g.drawFittedText (heading, getLocalBounds().reduced (40).withTrimmedTop (logoButtonBounds().getBottom()),
                      juce::Justification::centred, 2);

    if (audioWarning.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffdc9f00));
        g.setFont (makeSkinRegularFont (warningHeight, 0.0f, language));
        g.drawFittedText (audioWarning, getLocalBounds().removeFromBottom (80).reduced (20, 10),
                          juce::Justification::centred, 3);
    }
}

void PlainView::resized()
{
    ViewBase::resized();
    logoButton.setBounds (logoButtonBounds());
    myAccountButton.setBounds (myAccountButtonBounds());
}

void PlainView::visibilityChanged()
{
    if (viewId != ViewId::account)
        return;

    // The monitor runs only while the account screen can be seen, each visible period afresh.
    auto* checker = AudioChecker::getInstance();

    if (isVisible())
    {
        checker->reset();
        checker->startTimer (AudioChecker::tickIntervalMs);
    }
    else
    {
        checker->stopTimer();
    }
}

void PlainView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key != AppStateKeys::TEMP_AudioErrorMessage)
        return;

    // The warning is written with the state lock held, possibly by another thread: look at it later.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PlainView> (this)]
    {
        if (safeThis != nullptr)
            safeThis->updateAudioWarning();
    });
}

void PlainView::updateAudioWarning()
{
    {
        const ScopedStateLock lock;
        // The bracket part names a link that the real account screen places itself.
        audioWarning = appState[AppStateKeys::TEMP_AudioErrorMessage].toString().upToFirstOccurrenceOf ("[", false, false);
    }
    repaint();
}
} // namespace tessary
