#pragma once

#include <cstdint>
#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace tessary
{
/** Keeps what pages store in the engine's profile within StorageBudget::profileBytes, measured every few
    seconds. A page that stores more while the engine runs is stopped: its renderer is ended, everything that
    pages stored is removed but their cookies (so the user stays signed in), again at the next measures while
    what the page's last writes left behind is still there, and then `pageStopped` is called. A profile that
    holds more than the budget when the engine starts is emptied the same way, so runs cannot pile up; what
    stands there beyond WebKit's own (a file put there by something else) only raises the mark from which the
    engine's growth is measured.

    The main thread of the engine's process; lives as long as the view. */
class StorageWatch
{
public:
    /** How often the profile is measured: a page stores some tens of megabytes a second at most. */
    static constexpr unsigned int measureSeconds = 2;

    StorageWatch (WebKitWebView* view, std::string profileFolder, std::function<void()> pageStopped);
    ~StorageWatch();

    StorageWatch (const StorageWatch&) = delete;
    StorageWatch& operator= (const StorageWatch&) = delete;

private:
    WebKitWebView* view;
    const std::string profileFolder;
    const std::function<void()> pageStopped;
    std::uint64_t mark = 0;
    int removalsLeft = 0; // while a stopped page's storage is being removed
    unsigned int timer = 0;
    GCancellable* removal = nullptr;

    void measure();
    void removeStorage();
    static void storageRemoved (GObject* manager, GAsyncResult* result, void* watch);
};
} // namespace tessary
