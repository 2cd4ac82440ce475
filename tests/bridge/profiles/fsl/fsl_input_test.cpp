// The FSLabs code table: each panel message, from the panel emulator through the FSLabs loop
// step, as the simulator stand-in records the events it receives, by the EFIS side, the ND
// selector option, the EXPED key's function and the read-backs the reports compare with.
#include "bridge/profiles/fsl/fsl.h"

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

std::vector<int> fslBurstAreas() {
    std::vector<int> areas{277, 118, 48, 51, 19, 57};
    for (int area = 227; area <= 276; ++area) areas.push_back(area);
    return areas;
}

class FslInput : public sky::test::ProfileInput {
  protected:
    FslInput()
        : ProfileInput(11, R"({"addon": {"installed": false}})",
                       {loop_FSL, dispatchRoutineFSL, fslBurstAreas()}) {}
};

using Case = sky::test::InputCase;

const auto fd = [](int captain, int firstOfficer) {
    return [=] {
        FSL_EFIS_1_FD_OUT = captain;
        FSL_EFIS_2_FD_OUT = firstOfficer;
    };
};
const auto ls = [](int captain, int firstOfficer) {
    return [=] {
        FSL_EFIS_1_LS_OUT = captain;
        FSL_EFIS_2_LS_OUT = firstOfficer;
    };
};
const auto altStep = [](int step) { return [=] { FSL_FCU_ALT_INC_OUT = step; }; };
const auto units = [](int fo, int captain) {
    return sides(&FSL_EFIS_2_BARO_UNIT_OUT, &FSL_EFIS_1_BARO_UNIT_OUT, fo, captain);
};

