// The small pure helpers of the synchronisation, against values worked out by hand.
#include "library/sync/ProfileSync.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tessary::library
{
namespace
{
// The reason is a decimal number built from digits: status times 10^7, return code times 10^5,
// then 10^4 for force, 10^3 for update, 100 for an empty id, 10 for missing and 1 for invalid.
// Missing and invalid alone therefore give 11.
TEST (PullReason, DigitsAndWrapAround)
{
    const struct
    {
        std::int32_t status, returnCode;
        bool force, update, idEmpty, missing, invalid;
        std::int32_t expected;
    } cases[] = {
        { 0, 0, false, false, false, true, true, 11 },
        { 200, 1, true, true, false, false, false, 2000111000 },
        // 403 * 10^7 + 2 * 10^5 + 10^4 + 10^3 = 4030211000, which is -264756296 modulo 2^32.
        { 403, 2, true, true, false, false, false, -264756296 },
        { 0, 0, false, false, true, true, true, 111 },
        { -1, 0, false, false, false, false, false, -10000000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makePullReason (c.status, c.returnCode, c.force, c.update, c.idEmpty, c.missing, c.invalid), c.expected)
            << c.status << "/" << c.returnCode;
}

// An id shorter than eight characters overlaps itself: "abcdef" gives "abcd" and "cdef", and "abc"
// is copied whole twice.
TEST (RequestRef, FirstFourAndLastFour)
{
    const struct
    {
        const char* execId;
        const char* expected;
    } cases[] = {
        { "0123456789abcdef", "0123cdef" },
        { "abcdefgh", "abcdefgh" },
        { "abcdef", "abcdcdef" },
        { "abc", "abcabc" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        char field[33];
        // Filled with non-zero bytes, so the string comparison depends on the helper writing its
        // own terminator, also for the empty id.
        std::memset (field, 'x', sizeof (field));
        copyRequestRef (c.execId, field, sizeof (field));
        EXPECT_STREQ (field, c.expected) << c.execId;
    }
}

// Text without leading digits gives 0, and -1 becomes the largest size_t.
TEST (StoredEqId, LeadingSignAndDigitsWidenedWithSign)
{
    EXPECT_EQ (parseStoredEqId ("12"), 12u);
    EXPECT_EQ (parseStoredEqId ("7abc"), 7u);
    EXPECT_EQ (parseStoredEqId ("abc"), 0u);
    EXPECT_EQ (parseStoredEqId ("-1"), static_cast<size_t> (-1));
}
} // namespace
} // namespace tessary::library
