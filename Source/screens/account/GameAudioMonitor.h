#pragma once

namespace tessary
{
/** What the account screen needs of the game-audio monitor, which the application owns and hands to the
    screen: the monitor watches exactly while the screen shows, and reports through `appState`.

    Message thread. */
class GameAudioMonitor
{
public:
    virtual ~GameAudioMonitor() = default;

    /** Starts a watching period afresh (the screen has just been shown). */
    virtual void startWatching() = 0;

    /** Stops watching (the screen has been hidden, or goes while it shows). */
    virtual void stopWatching() = 0;

    /** A monitor that watches nothing, for a screen made without the application. */
    static GameAudioMonitor& none()
    {
        struct NoMonitor final : GameAudioMonitor
        {
            void startWatching() override {}
            void stopWatching() override {}
        };
        static NoMonitor monitor;
        return monitor;
    }
};
} // namespace tessary
