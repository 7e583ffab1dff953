#include "renderer/buffers/NullLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// The sink is shared by every block on every thread: writing from several threads at once is no data race
// (the thread sanitizer build runs this test).
TEST (NullLogSink, ManyThreadsWriteAtOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t] {
            for (int i = 0; i < 2000; ++i)
                spatial::GetNullLogSink() << "Unsupported sampling rates for loading HRIRs: " << t << ", " << i
                                          << 0.5f << std::string ("x");
        });
    for (auto& thread : threads)
        thread.join();
    SUCCEED();
}
} // namespace
