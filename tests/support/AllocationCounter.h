#pragma once

#include <cstddef>

#if defined(EIGEN_RUNTIME_NO_MALLOC)
#include <Eigen/Core>
#endif

namespace tessary::test
{
/** Heap operations (allocations plus releases) made so far by the calling thread. Every form of global
    operator new and delete is counted; in builds without a sanitizer malloc, calloc, realloc, free and the
    aligned forms are counted too (sanitizers own those entry points, so there only operator new and delete
    are seen). */
std::size_t GetThreadHeapOperations() noexcept;

/** Counts the calling thread's heap operations from construction on, and for its lifetime forbids Eigen's
    own allocations (Eigen's runtime no-malloc switch, checked in builds with assertions).

    @code
    tessary::test::ScopedAllocationCounter counter;
    mixer.AddInput (input, gains);
    EXPECT_EQ (counter.GetCount(), 0u);
    @endcode */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept : start (GetThreadHeapOperations())
    {
#if defined(EIGEN_RUNTIME_NO_MALLOC)
        eigenWasAllowed = Eigen::internal::is_malloc_allowed();
        Eigen::internal::set_is_malloc_allowed (false);
#endif
    }

    ~ScopedAllocationCounter()
    {
#if defined(EIGEN_RUNTIME_NO_MALLOC)
        Eigen::internal::set_is_malloc_allowed (eigenWasAllowed);
#endif
    }

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Heap operations of this thread since construction. */
    std::size_t GetCount() const noexcept { return GetThreadHeapOperations() - start; }

private:
    std::size_t start;
#if defined(EIGEN_RUNTIME_NO_MALLOC)
    bool eigenWasAllowed = true;
#endif
};

/** Runs `work` and returns the heap operations it made on the calling thread. */
template <typename Work>
std::size_t CountHeapOperations (Work&& work)
{
    ScopedAllocationCounter counter;
    work();
    return counter.GetCount();
}
} // namespace tessary::test
