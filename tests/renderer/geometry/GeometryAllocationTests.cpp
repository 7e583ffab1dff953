/*
 * Counts heap operations during direction and room tests and expects none, then shows that the
 * counter does notice Eigen allocating. The second test matters to the first: a count of zero
 * means something only if a dynamic matrix would have been caught.
 */
#include "AllocationCounter.h"

#include "renderer/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (GeometryAllocation, DirectionsAndRoomTestsNeverTouchTheHeap)
{
    const spatial::Orientation listener (0.9238795f, 0.0f, 0.3826834f, 0.0f);
    const spatial::Position room (0, 1, 0), size (6, 3, 8);
    float sum = 0;
    const auto count = tessary::test::CountHeapOperations ([&] {
        for (int i = 0; i < 100; ++i)
        {
            // x runs from 0 to 9.9 while the room ends at 3, so both answers of the room test
            // occur.
            const spatial::Position source (static_cast<float> (i) * 0.1f, 1.0f, -2.0f);
            const auto relative = spatial::GetRelativeDirection (spatial::Position (0, 1, 0), listener, source);
            const auto direction = spatial::SphericalDirection::FromPosition (relative);
            sum += direction.azimuth + (spatial::IsInsideShoeBox (source, room, size) ? 1.0f : 0.0f);
        }
    });
    EXPECT_EQ (count, 0u);
    EXPECT_TRUE (std::isfinite (sum));
}

// The volatile store makes the sum an observable result, so the optimiser cannot drop the matrix
// work as unused.
volatile float matrixSum = 0;

void MakeDynamicMatrix()
{
    const Eigen::MatrixXf matrix = Eigen::MatrixXf::Ones (8, 8);
    matrixSum = matrix.sum();
}

TEST (GeometryAllocation, CounterCatchesEigenHeapUse)
{
#if ! defined(NDEBUG)
    // With assertions on, Eigen's no-malloc switch stops the allocation on the spot.
    EXPECT_DEATH ({ tessary::test::ScopedAllocationCounter counter; MakeDynamicMatrix(); }, "");
#elif ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    // Without assertions the counted malloc sees it.
    EXPECT_GT (tessary::test::CountHeapOperations ([] { MakeDynamicMatrix(); }), 0u);
#else
    GTEST_SKIP() << "Eigen's heap use is only visible with assertions or without sanitizers";
#endif
}
} // namespace
