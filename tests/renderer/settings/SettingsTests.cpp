// The renderer's records, its built-in configuration and its constants.
#include "AllocationCounter.h"
#include "../graph/WarningCapture.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/settings/GlobalConfig.h"
#include "renderer/settings/RendererConstants.h"
#include "renderer/settings/RendererSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace spatial
{
namespace
{
using test::WarningCapture;

// The values are stored constants and not computed ones, so exact comparison is right even for
// floats. Used for fresh records and for records that were reset.
void ExpectDefaults (const SourceParameters& p)
{
    EXPECT_EQ (p.position, Position (0, 0, 0));
    EXPECT_EQ (p.rotation.coeffs(), Orientation().coeffs());
    EXPECT_EQ (p.spreadDegrees, 0.0f);
    EXPECT_EQ (p.gain, 1.0f);
    for (float a : p.attenuations)
        EXPECT_EQ (a, 0.0f);
    EXPECT_EQ (p.distanceAttenuation, 1.0f);
    EXPECT_EQ (p.distanceRolloffModel, 0);
    EXPECT_EQ (p.minDistance, 0.0f);
    EXPECT_EQ (p.maxDistance, 500.0f);
    EXPECT_EQ (p.directivityAlpha, 0.0f);
    EXPECT_EQ (p.directivitySharpness, 1.0f);
    EXPECT_EQ (p.listenerDirectivityAlpha, 0.0f);
    EXPECT_EQ (p.listenerDirectivitySharpness, 1.0f);
    EXPECT_EQ (p.occlusionIntensity, 0.0f);
    EXPECT_EQ (p.nearFieldGain, 0.0f);
    EXPECT_EQ (p.roomEffectsGain, 1.0f);
    EXPECT_TRUE (p.binaural);
}

TEST (RendererSettings, StartsWithTheFactoryFormatAndNeutralState)
{
    const RendererSettings settings (2, 256, 44100);
    EXPECT_EQ (settings.GetNumChannels(), 2u);
    EXPECT_EQ (settings.GetFramesPerBuffer(), 256u);
    EXPECT_EQ (settings.GetSampleRate(), 44100);
    EXPECT_EQ (settings.GetHeadRotation().coeffs(), Orientation().coeffs());
    EXPECT_EQ (settings.GetHeadPosition(), Position());
    EXPECT_EQ (settings.GetMasterGain(), 1.0f);
    EXPECT_FALSE (settings.GetLoudspeakerMode());
    EXPECT_EQ (settings.GetSourceParametersMap().GetSize(), 0u);
}

TEST (RendererSettings, RoomRecordsSendNothingUntilTheHostSetsThem)
{
    const ReflectionProperties reflections;
    const ReverbProperties reverb;
    // The sizes are pinned at compile time: a new field or any padding in either record stops the
    // build. The byte comparison at the end of this test relies on that.
    static_assert (sizeof (ReflectionProperties) == 18 * sizeof (float));
    static_assert (sizeof (ReverbProperties) == 10 * sizeof (float));
    EXPECT_EQ (reflections.gain, 0.0f);
    EXPECT_EQ (reverb.gain, 0.0f);
    // The rotation is not all zeros by default: its fourth entry is 1, while both gains are 0.
    EXPECT_EQ (reflections.roomRotation[3], 1.0f);
    for (float t : reverb.rt60)
        EXPECT_EQ (t, 0.0f);

    RendererSettings settings (2, 64, 48000);
    ReverbProperties changed;
    changed.rt60[4] = 1.5f;
    changed.gain = 0.5f;
    settings.SetReverbProperties (changed);
    // Comparing bytes covers the untouched fields along with the two changed ones. It works
    // because the record is exactly ten floats long, with no padding whose content could differ.
    EXPECT_EQ (std::memcmp (&settings.GetReverbProperties(), &changed, sizeof changed), 0);
}

TEST (SourceParametersMap, AddGivesTheDefaultsAndResetsAnExistingRecord)
{
    SourceParametersMap map;
    auto& record = map.Add (3);
    ExpectDefaults (record);
    // Two fields are moved off their defaults so that the second Add has something to reset. It
    // must restore the existing record, not add another, hence the size of 1.
    record.gain = 0.25f;
    record.binaural = false;
    map.Add (3);
    ExpectDefaults (*map.Find (3));
    EXPECT_EQ (map.GetSize(), 1u);
}

TEST (SourceParametersMap, UnknownIdsWarnAndChangeNothing)
{
    SourceParametersMap map;
    map.Add (1);
    // Created after the Add, so the text holds only what the lookups write. It is cleared between
    // lookups because each check compares the whole text.
    WarningCapture warnings;
    EXPECT_EQ (map.Find (42), nullptr);
    EXPECT_EQ (warnings.GetText(), "Source 42 not found");
    warnings.Clear();
    const RendererSettings settings (2, 64, 48000);
    // Ids are signed, and a negative one is looked up and reported like any other.
    EXPECT_EQ (settings.GetSourceParameters (-7), nullptr);
    EXPECT_EQ (warnings.GetText(), "Source -7 not found");
    map.Remove (42);
    EXPECT_EQ (map.GetSize(), 1u);
    map.Remove (1);
    EXPECT_EQ (map.GetSize(), 0u);
}

TEST (SourceParametersMap, ForEachVisitsEveryRecord)
{
    SourceParametersMap map;
    for (int id : { 4, 9, 16 })
        map.Add (id);
    float sum = 0;
    // The callback gets a pointer and may change the record in place. Three records at 2.0 add up
    // to 6 whatever the order of the visit, so none is missed or visited twice.
    map.ForEach ([&sum] (SourceParameters* p) {
        p->gain = 2.0f;
        sum += p->gain;
    });
    EXPECT_EQ (sum, 6.0f);
    EXPECT_EQ (map.Find (9)->gain, 2.0f);
}

// Entries are node handles: each owns a complete record that can move into the map and out again
// without being copied. All of them are made before the counted section, so the allocations happen
// there and not while linking.
TEST (SourceParametersMap, RecordsMadeElsewhereAreLinkedAndUnlinkedWithoutAllocating)
{
    SourceParametersMap map;
    std::vector<SourceParametersMap::Entry> made;
    for (int id = 0; id < 64; ++id)
        made.push_back (SourceParametersMap::MakeEntry (id));
    auto duplicate = SourceParametersMap::MakeEntry (5);
    // Sized beforehand with empty handles, so that storing an extracted entry only moves it.
    std::vector<SourceParametersMap::Entry> extracted (64);

    // Lives outside the counted section: if the refused entry were dropped inside, releasing it
    // would count as a heap operation.
    SourceParametersMap::Entry handedBack;
    EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                   // An empty handle in return means the id was new and the map has taken the
                   // record.
                   for (auto& entry : made)
                       EXPECT_TRUE (map.Insert (std::move (entry)).empty());
                   // Moved off the default of 1 so that the reset by the duplicate Insert can be
                   // seen in the extracted record afterwards.
                   map.Find (5)->gain = 0.5f;
                   handedBack = map.Insert (std::move (duplicate));
                   for (int id = 0; id < 64; ++id)
                       extracted[static_cast<std::size_t> (id)] = map.Extract (id);
               }),
               0u);
    EXPECT_FALSE (handedBack.empty()) << "the second record for an id comes back";
    EXPECT_EQ (extracted[5].mapped().gain, 1.0f) << "the existing record was reset to the defaults";
    EXPECT_EQ (map.GetSize(), 0u);
}

