// The Fenix code table: each panel message, from the panel emulator through the Fenix loop
// step, as the simulator stand-in records the events it receives, by the EFIS side, the ND
// selector option, the EXPED key's function and the read-backs the reports compare with.
#include "bridge/profiles/fenix/fenix.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_link.h"
#include "tests/support/profile_events.h"
#include "tests/support/profile_input.h"

namespace {

using sky::test::Commands;
using sky::test::ev;
using sky::test::sides;

const std::vector<int> fenixBurstAreas = {
    277, 118, 19,  46,  47,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  40,  41,  42,
    43,  45,  48,  49,  50,  51,  52,  53,  54,  55,  56,  99,  100, 101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 143};

class FenixInput : public sky::test::ProfileInput {
  protected:
    FenixInput()
        : ProfileInput(9, R"({"addon": {"installed": false}})",
                       {loop_fenix, dispatchRoutinefenix, fenixBurstAreas}) {}
};

using Case = sky::test::InputCase;

const auto fd = [](int fd1, int fd2) {
    return [=] {
        FENIX_FD1 = fd1;
        FENIX_FD2 = fd2;
    };
};
const auto ls = [](int ls1, int ls2) {
    return [=] {
        FENIX_LS1 = ls1;
        FENIX_LS2 = ls2;
    };
};
const auto altStep = [](int step) { return [=] { FENIX_ALT_INC = step; }; };
const auto ndModes = [](int nd, int fo, int captain) {
    return [=] {
        FENIX_ND = nd;
        FENIX_ECAM_NDMODE = fo;
        FENIX_EFIS_NDMODE = captain;
    };
};

const Case cases[] = {
    // FCU: one event per code, whatever the side; knob values are not used here.
    {"1;", {ev(301)}},
    {"2;", {ev(300)}},
    {"3,250;", {ev(298)}},
    {"4;", {ev(299)}, 2},
    {"11;", {ev(297)}},
    {"12;", {ev(296)}},
    {"13;", {ev(294)}},
    {"13,250;", {ev(294)}, 0, 0, 0, [] { FENIX_SPDMACH = 1; }},
    {"14;", {ev(295)}},
    {"15;", {ev(307)}},
    {"16;", {ev(306)}},
    {"17,12000;", {ev(304)}},
    {"18;", {ev(305)}},
    {"19;", {ev(311)}},
    {"20;", {ev(310)}},
    {"21,1500;", {ev(308)}},
    {"22;", {ev(309)}},
    {"50;", {ev(315)}},
    {"51;", {ev(316)}},
    {"52;", {ev(317)}},
    {"53;", {ev(318)}},
    {"55;", {ev(320)}},
    {"56;", {ev(313)}},
    {"57;", {ev(312)}},
    {"58;", {ev(314)}},
    {"59;", {ev(303)}},
    {"60;", {ev(302)}},
    // The EXPED key by its function: the FDs (LSs) toggle together when they agree, else
    // only the captain's.
    {"54;", {ev(319)}},
    {"54;", {ev(335), ev(334)}, 0, 0, 1, fd(1, 1)},
    {"54;", {ev(334)}, 0, 0, 1, fd(1, 0)},
    {"54;", {ev(333), ev(332)}, 0, 0, 2, ls(0, 0)},
    {"54;", {ev(332)}, 0, 0, 2, ls(0, 1)},
    {"54;", {ev(621)}, 0, 0, 3},
    {"54;", {}, 0, 0, 4},
    // The ALT step switch's reports: the aircraft follows where it differs.
    {"98;", {}, 0, 0, 0, altStep(0)},
    {"98;", {ev(303)}, 0, 0, 0, altStep(1)},
    {"99;", {ev(302)}, 0, 0, 0, altStep(0)},
    {"99;", {}, 0, 0, 0, altStep(1)},
    // EFIS keys by side: the first officer's first, but the captain's FD and LS.
    {"61;", {ev(555), ev(490)}},
    {"61;", {ev(490)}, 1},
    {"61;", {ev(555)}, 2},
    {"61;", {}, 3},
    {"62;", {ev(334), ev(335)}},
    {"62;", {ev(335)}, 2},
    {"63;", {ev(332), ev(333)}},
    {"63;", {ev(332)}, 1},
    {"64;", {ev(546), ev(481)}},
    {"65;", {ev(547), ev(482)}},
    {"66;", {ev(549), ev(484)}},
    {"67;", {ev(550), ev(485)}},
    {"68;", {ev(548), ev(483)}, 0},
    {"68;", {ev(483)}, 1},
    {"69;", {ev(544), ev(479), ev(566)}},
    {"69;", {ev(479)}, 1},
    {"70;", {ev(543), ev(478), ev(566)}},
    {"70;", {ev(543)}, 2},
    {"101,1013;", {ev(541), ev(476)}},
    {"102;", {ev(542)}, 2},
    {"103;", {ev(545, 0), ev(480, 0), ev(566, 0)}},
    {"104;", {ev(545, 1), ev(480, 1), ev(566, 0)}},
    {"104;", {ev(480, 1)}, 1},
    // ND mode, range and NAVAID switches: the position's data word.
    {"71;", {ev(551, 0), ev(486, 0)}},
    {"73;", {ev(486, 2)}, 1},
    {"73;", {ev(486, 2), ev(500, 1)}, 1, 1},
    {"75;", {ev(551, 4), ev(486, 4)}},
    {"76;", {ev(551, 4), ev(486, 4)}},
    {"76;", {ev(500, 2)}, 2, 1},
    {"76;", {ev(500, 0)}, 0, 1},
    {"76;", {ev(500, 0)}, 1, 1},
    {"77;", {ev(553, 1), ev(488, 1)}},
    {"78;", {ev(553, 0), ev(488, 0)}},
    {"79;", {ev(553, 2)}, 2},
    {"80;", {ev(552, 0), ev(487, 0)}},
    {"85;", {ev(487, 5)}, 1},
    {"86;", {ev(554, 1), ev(489, 1)}},
    {"87;", {ev(554, 0), ev(489, 0)}},
    {"88;", {ev(554, 2), ev(489, 2)}},
    // Reports: each side only where its read-back differs.
    {"94;", {ev(545, 0)}, 0, 0, 0, sides(&FENIX_ECAM_BARO_MODE, &FENIX_EFIS_BARO_MODE, 1, 0)},
    {"95;", {ev(545, 1), ev(480, 1)}},
    {"95;", {}, 0, 0, 0, sides(&FENIX_ECAM_BARO_MODE, &FENIX_EFIS_BARO_MODE, 1, 1)},
    {"950;", {}},
    {"952;", {ev(486, 2)}, 0, 0, 0, sides(&FENIX_ECAM_NDMODE, &FENIX_EFIS_NDMODE, 2, 3)},
    {"962;", {ev(487, 2)}, 0, 0, 0, sides(&FENIX_ECAM_NDRANGE, &FENIX_EFIS_NDRANGE, 2, 3)},
    {"965;", {ev(552, 5)}, 2},
    {"972;", {ev(553, 2)}, 0, 0, 0, sides(&FENIX_ECAM_NAVAID_1, &FENIX_EFIS_NAVAID_1, 0, 2)},
    {"970;", {ev(553, 1), ev(488, 1)}},
    {"980;", {ev(489, 1)}, 1},
    {"980;", {}, 1, 0, 0, sides(&FENIX_ECAM_NAVAID_2, &FENIX_EFIS_NAVAID_2, 0, 1)},
    {"981;", {}, 2},
    // Selector at position 6: only with the alternate ND selector option.
    {"955;", {}, 0, 0, 0, ndModes(0, 0, 0)},
    {"955;", {ev(500, 2), ev(551, 4)}, 2, 1, 0, ndModes(0, 3, 4)},
    {"955;", {}, 2, 1, 0, ndModes(2, 4, 0)},
    {"955;", {ev(500, 0), ev(551, 4), ev(486, 4)}, 0, 1, 0, ndModes(2, 1, 1)},
    {"955;", {}, 1, 1, 0, ndModes(0, 1, 4)},
    // Codes without an action.
    {"0;", {}},
    {"5;", {}},
    {"23;", {}},
    {"89;", {}},
    {"96;", {}},
    {"100;", {}},
    {"105;", {}},
    {"958;", {}},
    {"983;", {}},
    {"1000;", {}},
    // Without the EFIS module its codes do nothing; the FCU's reports still act.
    {"61;", {}, 0, 0, 0, [] {}, 0},
    {"94;", {}, 0, 0, 0, [] {}, 0},
    {"101,1013;", {}, 0, 0, 0, [] {}, 0},
    {"104;", {}, 0, 0, 0, [] {}, 0},
    {"955;", {}, 2, 1, 0, ndModes(0, 3, 4), 0},
    {"98;", {ev(303)}, 0, 0, 0, altStep(1), 0},
};

TEST_F(FenixInput, EachCodeSendsExactlyItsEvents) {
    expectEachCase(cases, fenixStartState);
}

// A V/S knob push or pull makes the V/S and FPA go to the panel again at once: it opens the
// V/S gate and marks the two values stale, and touches nothing else of the display engine.
TEST_F(FenixInput, VsPushAndPullOpenTheVsGateAndMarkVsAndFpaStale) {
    for (const char* message : {"19;", "20;"}) {
        SCOPED_TRACE(message);
        closeSendGates();
        for (std::size_t slot = 0; slot < blank::count; ++slot)
            old_blankLCDoutput[slot] = static_cast<std::int32_t>(slot) + 1;
        BlankSlots expected = old_blankLCDoutput;
        expected[blank::vs] = expected[blank::fpa] = 999;
        const EfisSlots efis = old_output_EFIS;
        const OutputSlots fcu = old_output;
        handle(message);
        EXPECT_EQ(old_blankLCDoutput, expected);
        EXPECT_EQ(old_output_EFIS, efis);
        EXPECT_EQ(old_output, fcu);
        EXPECT_EQ(VS_send, 1);
        EXPECT_EQ(SPD_send + MACH_send + HDG_send + ALT_send + FPA_send + baro_send, 0);
    }
}

} // namespace
