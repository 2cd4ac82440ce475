// Aircraft identification over both edition tables.
#include "bridge/sim/identification.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// Flags in the order FBW_320, FBW_380, HEADWIND, LVFR_330, INI_BEL, INI_RR.
using Flags = std::array<int, 6>;

// Reads the six globals in the same positions in which setFlags writes them. Rows give flags by
// position alone, so a change of order has to be made in both functions and in every row.
Flags flags() {
    return {FBW_320, FBW_380, HEADWIND, LVFR_330, INI_BEL, INI_RR};
}

// Overwrites all six globals, so no flag from the preceding row survives into the next one.
void setFlags(const Flags& f) {
    FBW_320 = f[0];
    FBW_380 = f[1];
    HEADWIND = f[2];
    LVFR_330 = f[3];
    INI_BEL = f[4];
    INI_RR = f[5];
}

// As a starting state this shows clearing: a flag the code leaves alone stays 1. A350-1000 under
// 2020 goes from here to {0, 0, 0, 0, 1, 1}, which shows the last two untouched.
constexpr Flags kAllSet{1, 1, 1, 1, 1, 1};
// As a starting state this shows only which flags get set; a missing clear would go unnoticed.
constexpr Flags kNoFlags{0, 0, 0, 0, 0, 0};

struct Case {
    const char* what;
    int edition; // 2020 or 2024
    const char* model;
    // Empty means the title test isn't called at all, which differs from calling it with an empty
    // string.
    std::optional<const char*> title; // the A330 title test, after the model
    // A value other than acfAfter proves a write: lower-case a320 starts at 4 and must end at 0,
    // which a start at 0 couldn't show.
    int acfBefore;
    Flags flagsBefore;
    // The value after both calls, so a title may have replaced what the model gave.
    int acfAfter;
    Flags flagsAfter;
};