TEST (SourceParameters, AnUnknownRolloffModelUsesTheStoredDistanceAttenuation)
{
    SourceParameters p;
    p.position = Position (0, 0, -100);
    p.distanceAttenuation = 0.3f;
    struct Case
    {
        std::int32_t model;
        float expectedDirect;
    };
    const float logarithmic = LogarithmicDistanceAttenuation (Position(), p.position, 0, 500);
    // The source is 100 away from the listener, which gives 400 / 499, or about 0.80. The near
    // limit enters as 1 although minDistance is 0 by default.
    const float linear = (500.0f - 100.0f) / (500.0f - 1.0f);
    for (const Case c : { Case { 0, logarithmic }, Case { 1, linear }, Case { 2, 0.3f }, Case { 7, 0.3f }, Case { -1, 0.3f } })
    {
        // The same record goes through all the cases, so the update must leave the stored 0.3
        // alone: the last three cases still expect it after two models have computed their own
        // values. The other gains are passed as 1, which leaves the distance term as the direct
        // attenuation.
        p.distanceRolloffModel = c.model;
        UpdateSourceGains (1.0f, 1.0f, 1.0f, Position(), &p);
        EXPECT_NEAR (p.GetAttenuation (AttenuationKind::Direct), c.expectedDirect, 1e-6) << c.model;
    }
}

