// The renderer's built-in configuration: which ambisonic orders it builds and their HRIR assets.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace spatial
{
/** Which ambisonic orders the renderer builds and the embedded SH-HRIR asset each order's binaural decoder starts
    from. A plain copyable value: the default form (empty name, order 1, no assets) is never used; the
    constructor fills the built-in configuration. */
struct GlobalConfig
{
    std::string name;
    int maxAmbisonicOrder = 1;
    /** (order, asset name) in the order the graph manager builds the chains. */
    std::vector<std::pair<int, std::string>> shHrirAssets;

    GlobalConfig();
};
} // namespace spatial
