/*
 * Checks that interfaceScaleFor gives the dpi over 96 times the scale, rounded to quarters and
 * never below 0.25, and 1 when either input is 0.
 */
#include "screens/base/InterfaceScale.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST (InterfaceScale, DotsPerInchOverScaledReferenceSnappedToQuarters)
{
    struct Case
    {
        const char* name;
        double dpi, scale, expected;
    };

    // For example 100.04 / 96 is 1.042 and snaps to 1.0, while 5 / 96 is 0.052 and is raised from
    // 0 to 0.25.
    const Case cases[] = {
        { "144 dpi at scale 1.5", 144.0, 1.5, 1.0 },
        { "144 dpi at scale 1", 144.0, 1.0, 1.5 },
        { "96 dpi", 96.0, 1.0, 1.0 },
        { "X server meaning 96, reporting 95.94", 95.94, 1.0, 1.0 },
        { "X server default 100.04", 100.04, 1.0, 1.0 },
        { "120 dpi", 120.0, 1.0, 1.25 },
        { "192 dpi at scale 2", 192.0, 2.0, 1.0 },
        { "192 dpi at scale 1", 192.0, 1.0, 2.0 },
        { "no dpi", 0.0, 1.0, 1.0 },
        { "no scale", 96.0, 0.0, 1.0 },
        { "tiny dpi never gives zero", 5.0, 1.0, 0.25 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (interfaceScaleFor (c.dpi, c.scale), c.expected) << c.name;
}