TEST (GlobalConfig, BuildsOrdersOneToThreeFromTheirAssets)
{
    const GlobalConfig original;
    // The checks read a copy, so they also prove that copying carries over the name and the asset
    // list.
    const GlobalConfig copy = original;
    EXPECT_EQ (copy.name, "Global Config");
    EXPECT_EQ (copy.maxAmbisonicOrder, 3);
    ASSERT_EQ (copy.shHrirAssets.size(), 3u);
    for (int order = 1; order <= 3; ++order)
    {
        // Assets must be listed by rising order, as index 0 is expected to hold order 1.
        const auto& [o, asset] = copy.shHrirAssets[static_cast<std::size_t> (order - 1)];
        EXPECT_EQ (o, order);
        EXPECT_EQ (asset, "WAV/DefaultHead/SH/sh_hrir_order_" + std::to_string (order) + ".wav");
    }
}

TEST (RendererConstants, HoldTheirDoublePrecisionValuesRoundedToFloat)
{
    // Ten to the power 0.1 is an amplitude gain of 2 dB. The comparison is exact, so a constant
    // that is off by one float step fails.
    EXPECT_EQ (kOutputGain, static_cast<float> (std::pow (10.0, 0.1)));
    EXPECT_EQ (kOutputGain, 1.2589254f);
    EXPECT_EQ (kSqrt2, static_cast<float> (std::sqrt (2.0)));
    EXPECT_EQ (kMinusLn1000, static_cast<float> (-std::log (1000.0)));
    EXPECT_EQ (kMinusLn1000, -6.9077554f);
}

TEST (RendererConstants, OrderFromChannelCount)
{
    // The result is the whole part of the square root, minus 1. Counts between two squares fall
    // back to the lower order, as 15 gives 3 - 1 = 2, and no channels at all give -1.
    const std::pair<std::size_t, int> cases[] = { { 0, -1 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 1 },
                                                  { 8, 1 },  { 9, 2 }, { 15, 2 }, { 16, 3 }, { 25, 4 } };
    for (const auto& [channels, order] : cases)
        EXPECT_EQ (OrderFromChannelCount (channels), order) << channels;
}

TEST (RendererConstants, DecoderDirectionTables)
{
    struct Case
    {
        int order;
        std::size_t floats;
        std::size_t mirrorPairs;
    };
    // Each direction takes two floats, so the tables hold 8, 20 and 26 directions. Orders 0, 4 and
    // -1 lie outside 1 to 3 and get a table of the same size as order 3.
    for (const Case c : { Case { 1, 16, 4 }, Case { 2, 40, 8 }, Case { 3, 52, 9 }, Case { 0, 52, 9 },
                          Case { 4, 52, 9 }, Case { -1, 52, 9 } })
    {
        const auto table = GetDecoderDirections (c.order);
        ASSERT_EQ (table.size(), c.floats) << c.order;
        std::size_t pairs = 0;
        // Steps through two neighbouring directions at a time, as left and right partners are
        // stored next to each other.
        for (std::size_t i = 0; i + 3 < table.size(); i += 4)
        {
            const float a = table[i], e = table[i + 1], mirroredA = table[i + 2], mirroredE = table[i + 3];
            // Directions straight ahead, behind, above or below have no partner on the other side.
            // Order 2 has four of them and order 3 has eight, which leaves (20 - 4) / 2 = 8 and
            // (26 - 8) / 2 = 9 mirror pairs.
            const bool median = (a == 0 || a == 180) && (mirroredA == 0 || mirroredA == 180);
            if (median)
                continue;
            EXPECT_EQ (mirroredA, 360.0f - a) << c.order << " index " << i / 2;
            EXPECT_EQ (mirroredE, e) << c.order << " index " << i / 2;
            ++pairs;
        }
        EXPECT_EQ (pairs, c.mirrorPairs) << c.order;
    }
    EXPECT_EQ (GetDecoderDirections (1), kDecoderDirectionsOrder1);
    // Azimuth sits at twice the direction's index and elevation right after it, so 19 * 2 below is
    // the azimuth of direction 19.
    EXPECT_EQ (kDecoderDirectionsOrder1[0], 135.0f);
    EXPECT_EQ (kDecoderDirectionsOrder1[15], 35.0f);
    EXPECT_EQ (kDecoderDirectionsOrder2[16], 69.1f) << "bit-exact nearest float to 69.1";
    EXPECT_EQ (kDecoderDirectionsOrder2[1], -69.1f);
    EXPECT_EQ (kDecoderDirectionsOrder2[19 * 2], 270.0f);
    EXPECT_EQ (kDecoderDirectionsOrder3[19 * 2 + 1], -90.0f);
    EXPECT_EQ (kDecoderDirectionsOrder3[25 * 2 + 1], 90.0f);
}

