// What someone who can write the data folder may put at the name of one of the library's files, and a way to call
// a reader of that name that ends even where the reader waits on a named pipe.
#pragma once

#include "PlantedFiles.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::test
{
/** A thing planted at `place`, made from `goodFile` (a file the library itself wrote, elsewhere in the folder)
    where it needs one; `plant` says whether it could (devices need root). Only the file over the bound is a plain
    file that starts as the good one does. */
struct PlantedThing
{
    const char* name;
    std::function<bool (const std::filesystem::path& place, const std::filesystem::path& goodFile)> plant;
    bool plainFile = false;
};

/** The things a reader bounded to `maxBytes` must refuse as it refuses an unreadable file. */
inline std::vector<PlantedThing> thingsPlantedInPlaceOf (std::uintmax_t maxBytes)
{
    return {
        { "named pipe", [] (const auto& place, const auto&) { return ::mkfifo (place.c_str(), 0600) == 0; } },
        { "link to a good file", [] (const auto& place, const auto& goodFile)
          {
              std::filesystem::create_symlink (goodFile, place);
              return true;
          } },
        { "folder", [] (const auto& place, const auto&) { return std::filesystem::create_directory (place); } },
        { "socket", [] (const auto& place, const auto&) { return makeSocketFile (place); } },
        { "device", [] (const auto& place, const auto&) { return makeDeviceFile (place); } },
        // Sparse beyond the good content: it costs no disk.
        { "good file one byte over the bound", [maxBytes] (const auto& place, const auto& goodFile)
          {
              std::filesystem::copy_file (goodFile, place);
              std::filesystem::resize_file (place, maxBytes + 1);
              return true;
          }, true },
    };
}

/** Runs `call` on a thread of its own and gives its result; `ended` says whether it returned within a generous
    deadline by itself. Where it still waits after that, the other end of a named pipe at `place` is opened until
    it returns, so that a reader that waits fails its test instead of holding it. */
template <typename Call>
auto callWithDeadline (const std::filesystem::path& place, Call call, bool& ended)
{
    auto running = std::async (std::launch::async, std::move (call));
    ended = running.wait_for (std::chrono::seconds (20)) == std::future_status::ready;

    while (running.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        ::close (::open (place.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));

    return running.get();
}
} // namespace tessary::test
