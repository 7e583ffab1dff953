// The headset table: display order, ids, texts, and the list call's null-pointer handling.
#include "TessaryHpeq/HeadsetList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace
{
// One stretch of consecutive rows that carry the same brand text. A brand can own several runs, as
// "Logitech G", "HyperX" and "Razer" do, because the table returns to them further down. Merging
// such runs would change the expected row order.
struct BrandRun
{
    const char* brand;
    // Model text and headset id, in display order. The id is written out for each model because it
    // does not follow from the position.
    std::vector<std::pair<const char*, std::size_t>> models;
};

// The table as the selector shows it: runs of one brand text, each model with its headset id.
const std::vector<BrandRun> kRuns = {
    {"None", {{"None", 0}}},
    {"AKG", {{"K240 Studio", 129}, {"K701", 130}, {"K702", 131}, {"Q701", 134}}},
    {"Astro", {{"A10", 17}, {"A20", 18}, {"A30", 19}, {"A40 TR", 20}, {"A50", 21}}},
    {"Asus", {{"ROG Delta S Animate", 89}, {"ROG Delta S EVA Edition", 90}, {"ROG DELTA S Wireless", 91},
                 {"ROG DELTA S", 92}, {"ROG Strix Fusion Wireless", 93}, {"ROG Strix Go 2.4", 94},
                 {"ROG Strix Go BT", 95}, {"ROG Strix Go Core", 96}}},
    {"Audio-Technica", {{"ATH-ADG1X", 8}, {"ATH-AG1X", 9}, {"ATH-G1", 10}, {"ATH-G1WL", 11}, {"ATH-M30x", 109},
                           {"ATH-M40x", 110}, {"ATH-M50x", 111}, {"ATH-M70x", 112}, {"ATH-R70x", 113},
                           {"GDL3", 123}, {"GL3", 124}, {"ATH-PDG1A", 12}, {"ATH-PG1", 13}}},
    {"Audeze", {{"LCD-GX", 72}, {"Maxwell", 81}, {"Penrose", 84}}},
    {"Beyerdynamic", {{"DT240 Pro", 114}, {"DT700 Pro X", 115}, {"DT770", 116}, {"DT880 Pro", 117},
                         {"DT880 Pro 250 Ohms", 118}, {"DT900 Pro X", 119}, {"DT990 Pro", 120}, {"DT 1770 Pro", 121},
                         {"DT 1990 Pro", 122}, {"MMX-100", 77}, {"MMX-150", 78}, {"MMX-200", 79}, {"MMX-300", 80},
                         {"MMX 300 Gen 2", 132}}},
    {"Corsair", {{"HS35", 59}, {"HS45", 60}, {"Virtuoso RGB Wireless XT", 136}, {"HS50 Pro", 61},
                    {"HS55 Stereo", 62}, {"HS55 Wireless Core", 63}, {"HS60 Pro", 64}, {"HS80 RGB USB", 65},
                    {"HS80 RGB USB Wireless", 66}, {"Virtuoso RGB SE", 105}}},
    {"Hifi Man", {{"1000se", 106}}},
    {"HyperX", {{"Cloud Alpha Wireless", 25}, {"Cloud Alpha", 26}, {"Cloud II", 27}, {"Cloud III Wireless", 28},
                   {"Cloud III", 29}, {"Cloud Revolver", 30}, {"Cloud Stinger", 31}}},
    {"Logitech G", {{"G332", 32}, {"G333 KDA", 33}, {"G333 VR", 34}, {"G432", 35}, {"G433", 36}, {"G533", 37},
                       {"G535", 38}, {"G633", 39}, {"G635", 40}, {"G733", 41}, {"G735", 42}, {"G933", 43},
                       {"G935", 44}, {"Pro Gaming (2017)", 85}, {"Pro Gaming (2019)", 86}, {"Pro X", 83},
                       {"G PRO X2", 45}, {"Pro X Wireless", 82}, {"Prodigy 231", 87}}},
    {"Philips", {{"Fidelio X2HR", 137}}},
    {"Razer", {{"Barracuda X", 22}, {"Blackshark V2", 24}, {"Blackshark V2 Pro Wireless", 23},
                  {"Kraken V3 Hypersense", 67}, {"Kraken V3 Pro Wireless", 68}, {"Kraken V3 X", 69},
                  {"Kraken V3", 70}, {"Kraken", 71}}},
    {"Sennheiser", {{"GSP 300", 46}, {"GSP 301", 47}, {"GSP 302", 48}, {"GSP 600", 49}, {"GSP 601", 50},
                       {"GSP 602", 51}, {"GAME ONE", 52}, {"HD 6XX", 53}, {"HD 280 Pro", 125}, {"HD 400 Pro", 126},
                       {"HD 490 Pro", 54}, {"HD 560S", 55}, {"HD 600", 127}, {"HD 650", 56}, {"HD 660S", 57},
                       {"HD 800S", 128}}},
    {"Shure", {{"SRH1540", 97}}},
    {"Sony", {{"MDR-7506", 73}, {"MDR-CD900ST", 74}, {"MDR-Z7M2", 75}, {"MDR-Z1000", 76}, {"Pulse Elite", 133},
                 {"WH-1000XM5", 135}}},
    {"Steelseries", {{"Arctis Nova 1", 107}, {"Arctis Nova 3", 108}, {"ARCTIS 1", 1}, {"ARCTIS 3", 2},
                        {"ARCTIS 5", 3}, {"ARCTIS 7+", 4}, {"ARCTIS 7", 5}, {"ARCTIS 9", 6}}},
    {"SteelSeries", {{"ARCTIS Nova 7", 15}, {"ARCTIS Nova Pro", 16}}},
    {"Steelseries", {{"ARCTIS PRO", 7}}},
    {"Turtle Beach", {{"Atlas Air Wireless", 14}, {"Recon 200 Gen 2", 88}, {"Stealth 500 Wireless", 98},
                         {"Stealth 600 Gen 3 Wireless", 99}, {"Stealth 700 Gen 3 Wireless", 100},
                         {"Stealth Pro Wireless", 101}}},
    {"Universal", {{"Closed-Back", 102}, {"In-Ear", 103}, {"Open-Back", 104}}},
    {"Yamaha", {{"HPH-MT220", 58}}},
    {"HyperX", {{"Cloud Flight", 138}, {"Cloud II Core", 139}, {"Cloud Jet", 140}, {"Cloud Stinger 2", 141}}},
    {"Logitech G", {{"G435", 142}}},
    {"Focal", {{"Listen", 143}}},
    {"JBL", {{"Quantum 100", 144}, {"Quantum 400", 145}, {"Quantum 800", 146}, {"Quantum One", 147}}},
    {"Logitech G", {{"G435 Lightspeed", 148}}},
    {"Razer", {{"Kaira Pro", 149}}},
    {"Steelseries", {{"Arctis Gamebuds", 150}}},
    {"Xbox", {{"Headset Wired", 151}, {"Headset Wireless", 152}}},
};

// Fetches the table for the tests below as a pair that structured bindings can unpack. The check
// is an EXPECT because the ASSERT macros return without a value, which a function with a result
// cannot do. If the call fails untouched, the pair is null and 0.
std::pair<const spatial::HeadsetEntry*, std::size_t> List()
{
    const spatial::HeadsetEntry* rows = nullptr;
    std::size_t count = 0;
    EXPECT_TRUE(spatial::GetHeadsetList(&rows, &count));
    return {rows, count};
}
}  // namespace

