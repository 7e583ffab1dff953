#include "screens/browser/engine/StorageWatch.h"

#include "screens/browser/engine/StorageBudget.h"

#include <webkit2/webkit2.h>

#include <utility>

namespace tessary
{
namespace
{
/** Everything a page stores but its cookies. */
constexpr auto storedByPages = static_cast<WebKitWebsiteDataTypes> (WEBKIT_WEBSITE_DATA_ALL & ~WEBKIT_WEBSITE_DATA_COOKIES);

/** What a profile gains of its own beside the mark while pages are shown (cookies, WebKit's records of sites):
    more than this after a page was stopped is what its writes left behind. */
constexpr std::uint64_t leftoverBytes = 4 * StorageBudget::mebibyte;

/** How many times a stopped page's storage is removed at most, a measure apart, before the page is reported
    stopped whatever is left. */
constexpr int removalsOfAStoppedPage = 5;
} // namespace

StorageWatch::StorageWatch (WebKitWebView* viewToWatch, std::string folder, std::function<void()> pageStoppedToCall)
    : view (viewToWatch),
      profileFolder (std::move (folder)),
      pageStopped (std::move (pageStoppedToCall)),
      mark (StorageBudget::sizeOf (profileFolder))
{
    if (mark > StorageBudget::profileBytes)
        removeStorage();

    timer = g_timeout_add_seconds (measureSeconds, [] (gpointer watch) -> gboolean
                                   {
                                       static_cast<StorageWatch*> (watch)->measure();
                                       return G_SOURCE_CONTINUE;
                                   }, this);
}

StorageWatch::~StorageWatch()
{
    g_source_remove (timer);

    if (removal != nullptr)
    {
        g_cancellable_cancel (removal);
        g_object_unref (removal);
    }
}

void StorageWatch::measure()
{
    if (removal != nullptr)
        return;

    const auto size = StorageBudget::sizeOf (profileFolder);

    if (removalsLeft > 0)
    {
        // What the stopped page's last writes left behind, once WebKit has finished them, goes too.
        if (size > mark + leftoverBytes && --removalsLeft > 0)
        {
            removeStorage();
            return;
        }

        removalsLeft = 0;
        pageStopped();
    }
    else if (size > mark + StorageBudget::profileBytes)
    {
        removalsLeft = removalsOfAStoppedPage;
        webkit_web_view_terminate_web_process (view);
        removeStorage();
    }
}

void StorageWatch::removeStorage()
{
    removal = g_cancellable_new();
    webkit_website_data_manager_clear (webkit_web_view_get_website_data_manager (view), storedByPages, 0, removal,
                                       &storageRemoved, this);
}

void StorageWatch::storageRemoved (GObject* manager, GAsyncResult* result, void* watch)
{
    GError* error = nullptr;
    webkit_website_data_manager_clear_finish (WEBKIT_WEBSITE_DATA_MANAGER (manager), result, &error);

    // Cancelled: the watch has gone with its view.
    if (error != nullptr && g_error_matches (error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    {
        g_error_free (error);
        return;
    }

    if (error != nullptr)
        g_error_free (error);

    auto& self = *static_cast<StorageWatch*> (watch);
    g_clear_object (&self.removal);

    // Emptied before any page ran: what is left is not a page's.
    if (self.removalsLeft == 0)
        self.mark = StorageBudget::sizeOf (self.profileFolder);
}
} // namespace tessary
