#include "renderer/buffers/ScopedFlushToZero.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
using spatial::ScopedFlushToZero;

// Kept out of the optimiser's reach so that the arithmetic happens at run time, under the scope or not.
float Multiply (float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x * y;
}

float Add (float a, float b)
{
    volatile float x = a;
    volatile float y = b;
    return x + y;
}

TEST (ScopedFlushToZero, FlushesWhileItLivesAndRestoresAfterwards)
{
    const float smallestNormal = FLT_MIN;
    const float denormal = FLT_MIN / 4.0f;
    ASSERT_FALSE (ScopedFlushToZero::IsActive());
    ASSERT_GT (Multiply (smallestNormal, 0.25f), 0.0f);
    {
        const ScopedFlushToZero noDenormals;
        EXPECT_TRUE (ScopedFlushToZero::IsActive());
        // A result below the normal range becomes 0, and so does a denormal operand.
        EXPECT_EQ (Multiply (smallestNormal, 0.25f), 0.0f);
        EXPECT_EQ (Add (denormal, 0.0f), 0.0f);
        EXPECT_EQ (Multiply (smallestNormal, 2.0f), 2.0f * FLT_MIN);
    }
    EXPECT_FALSE (ScopedFlushToZero::IsActive());
    EXPECT_EQ (Multiply (smallestNormal, 0.25f), denormal);
}

TEST (ScopedFlushToZero, NestedScopesPutBackWhatEachFound)
{
    {
        const ScopedFlushToZero outer;
        {
            const ScopedFlushToZero inner;
            EXPECT_TRUE (ScopedFlushToZero::IsActive());
        }
        // The inner scope found flushing on and leaves it on.
        EXPECT_TRUE (ScopedFlushToZero::IsActive());
    }
    EXPECT_FALSE (ScopedFlushToZero::IsActive());
}
} // namespace