TEST(HeadsetList, NullPointersWriteNothing)
{
    const spatial::HeadsetEntry* rows = nullptr;
    // An arbitrary non-zero start value, so that a count overwritten with 0 or with the real size
    // would both show.
    std::size_t count = 77;
    EXPECT_FALSE(spatial::GetHeadsetList(nullptr, &count));
    EXPECT_EQ(count, 77u);
    const spatial::HeadsetEntry sentinel{999, "x", "y"};
    // Pointing at a local row makes any write to the pointer visible, a null one included;
    // starting from null would hide that case.
    rows = &sentinel;
    EXPECT_FALSE(spatial::GetHeadsetList(&rows, nullptr));
    EXPECT_EQ(rows, &sentinel);
    EXPECT_FALSE(spatial::GetHeadsetList(nullptr, nullptr));
}

TEST(HeadsetList, RowsInDisplayOrderWithTheirTexts)
{
    const auto [rows, count] = List();
    // The count is asserted, not just expected, because the loop below indexes the raw pointer
    // with it.
    ASSERT_EQ(count, 153u);
    ASSERT_EQ(spatial::GetHeadsetCount(), 153u);
    // Runs on across all brand runs and is never reset, so it is the absolute row in the table.
    std::size_t row = 0;
    for (const BrandRun& run : kRuns)
        for (const auto& [model, id] : run.models)
        {
            // Ends the test before a read past the table, should the expected runs hold more rows
            // than the table does.
            ASSERT_LT(row, count);
            EXPECT_EQ(rows[row].id, id) << "row " << row;
            // Compares characters, not pointers, and case matters: "Steelseries" would not match
            // "SteelSeries".
            EXPECT_STREQ(rows[row].brand, run.brand) << "row " << row;
            EXPECT_STREQ(rows[row].model, model) << "row " << row;
            ++row;
        }
    // Catches the opposite mismatch, where the expected runs end before the table does.
    EXPECT_EQ(row, count);
}

TEST(HeadsetList, EveryIdOnceAndRowNotId)
{
    const auto [rows, count] = List();
    std::set<std::size_t> ids;
    // The second member of the insert result is false when the id is already in the set, so a
    // duplicate is reported with its value.
    for (std::size_t row = 0; row < count; ++row)
        EXPECT_TRUE(ids.insert(rows[row].id).second) << "id " << rows[row].id << " twice";
    // Together with the next check this proves there are no gaps: 153 different unsigned ids with
    // a maximum of 152 can only be 0 to 152.
    EXPECT_EQ(ids.size(), 153u);
    EXPECT_EQ(*ids.rbegin(), 152u);
    // Choosing the second row ("AKG" "K240 Studio") means headset 129, not 1.
    EXPECT_EQ(rows[1].id, 129u);
    // From row 138 on, row and id coincide. Before that they mostly differ, so a row must be
    // translated through its entry and not used as an id.
    for (std::size_t row = 138; row <= 152; ++row)
        EXPECT_EQ(rows[row].id, row);
    EXPECT_EQ(std::string(rows[0].brand) + "/" + rows[0].model, "None/None");
    // Row 124 is "ARCTIS 9", the last of the first "Steelseries" run, and row 125 is "ARCTIS Nova
    // 7". Normalising the case would fail here.
    EXPECT_STRNE(rows[124].brand, rows[125].brand);  // "Steelseries" and "SteelSeries" stay distinct texts
}

TEST(HeadsetList, GetHpeqIrForwardsToTheLookup)
{
    // Covers both sides of each end of the id range: -1 and 0, 1, then 152 and 153. Ids 25 and 26
    // are the pair used below.
    for (int id : {-1, 0, 1, 25, 26, 152, 153})
        EXPECT_EQ(spatial::GetHpeqIr(id), spatial::LookupHpeqIr(id)) << "id " << id;
    // Two different ids that share one response, so equal results are expected here.
    EXPECT_EQ(spatial::GetHpeqIr(25), spatial::GetHpeqIr(26));
}