const Case cases[] = {
    // FCU: one event per code, whatever the side; knob values are not used here.
    {"1;", {ev(801)}},
    {"2;", {ev(800)}},
    {"3,250;", {ev(798)}},
    {"4;", {ev(799)}, 2},
    {"11;", {ev(797)}},
    {"12;", {ev(796)}},
    {"13;", {ev(794)}},
    {"13,78;", {ev(794)}, 0, 0, 0, [] { FSL_FCU_SPD_MACH_OUT = 1; }},
    {"14,250;", {ev(795)}},
    {"15;", {ev(805)}},
    {"16;", {ev(804)}},
    {"17,12000;", {ev(802)}},
    {"18;", {ev(803)}, 1},
    {"19;", {ev(809)}},
    {"20;", {ev(808)}},
    {"21,1500;", {ev(806)}},
    {"22;", {ev(807)}},
    {"50;", {ev(810)}},
    {"51;", {ev(811)}},
    {"52;", {ev(814)}},
    {"53;", {ev(812)}},
    {"55;", {ev(815)}},
    {"56;", {ev(816)}},
    {"57;", {ev(817)}},
    {"58;", {ev(818)}},
    {"59;", {ev(819, 0)}},
    {"60;", {ev(819, 10)}},
    // The ALT step switch's reports: the aircraft follows where it differs.
    {"98;", {ev(819, 0)}, 0, 0, 0, altStep(10)},
    {"98;", {}, 0, 0, 0, altStep(0)},
    {"98;", {ev(819, 0)}, 0, 0, 0, altStep(5)},
    {"99;", {ev(819, 10)}, 0, 0, 0, altStep(0)},
    {"99;", {}, 0, 0, 0, altStep(10)},
    // The EXPED key by its function.  As FD or LS the captain's key, and the first officer's
    // too where the two sides show differently: lit (45 and up) against dark.
    {"54;", {ev(813)}},
    {"54;", {ev(831, 1)}, 0, 0, 1, fd(100, 100)},
    {"54;", {ev(831, 1), ev(848, 1)}, 0, 0, 1, fd(100, 0)},
    {"54;", {ev(831, 1)}, 0, 0, 1, fd(100, 80)},
    {"54;", {ev(831, 1)}, 0, 0, 1, fd(44, 0)},
    {"54;", {ev(831, 1), ev(848, 1)}, 0, 0, 1, fd(44, 45)},
    {"54;", {ev(832, 1), ev(849, 1)}, 0, 0, 2, ls(100, 0)},
    {"54;",
     {ev(832, 1)},
     0,
     0,
     2,
     [] {
         ls(0, 0)();
         fd(100, 0)();
     }},
    {"54;", {ev(856, 1)}, 0, 0, 3},
    {"54;", {}, 0, 0, 4},
    // EFIS keys by side, the first officer's first, data 1.
    {"61;", {ev(842, 1), ev(825, 1)}},
    {"61;", {ev(825, 1)}, 1},
    {"61;", {ev(842, 1)}, 2},
    {"61;", {}, 3},
    {"62;", {ev(848, 1), ev(831, 1)}},
    {"63;", {ev(849, 1), ev(832, 1)}},
    {"64;", {ev(843, 1), ev(826, 1)}},
    {"65;", {ev(844, 1), ev(827, 1)}},
    {"66;", {ev(845, 1), ev(828, 1)}},
    {"67;", {ev(846, 1), ev(829, 1)}},
    {"68;", {ev(830, 1)}, 1},
    {"69;", {ev(839, 1), ev(822, 1)}},
    {"70;", {ev(840, 1)}, 2},
    {"101,1013;", {ev(837), ev(820)}},
    {"102;", {ev(838)}, 2},
    // ND mode: the setting of the position, the ECAM selector first on the alternate option.
    {"71;", {ev(851, 0), ev(834, 0)}},
    {"73;", {ev(855, 0), ev(834, 20)}, 1, 1},
    {"74;", {ev(855, 0), ev(851, 30), ev(834, 30)}, 0, 1},
    {"75;", {ev(851, 40), ev(834, 40)}},
    {"76;", {}},
    {"76;", {ev(855, 1)}, 0, 1},
    {"76;", {ev(855, 1)}, 1, 1},
    {"76;", {ev(855, 2)}, 2, 1},
    // NAVAID switches and the ND range.
    {"77;", {ev(852, 10), ev(835, 10)}},
    {"78;", {ev(852, 0), ev(835, 0)}},
    {"79;", {ev(852, 20)}, 2},
    {"80;", {ev(850, 0), ev(833, 0)}},
    {"85;", {ev(833, 50)}, 1},
    {"86;", {ev(853, 10), ev(836, 10)}},
    {"87;", {ev(853, 0), ev(836, 0)}},
    {"88;", {ev(853, 20), ev(836, 20)}},
    // The baro unit, key and report alike: only a side not in the unit asked for, where a
    // read-back of 1 is inHg and any other value hPa.
    {"103;", {ev(841), ev(824)}, 0, 0, 0, units(0, 0)},
    {"103;", {ev(824)}, 0, 0, 0, units(1, 0)},
    {"103;", {}, 0, 0, 0, units(1, 1)},
    {"104;", {ev(841)}, 0, 0, 0, units(1, 0)},
    {"104;", {}, 0, 0, 0, units(0, 5)},
    {"104;", {ev(824)}, 1, 0, 0, units(1, 1)},
    {"94;", {ev(841), ev(824)}, 0, 0, 0, units(0, 5)},
    {"94;", {}, 0, 0, 0, units(1, 1)},
    {"95;", {ev(841), ev(824)}, 0, 0, 0, units(1, 1)},
    {"95;", {}, 0, 0, 0, units(5, 0)},
    {"95;", {ev(841)}, 2, 0, 0, units(1, 0)},
    // Selector reports: each side only where its read-back differs from the position's setting.
    {"952;", {ev(834, 20)}, 0, 0, 0, sides(&FSL_EFIS_2_MODE_OUT, &FSL_EFIS_1_MODE_OUT, 20, 0)},
    {"950;", {}},
    {"954;", {ev(851, 40)}, 2},
    {"955;", {}, 0, 1},
    {"962;", {}, 1, 0, 0, sides(&FSL_EFIS_2_RANGE_OUT, &FSL_EFIS_1_RANGE_OUT, 0, 20)},
    {"962;", {ev(833, 20)}, 1, 0, 0, sides(&FSL_EFIS_2_RANGE_OUT, &FSL_EFIS_1_RANGE_OUT, 0, 30)},
    {"965;", {ev(850, 50), ev(833, 50)}},
    {"970;", {ev(835, 10)}, 0, 0, 0, sides(&FSL_EFIS_2_ADF1_OUT, &FSL_EFIS_1_ADF1_OUT, 10, 0)},
    {"971;", {}},
    {"972;", {ev(852, 20), ev(835, 20)}},
    {"980;", {}, 1, 0, 0, sides(&FSL_EFIS_2_ADF2_OUT, &FSL_EFIS_1_ADF2_OUT, 0, 10)},
    {"982;", {ev(853, 20), ev(836, 20)}},
    // Codes without an action.
    {"0;", {}},
    {"5;", {}},
    {"10;", {}},
    {"23;", {}},
    {"49;", {}},
    {"89;", {}},
    {"93;", {}},
    {"96;", {}},
    {"97;", {}},
    {"100;", {}},
    {"105;", {}},
    {"900;", {}},
    {"949;", {}},
    {"958;", {}},
    {"966;", {}},
    {"973;", {}},
    {"983;", {}},
    {"998;", {}},
    {"1000;", {}},
    // Without the EFIS module its codes do nothing; the FCU's reports still act.
    {"61;", {}, 0, 0, 0, [] {}, 0},
    {"94;", {}, 0, 0, 0, units(0, 0), 0},
    {"101,1013;", {}, 0, 0, 0, [] {}, 0},
    {"104;", {}, 0, 0, 0, units(1, 1), 0},
    {"960;", {}, 0, 0, 0, [] {}, 0},
    {"98;", {ev(819, 0)}, 0, 0, 0, altStep(10), 0},
};

TEST_F(FslInput, EachCodeSendsExactlyItsEvents) {
    expectEachCase(cases, fslStartState);
}

// Unlike the other families, a V/S knob push or pull leaves the display engine alone: no gate
// opens and no shadow changes.
TEST_F(FslInput, VsPushAndPullTouchNoGateAndNoShadow) {
    for (const char* message : {"19;", "20;"}) {
        SCOPED_TRACE(message);
        closeSendGates();
        for (std::size_t slot = 0; slot < out::count; ++slot)
            old_output[slot] = static_cast<std::int32_t>(slot) + 1;
        const OutputSlots fcu = old_output;
        const EfisSlots efis = old_output_EFIS;
        handle(message);
        EXPECT_EQ(old_output, fcu);
        EXPECT_EQ(old_output_EFIS, efis);
        EXPECT_EQ(SPD_send + MACH_send + HDG_send + ALT_send + VS_send + FPA_send + baro_send, 0);
    }
}

} // namespace
