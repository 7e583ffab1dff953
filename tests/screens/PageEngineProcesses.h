#pragma once

#include "ProcessFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessary::test
{
/** The page engines that are children of `parent` (by default this process), finished ones that are not collected
    yet included. The system keeps the first 15 characters of a program's name. */
inline std::vector<int> engineProcesses (int parent = 0)
{
    if (parent == 0)
        parent = std::stoi (std::filesystem::read_symlink ("/proc/self").string());
    std::vector<int> engines;
    for (const auto& [pid, stat] : allProcesses())
        if (stat.parent == parent && stat.name == std::string ("tessary-browser-engine").substr (0, 15))
            engines.push_back (pid);
    return engines;
}

/** The page's renderers among `processes`: WebKit's web processes (their name cut to 15 characters). */
inline std::vector<int> renderersAmong (const std::vector<int>& processes)
{
    std::vector<int> renderers;
    for (const auto pid : processes)
        if (const auto stat = statOf ("/proc/" + std::to_string (pid)); stat && stat->name == "WebKitWebProces")
            renderers.push_back (pid);
    return renderers;
}
} // namespace tessary::test