// Rows don't depend on each other's order, since each brings its whole starting state. Model
// strings differ by as little as one character: under 2024, "AC_MODEL_A330" gives 3 with LVFR_330,
// while "AC_MODEL A330" gives 2 with HEADWIND.
const Case kCases[] = {
    // MSFS 2024 table: every row clears the flags it does not set.
    {"2024 LVFR A330", 2024, "ATCCOM.AC_MODEL_A330.0.text", {}, 0, kAllSet, 3, {0, 0, 0, 1, 0, 0}},
    {"2024 A350-900", 2024, "A350-900", {}, 0, kAllSet, 6, kNoFlags},
    {"2024 A350-1000", 2024, "A350-1000", {}, 0, kNoFlags, 6, kNoFlags},
    {"2024 A380 spaced form",
     2024,
     "ATCCOM.AC_MODEL A388.0.text",
     {},
     0,
     kAllSet,
     1,
     {0, 1, 0, 0, 0, 0}},
    {"2024 A380 plain", 2024, "A380", {}, 0, kNoFlags, 1, {0, 1, 0, 0, 0, 0}},
    {"2024 A380 underscore form",
     2024,
     "ATCCOM.AC_MODEL_A380.0.text",
     {},
     0,
     kNoFlags,
     1,
     {0, 1, 0, 0, 0, 0}},
    {"2024 A20N", 2024, "A20N", {}, 0, kAllSet, 1, {1, 0, 0, 0, 0, 0}},
    {"2024 Beluga", 2024, "Beluga XL", {}, 0, kAllSet, 1, {0, 0, 0, 0, 1, 0}},
    {"2024 Headwind A330",
     2024,
     "ATCCOM.AC_MODEL A330.0.text",
     {},
     0,
     kAllSet,
     2,
     {0, 0, 1, 0, 0, 0}},
    {"2024 ATCCOM A321", 2024, "ATCCOM.AC_MODEL A321.0.text", {}, 0, kAllSet, 3, kNoFlags},
    {"2024 ATCCOM A318", 2024, "ATCCOM.AC_MODEL_A318.0.text", {}, 5, kNoFlags, 3, kNoFlags},
    {"2024 ATCCOM A20N clears the others",
     2024,
     "ATCCOM.AC_MODEL_A20N.0.text",
     {},
     0,
     kAllSet,
     1,
     {1, 0, 0, 0, 0, 0}},
    {"2024 A310", 2024, "ATCCOM.AC_MODEL A310.0.text", {}, 4, kAllSet, 0, kNoFlags},
    {"2024 A319", 2024, "A319", {}, 0, kNoFlags, 1, kNoFlags},
    {"2024 A330 without Headwind", 2024, "A330", {}, 0, kAllSet, 2, kNoFlags},
    {"2024 A321", 2024, "A321", {}, 0, kNoFlags, 3, kNoFlags},
    {"2024 A320", 2024, "A320", {}, 0, kNoFlags, 4, kNoFlags},
    {"2024 lower-case a320", 2024, "a320", {}, 4, kNoFlags, 0, kNoFlags},
    {"2024 A320 with a trailing space", 2024, "A320 ", {}, 4, kNoFlags, 0, kNoFlags},
    {"2024 FSLabs title string",
     2024,
     "FSLabs A321-211 - FSL (SX-FSL)",
     {},
     5,
     kNoFlags,
     0,
     kNoFlags},
    // Empty model in 2024: class unchanged, INI_RR set; the titles decide.
    {"2024 empty model keeps acf", 2024, "", {}, 3, kAllSet, 3, {0, 0, 0, 0, 0, 1}},
    {"2024 empty model, listed title",
     2024,
     "",
     "A330-300 (GE)",
     3,
     kNoFlags,
     1,
     {0, 0, 0, 0, 0, 1}},
    {"2024 empty model, last listed title",
     2024,
     "",
     "A330-300 VIP (RR)",
     0,
     kNoFlags,
     1,
     {0, 0, 0, 0, 0, 1}},
    {"2024 empty model, title not listed",
     2024,
     "",
     "A330-900neo",
     1,
     kNoFlags,
     0,
     {0, 0, 0, 0, 0, 1}},
    {"2024 empty model, title case differs",
     2024,
     "",
     "a330-300 (GE)",
     1,
     kNoFlags,
     0,
     {0, 0, 0, 0, 0, 1}},
    {"2024 a model clears INI_RR, title ignored",
     2024,
     "A20N",
     "A330-300 (GE)",
     0,
     kAllSet,
     1,
     {1, 0, 0, 0, 0, 0}},
    // MSFS 2020 table: only four flags; INI_BEL and INI_RR kept.
    {"2020 LVFR A330", 2020, "ATCCOM.AC_MODEL_A330.0.text", {}, 0, kAllSet, 3, {0, 0, 0, 1, 1, 1}},
    {"2020 A350-1000", 2020, "A350-1000", {}, 0, kAllSet, 6, {0, 0, 0, 0, 1, 1}},
    {"2020 A380 spaced form",
     2020,
     "ATCCOM.AC_MODEL A380.0.text",
     {},
     0,
     kNoFlags,
     1,
     {0, 1, 0, 0, 0, 0}},
    {"2020 A20N", 2020, "A20N", {}, 0, kAllSet, 1, {1, 0, 0, 0, 1, 1}},
    {"2020 A330 is Headwind", 2020, "A330", {}, 0, kNoFlags, 2, {0, 0, 1, 0, 0, 0}},
    {"2020 ATCCOM A320",
     2020,
     "ATCCOM.AC_MODEL_A320.0.text",
     {},
     0,
     kAllSet,
     3,
     {0, 0, 0, 0, 1, 1}},
    {"2020 ATCCOM A320 spaced form unknown",
     2020,
     "ATCCOM.AC_MODEL A320.0.text",
     {},
     3,
     kNoFlags,
     0,
     kNoFlags},
    {"2020 FSLabs title string",
     2020,
     "FSLabs A321-211 - FSL (SX-FSL)",
     {},
     0,
     kAllSet,
     5,
     {0, 0, 0, 0, 1, 1}},
    {"2020 ATCCOM A21N", 2020, "ATCCOM.AC_MODEL_A21N.0.text", {}, 0, kNoFlags, 3, kNoFlags},
    {"2020 A318", 2020, "A318", {}, 0, kNoFlags, 1, kNoFlags},
    {"2020 A321", 2020, "A321", {}, 0, kNoFlags, 3, kNoFlags},
    {"2020 A320", 2020, "A320", {}, 0, kNoFlags, 4, kNoFlags},
    {"2020 Beluga unknown", 2020, "Beluga XL", {}, 1, {0, 0, 0, 0, 1, 0}, 0, {0, 0, 0, 0, 1, 0}},
    {"2020 empty model", 2020, "", {}, 3, {1, 0, 0, 0, 0, 1}, 0, {0, 0, 0, 0, 0, 1}},
    {"2020 empty model, INI_RR kept, title decides",
     2020,
     "",
     "A330-200 (RR)",
     3,
     {0, 0, 0, 0, 0, 1},
     1,
     {0, 0, 0, 0, 0, 1}},
    {"2020 title ignored while INI_RR is 0",
     2020,
     "A330",
     "A330-200 (RR)",
     0,
     kNoFlags,
     2,
     {0, 0, 1, 0, 0, 0}},
};

TEST(Identification, EveryCaseOfBothEditionTables) {
    for (const auto& c : kCases) {
        // Names the row in a failure, as the EXPECT checks let the loop run on.
        SCOPED_TRACE(c.what);
        // Has to precede model_name, which picks its table by this global.
        MSFS2024 = c.edition == 2024 ? 1 : 0;
        acf = c.acfBefore;
        setFlags(c.flagsBefore);
        model_name(c.model);
        // Must follow model_name, because the title counts only while INI_RR is 1 and the model
        // can change that flag. With an empty 2024 model and "A330-900neo", acf stays 1 and INI_RR
        // becomes 1, then the unlisted title turns acf to 0.
        if (c.title) a330_title_test(*c.title);
        EXPECT_EQ(acf, c.acfAfter);
        EXPECT_EQ(flags(), c.flagsAfter);
    }
}

TEST(Identification, OnlyTheValueOneSelectsThe2024Table) {
    // 2 and 12 are non-zero, so a plain truth test of the edition would fail here.
    for (int edition : {0, 2, 12}) {
        MSFS2024 = edition;
        acf = 0;
        model_name("A330"); // 2020 table: Headwind
        // Both tables give acf 2 for this model, so only HEADWIND tells them apart. It isn't reset
        // between passes, yet the check still works: the 2024 table would clear it.
        EXPECT_EQ(HEADWIND, 1) << edition;
    }
    // The edition is a global; without this, 12 would carry over to later tests in the same
    // process.
    MSFS2024 = 0;
}

} // namespace
