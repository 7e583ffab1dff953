/*
 * Fills in the built-in setup: orders 1 to 3, each paired with its own asset path, with 3 as the
 * maximum.
 */
#include "renderer/settings/GlobalConfig.h"

namespace spatial
{
GlobalConfig::GlobalConfig()
    : name ("Global Config"),
      maxAmbisonicOrder (3),
      shHrirAssets { { 1, "WAV/DefaultHead/SH/sh_hrir_order_1.wav" },
                     { 2, "WAV/DefaultHead/SH/sh_hrir_order_2.wav" },
                     { 3, "WAV/DefaultHead/SH/sh_hrir_order_3.wav" } }
{
}
} // namespace spatial
