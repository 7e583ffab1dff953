#pragma once

#include "screens/browser/EngineProcess.h"
#include "screens/browser/OnScreenWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessary
{
/** A page engine started before the click that opens the in-app page, so that the click only has to navigate it.

    While `action` (a control that opens the page) is on the screen, as OnScreenWatch tells it (it and its parents
    visible, its window on the desktop and not minimised), one engine waits: started as every engine is
    (EngineProcess, with the page's profile, user agent and memory limit), its renderer up in its sandbox on a
    blank page that loads nothing and is reported to nobody, its window embedded nowhere, so not on the screen.
    The page's browser takes it when it starts (take) and it serves that one page, as every engine does.

    The waiting engine is released as every engine is (it ends with its process group) once the action leaves the
    screen (its window hidden or minimised, its screen changed, the action hidden) or this object goes. A leaving
    undone within the same turn of the message loop keeps it: the window's own new layout, and the screen change
    of the click, whose page takes the engine first. An engine that ends or fails while it waits is replaced only
    when the action shows again; nothing is started while the action is off the screen.

    @code
    prepared = webView.prepareFor (panel.ctaButton);   // WebView2Component fills in its settings
    @endcode

    Message thread. */
class PreparedEngine
{
public:
    /** What an engine is started with; only an engine started with the same settings is handed over. */
    struct Settings
    {
        juce::String profileFolder;
        juce::String userAgent;
        unsigned int memoryLimitMB = 0;

        bool operator== (const Settings& other) const;
    };

    /** A waiting engine as it is handed over: its process, and its window's id once it has said it (else empty). */
    struct Handover
    {
        std::unique_ptr<EngineProcess> engine;
        std::string windowId;
    };

    PreparedEngine (juce::Component& action, Settings settings);
    ~PreparedEngine();

    PreparedEngine (const PreparedEngine&) = delete;
    PreparedEngine& operator= (const PreparedEngine&) = delete;

    /** A waiting engine started with `settings`, taken out of its PreparedEngine; nothing when none waits. Its
        messages and its end go nowhere until the taker gives them handlers (EngineProcess::setHandlers). */
    static std::optional<Handover> take (const Settings& settings);

private:
    const Settings settings;
    std::unique_ptr<EngineProcess> engine;
    std::string windowId;
    OnScreenWatch onScreen;
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static inline std::vector<PreparedEngine*> instances;

    void actionMoved (bool shown);
    void start();
    void hear (const EngineMessage& message);
};
} // namespace tessary
