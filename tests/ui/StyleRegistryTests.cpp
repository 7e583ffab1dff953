/*
 * Tests the registry that owns the shared look-and-feel objects: a class gets one object, made on
 * its first request, and a shutdown destroys the objects newest first and lets go of the skin
 * images. LoggingStyle writes its construction and destruction into lifeLog, so a test can compare
 * the exact order. After a shutdown the next getInstance() starts with an empty registry.
 */
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/skin/SkinImages.h"

#include "StyleTestSupport.h"

#include <atomic>
#include <thread>

using namespace tessary;
using namespace tessary::test;

namespace
{
// Shared by the tests in this file, so a test that compares it must clear it first.
std::vector<std::string> lifeLog;

/** A style that notes its construction and destruction. */
template <int number>
class LoggingStyle : public juce::LookAndFeel_V4
{
public:
    explicit LoggingStyle (int& constructions)
    {
        // The counter belongs to the caller, so it carries on counting across a shutdown.
        ++constructions;
        lifeLog.push_back ("made " + std::to_string (number));
    }

    ~LoggingStyle() override { lifeLog.push_back ("ended " + std::to_string (number)); }
};

using Registry = UiTest;
} // namespace

TEST_F (Registry, OneObjectPerClassConstructedByTheFirstRequest)
{
    int constructions = 0;
    auto& first = StyleRegistry::getInstance().getStyle<LoggingStyle<1>> (constructions);
    auto& again = StyleRegistry::getInstance().getStyle<LoggingStyle<1>> (constructions);
    auto& other = StyleRegistry::getInstance().getStyle<LoggingStyle<2>> (constructions);

    EXPECT_EQ (&first, &again);
    // The two instantiations are unrelated types, so their addresses are compared through the
    // common base.
    EXPECT_NE (static_cast<juce::LookAndFeel*> (&first), static_cast<juce::LookAndFeel*> (&other));
    EXPECT_EQ (constructions, 2);
    EXPECT_EQ (StyleRegistry::getInstance().getNumStyles(), 2);
}

TEST_F (Registry, ShutdownEndsTheStylesInReverseOrderAndALaterRequestStartsAfresh)
{
    lifeLog.clear();
    int constructions = 0;
    StyleRegistry::getInstance().getStyle<LoggingStyle<1>> (constructions);
    StyleRegistry::getInstance().getStyle<LoggingStyle<2>> (constructions);
    StyleRegistry::getInstance().getStyle<LoggingStyle<3>> (constructions);

    StyleRegistry::shutdown();
    EXPECT_FALSE (StyleRegistry::exists());
    EXPECT_EQ (lifeLog, (std::vector<std::string> { "made 1", "made 2", "made 3", "ended 3", "ended 2", "ended 1" }));

    StyleRegistry::shutdown(); // nothing left: no effect
    EXPECT_EQ (StyleRegistry::getInstance().getNumStyles(), 0);
    StyleRegistry::getInstance().getStyle<LoggingStyle<1>> (constructions);
    // Three constructions before the shutdown and one after it make 4.
    EXPECT_EQ (constructions, 4) << "a new object after the shutdown";
}

TEST_F (Registry, ShutdownReleasesTheSkinImages)
{
    loadSkinImages();
    ASSERT_NE (getSkinImages().logo.get(), nullptr);
    StyleRegistry::shutdown();
    EXPECT_EQ (getSkinImages().logo.get(), nullptr) << "a new registry starts without images";
}

TEST_F (Registry, ConcurrentFirstRequestsConstructOnce)
{
    const auto appState = makeAppState();
    constexpr int threadCount = 8;
    std::atomic<int> ready { 0 };
    std::vector<ZORVATertiaryButtonLNF*> seen (threadCount);
    std::vector<std::thread> threads;

    // seen already has its full size, so the threads write separate elements without a lock; i is
    // copied because the loop changes it.
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back ([&, i]
        {
            ++ready;
            // Holds the threads until all eight are running, so that their first requests overlap
            // as closely as possible.
            while (ready < threadCount)
                std::this_thread::yield();
            seen[(size_t) i] = &ZORVATertiaryButtonLNF::getInstance (appState);
        });

    for (auto& thread : threads)
        thread.join();

    for (auto* style : seen)
        EXPECT_EQ (style, seen.front());
    EXPECT_EQ (StyleRegistry::getInstance().getNumStyles(), 1);
}