/** A direction as the corner of a solid it names: x ahead, y to the left, z up (any length). */
struct Corner
{
    double x, y, z;
};

/** Degrees between the table's (azimuth, elevation) pair and the corner. */
double DegreesApart (float azimuthDegrees, float elevationDegrees, const Corner& c)
{
    // The angles become a unit vector whose dot product with the corner, divided by the corner's
    // length, is the cosine of the angle between them. At the poles cos(e) is practically 0, so
    // the azimuth stored there has no effect.
    const double a = azimuthDegrees * std::numbers::pi / 180.0, e = elevationDegrees * std::numbers::pi / 180.0;
    const double length = std::sqrt (c.x * c.x + c.y * c.y + c.z * c.z);
    const double cosine = (std::cos (e) * std::cos (a) * c.x + std::cos (e) * std::sin (a) * c.y + std::sin (e) * c.z)
                        / length;
    // Rounding can push the cosine of a near-perfect match slightly past 1, where acos would
    // return NaN and fail the comparison.
    return std::acos (std::clamp (cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Every direction of every table, index by index, against the solid it comes from: cube corners, the corners of
// a regular dodecahedron (from the golden ratio), and for order 3 the cube's corners, edge middles and face
// middles. Swapping two mirror pairs, or the two halves of one, moves a direction by 45 degrees or more.
TEST (RendererConstants, EveryDecoderDirectionIsTheCornerItNames)
{
    // These two lengths place all twenty corners at the same distance from the centre, since p * p
    // + q * q = 3 equals 1 + 1 + 1. The first corner (0, q, -p) lies at azimuth 90 and elevation
    // -69.09, which the table stores as -69.1.
    const double p = std::numbers::phi, q = 1.0 / std::numbers::phi;
    const std::vector<Corner> cube { { -1, 1, -1 }, { -1, -1, -1 }, { 1, 1, -1 }, { 1, -1, -1 },
                                     { -1, 1, 1 },  { -1, -1, 1 },  { 1, 1, 1 },  { 1, -1, 1 } };
    const std::vector<Corner> dodecahedron {
        { 0, q, -p }, { 0, -q, -p }, { 1, 1, -1 }, { 1, -1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { -p, 0, -q },
        { p, 0, -q }, { q, p, 0 },   { q, -p, 0 }, { -q, p, 0 },  { -q, -p, 0 }, { -p, 0, q },   { p, 0, q },
        { 1, 1, 1 },  { 1, -1, 1 },  { -1, 1, 1 }, { -1, -1, 1 }, { 0, q, p },   { 0, -q, p },
    };
    // Every combination of -1, 0 and 1 except the centre: 8 corners, 12 edge middles and 6 face
    // middles. The last eight have y = 0 and so lie on the median plane.
    const std::vector<Corner> twentySix {
        { 0, 1, -1 }, { 0, -1, -1 }, { 1, 1, -1 }, { 1, -1, -1 }, { -1, 1, -1 }, { -1, -1, -1 }, { 0, 1, 0 },
        { 0, -1, 0 }, { 1, 1, 0 },   { 1, -1, 0 }, { -1, 1, 0 },  { -1, -1, 0 }, { 0, 1, 1 },    { 0, -1, 1 },
        { 1, 1, 1 },  { 1, -1, 1 },  { -1, 1, 1 }, { -1, -1, 1 }, { 1, 0, -1 },  { 0, 0, -1 },   { -1, 0, -1 },
        { 1, 0, 0 },  { -1, 0, 0 },  { 1, 0, 1 },  { -1, 0, 1 },  { 0, 0, 1 },
    };
    struct Case
    {
        int order;
        const std::vector<Corner>* corners;
        double toleranceDegrees; // 35 stands for the cube corner's 35.26; the dodecahedron is given to 0.1 degree
    };
    for (const Case c : { Case { 1, &cube, 0.3 }, Case { 2, &dodecahedron, 0.06 }, Case { 3, &twentySix, 0.3 } })
    {
        const auto table = GetDecoderDirections (c.order);
        // ASSERT ends the test on a wrong size, before the loop could index past the end of the
        // table.
        ASSERT_EQ (table.size(), 2 * c.corners->size()) << c.order;
        for (std::size_t i = 0; i < c.corners->size(); ++i)
            EXPECT_LT (DegreesApart (table[2 * i], table[2 * i + 1], (*c.corners)[i]), c.toleranceDegrees)
                << "order " << c.order << " index " << i;
    }
}
} // namespace
} // namespace spatial
