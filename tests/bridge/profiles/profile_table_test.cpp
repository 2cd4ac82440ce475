// The profile table: the profile chosen from the aircraft class, and a row for every code.
#include "bridge/profiles/profile_table.h"

#include <gtest/gtest.h>

namespace {

// One choice: the aircraft class, the profile in force before it and the clues go in, and the
// expected profile code comes out.
struct ChoiceCase {
    const char* name;
    int acf;
    int current;
    ProfileClues clues; // fbwlvar, inibuilds_a320, atc_fnx_or_lvfr, FSL_STATE
    int expected;
};

// Several rows set clues that would also match further down, to pin the precedence. In class 1,
// {1, 1, 1, 0} gives 2, {0, 1, 1, 0} gives 4 and {0, 0, 1, 0} gives 3. A third clue of 0 selects
// stock, while 2 or 7 counts as no answer and returns the current profile.
const ChoiceCase kChoices[] = {
    {"class 0 is unsupported", 0, 3, {1, 1, 1, 3}, 0},
    {"class 1 FlyByWire answer first", 1, 0, {1, 1, 1, 0}, 2},
    {"class 1 iniBuilds A320", 1, 0, {0, 1, 1, 0}, 4},
    {"class 1 Fenix answer", 1, 0, {0, 0, 1, 0}, 3},
    {"class 1 no Fenix answer is stock", 1, 0, {0, 0, 0, 0}, 1},
    {"class 1 without answers keeps the profile", 1, 3, {0, 0, 2, 0}, 3},
    {"class 2 is FlyByWire", 2, 0, {0, 0, 0, 0}, 2},
    {"class 3 FSLabs", 3, 0, {0, 0, 0, 3}, 5},
    {"class 3 Fenix", 3, 0, {0, 0, 1, 0}, 3},
    {"class 3 stock", 3, 0, {0, 0, 0, 0}, 1},
    {"class 3 without answers keeps the profile", 3, 4, {0, 0, 7, 0}, 4},
    {"class 4 FlyByWire answer", 4, 0, {1, 0, 0, 0}, 2},
    {"class 4 otherwise Fenix", 4, 0, {0, 0, 0, 0}, 3},
    {"class 5 keeps the profile", 5, 2, {1, 1, 1, 3}, 2},
    {"class 6 is iniBuilds", 6, 0, {0, 0, 0, 0}, 4},
    {"unknown class keeps the profile", 42, 1, {1, 0, 0, 0}, 1},
    {"negative class keeps the profile", -1, 5, {0, 0, 0, 0}, 5},
};

TEST(ProfileChoice, FromTheAircraftClass) {
    for (const auto& c : kChoices)
        EXPECT_EQ(profileFor(c.acf, c.current, c.clues), c.expected) << c.name;
}

TEST(ProfileChoice, EveryCodeHasARowWithItsLogLine) {
    // Indexed by profile code, so the entries must stay in code order and a new profile needs its
    // line here before the loop reaches it.
    const char* lines[] = {"\nUNSUPPORTED", "\nSTOCK/LVFR", "\nFBW/HEADWIND/Horizon SIM",
                           "\nFENIX",       "\nINIBUILDS",  "\nFSL"};
    for (int code = 0; code < kProfileCount; ++code) {
        EXPECT_EQ(profileRow(code).logLine, lines[code]);
        EXPECT_NE(profileRow(code).init, nullptr);
        EXPECT_NE(profileRow(code).loop, nullptr);
    }
    EXPECT_FALSE(profileRow(0).addonLamp);
    // A code outside the table gets the unsupported row.
    EXPECT_EQ(profileRow(999).logLine, "\nUNSUPPORTED");
}

} // namespace
