// The EFIS side choice: which sides each setting names, in which order, under each family's
// rule.
#include "bridge/profiles/kit/sides.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr Side fo = Side::FirstOfficer;
constexpr Side capt = Side::Captain;

// Copies the chosen sides into a vector in iteration order, so a comparison checks the order as
// well as the members.
std::vector<Side> list(const Sides& s) {
    return {s.begin(), s.end()};
}

// Settings 0, 1 and 2 mean both sides, captain and first officer under every rule. The order shows
// only when both sides are chosen, and the out-of-range rule only for other settings.
TEST(SideChoice, EachSettingUnderEachRule) {
    constexpr SideRule foFirstNeither{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
    constexpr SideRule foFirstBoth{SideOrder::FirstOfficerFirst, OutOfRange::Both};
    constexpr SideRule captFirstNeither{SideOrder::CaptainFirst, OutOfRange::Neither};
    constexpr SideRule captFirstBoth{SideOrder::CaptainFirst, OutOfRange::Both};
    struct Case {
        SideRule rule;
        int setting;
        std::vector<Side> sides;
    };
    // For example, setting 3 gives no side under foFirstNeither, but first officer then captain
    // under foFirstBoth, the same list as setting 0. Settings -1, 3 and 7 cover both ends of the
    // valid range.
    const Case cases[] = {
        {foFirstNeither, 0, {fo, capt}},   {foFirstNeither, 1, {capt}},
        {foFirstNeither, 2, {fo}},         {foFirstNeither, 3, {}},
        {foFirstNeither, -1, {}},          {foFirstBoth, 0, {fo, capt}},
        {foFirstBoth, 1, {capt}},          {foFirstBoth, 2, {fo}},
        {foFirstBoth, 3, {fo, capt}},      {foFirstBoth, -1, {fo, capt}},
        {captFirstNeither, 0, {capt, fo}}, {captFirstNeither, 1, {capt}},
        {captFirstNeither, 2, {fo}},       {captFirstNeither, 7, {}},
        {captFirstBoth, 0, {capt, fo}},    {captFirstBoth, 2, {fo}},
        {captFirstBoth, 7, {capt, fo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "setting " << c.setting << ", order " << static_cast<int>(c.rule.order)
                     << ", out of range " << static_cast<int>(c.rule.outOfRange));
        EXPECT_EQ(list(chosenSides(c.setting, c.rule)), c.sides);
    }
}

TEST(SideChoice, PairsPickTheirSide) {
    constexpr SideEvents events{525, 474};
    // Checked at compile time, so the side lookup and chosenSides must both stay usable in
    // constant expressions, or this test no longer builds.
    static_assert(events.of(fo) == 525 && events.of(capt) == 474);
    static_assert(chosenSides(1, {SideOrder::CaptainFirst, OutOfRange::Both}) == Sides(capt));
}

} // namespace
