#include "renderer/api/RenderPassFence.h"

#include <chrono>
#include <thread>

namespace spatial
{
void RenderPassFence::WaitForRunningPass() const
{
    const auto seen = passCounter.load();
    if (seen % 2 == 0)
        return;
    // A pass lasts one block at most (milliseconds); polling keeps the audio thread free of any wake-up call.
    while (passCounter.load() == seen)
        std::this_thread::sleep_for (std::chrono::microseconds (100));
}
} // namespace spatial
