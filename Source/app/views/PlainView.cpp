#include "app/views/PlainView.h"

#include "app/TitlebarButtonLNF.h"
#include "app/shell/AudioChecker.h"
#include "localisation/Localisation.h"
#include "state/AppState.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
// The framework's default typeface has no Japanese letters; this one has them and the Latin ones.
constexpr const char* textTypeface = "M PLUS 2";
} // namespace

PlainView::PlainView (juce::ValueTree tree, int id, juce::String key)
    : appState (std::move (tree)), viewId (id), headingKey (std::move (key))
{
    minimiseButton.setLookAndFeel (MinimizeWindowButtonLNF::getInstance());
    closeButton.setLookAndFeel (CloseWindowButtonLNF::getInstance());
    minimiseButton.onClick = [this]
    {
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->minimiseButtonPressed();
    };
    closeButton.onClick = [this]
    {
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    };
    addAndMakeVisible (minimiseButton);
    addAndMakeVisible (closeButton);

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
    if (viewId == ViewId::account)
    {
        AudioChecker::getInstance()->stopTimer();
        const ScopedStateLock lock;
        appState.removeListener (this);
    }

    minimiseButton.setLookAndFeel (nullptr);
    closeButton.setLookAndFeel (nullptr);
}

void PlainView::refreshTexts()
{
    heading = getLocalisedText (headingKey);
    repaint();
}

void PlainView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff14181f));
    g.setColour (juce::Colour (0xff1e6fd9));
    g.fillRect (getLocalBounds().removeFromTop (headerHeight));

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (textTypeface, 28.0f, juce::Font::bold));
    g.drawFittedText (heading, getLocalBounds().reduced (40).withTrimmedTop (headerHeight), juce::Justification::centred, 2);

    if (audioWarning.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffe0a030));
        g.setFont (juce::Font (textTypeface, 16.0f, juce::Font::plain));
        g.drawFittedText (audioWarning, getLocalBounds().removeFromBottom (80).reduced (20, 10),
                          juce::Justification::centred, 3);
    }
}

void PlainView::resized()
{
    auto header = getLocalBounds().removeFromTop (headerHeight);
    closeButton.setBounds (header.removeFromRight (headerHeight));
    minimiseButton.setBounds (header.removeFromRight (headerHeight));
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
