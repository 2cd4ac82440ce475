// The FlyByWire code tables: each panel message, from the panel emulator through the loop step
// of either variant, as the simulator stand-in records the events and writes it receives, by
// aircraft, EFIS side, ND selector option, EXPED function and the read-backs the knobs and
// reports work from.
#include "tests/bridge/profiles/fbw/fbw_session.h"

#include <gtest/gtest.h>

#include "bridge/display/display_sender.h"
#include "bridge/display/send_state.h"
#include "bridge/panel/panel_input.h"
#include "tests/support/profile_input.h"

#include <functional>
#include <string>
#include <vector>

namespace fbw_test {
namespace {

using sky::test::Commands;

const auto none = [] {};
const std::string altitudeWrite = "write AUTOPILOT ALTITUDE LOCK VAR:3 ";

struct Case {
    const char* message;
    Commands expected;
    std::function<void()> state = none;
    Aircraft aircraft = Aircraft::A32nx;
    int side = 0;     // efis_c_status
    int selector = 0; // efis_s_status
    int exped = 0;    // EXPEDSTATUS
};

// Knob steps without values (older firmware), from read-backs that hold a selection.
const auto steps = [](std::function<void()> more = none) {
    return [more] {
        NEW_FIRMWARE = 0;
        SPD_FBW = 250;
        HDG_FBW = 270;
        VS_FBW = -700;
        FPA_FBW = -3;
        more();
    };
};

const std::vector<Case> classicCases = {
    // FCU keys.
    {"1;", {ev(208)}},
    {"2;", {ev(207)}},
    {"11;", {ev(215)}},
    {"12;", {ev(214)}},
    {"15;", {ev(217)}},
    {"16;", {ev(216)}},
    {"19;", {ev(219)}},
    {"20;", {ev(218)}},
    {"50;", {ev(211)}},
    {"51;", {ev(210)}},
    {"52;", {ev(221)}},
    {"53;", {ev(209)}},
    {"55;", {ev(220)}},
    {"56;", {ev(223)}},
    {"57;", {ev(225)}},
    {"58;", {ev(275)}},
    {"58;", {ev(626, 1), ev(627, 1)}, none, Aircraft::A380},
    {"58;", {ev(626, 0), ev(627, 0)}, [] { FBW_VV1 = 1; }, Aircraft::A380},
    {"62;", {ev(322)}, none, Aircraft::A32nx, 1},
    {"59;", {ev(222)}},
    {"60;", {ev(276)}},
    {"98;", {}, [] { ALTINC_FBW = 100; }},
    {"98;", {ev(222)}, [] { ALTINC_FBW = 1000; }},
    {"99;", {ev(276)}, [] { ALTINC_FBW = 100; }},
    {"99;", {}, [] { ALTINC_FBW = 1000; }},
    // EXPED by its function.
    {"54;", {ev(224)}},
    {"54;", {ev(322)}, none, Aircraft::A32nx, 0, 0, 1},
    {"54;", {ev(327), ev(326)}, none, Aircraft::A32nx, 0, 0, 2},
    {"54;", {ev(326)}, [] { LS2_FBW = 1; }, Aircraft::A32nx, 0, 0, 2},
    {"54;", {ev(640, 1), ev(636, 1)}, none, Aircraft::A380, 0, 0, 2},
    {"54;", {ev(640, 0), ev(636, 0)}, [] { FBW_A380_LS_CAPT = 1; }, Aircraft::A380, 0, 0, 2},
    {"54;", {ev(620, 1)}, none, Aircraft::A32nx, 0, 0, 3},
    {"54;", {}, none, Aircraft::A32nx, 0, 0, 4},
    // Heading knob: values, the simulator's steps, and the shadow wrapping round.
    {"3,275;", {ev(339, 275)}},
    {"4;", {ev(206)}, [] { NEW_FIRMWARE = 1; }},
    {"3;", {ev(205)}, steps([] { HDG_FBW = -1; })},
    {"3;", {ev(339, 0)}, steps([] { FBW_HDG_UPDATE = 359; })},
    {"4;", {ev(339, 359)}, steps([] { FBW_HDG_UPDATE = 0; })},
    // Speed knob.
    {"13,250;", {ev(338, 250)}, [] { FBW_SPD_UPDATE = 240; }},
    {"13,250;", {}, [] { FBW_SPD_UPDATE = 0; }}, // no selected speed shown yet
    {"14,78;", {ev(338, 78)}, [] { ISINMACH_FBW = 1; }},
    {"14,78;",
     {},
     [] {
         ISINMACH_FBW = 1;
         FBW_MACH_UPDATE = 100;
     }},
    {"14;", {ev(204)}, [] { NEW_FIRMWARE = 1; }},
    {"13;", {ev(203)}, steps([] { SPD_FBW = -1; })},
    {"13;", {ev(338, 399)}, steps([] { FBW_SPD_UPDATE = 399; })},
    {"14;", {ev(338, 100)}, steps([] { FBW_SPD_UPDATE = 100; })},
    {"13;", {ev(338, 99)}, steps([] {
         ISINMACH_FBW = 1;
         FBW_MACH_UPDATE = 99;
     })},
    {"14;", {ev(338, 10)}, steps([] {
         ISINMACH_FBW = 1;
         FBW_MACH_UPDATE = 10;
     })},
    // Altitude knob: the selected altitude written.
    {"17,12000;", {altitudeWrite + "12000"}},
    {"18;",
     {altitudeWrite + "12000"},
     [] {
         NEW_FIRMWARE = 1;
         ALT_value = 12000;
     }},
    {"17;", {altitudeWrite + "49000"}, steps([] {
         ALTINC_FBW = 1000;
         STOCK_ALT_UPDATE = 48500;
     })},
    {"18;", {altitudeWrite + "100"}, steps([] {
         ALTINC_FBW = 1000;
         STOCK_ALT_UPDATE = 600;
     })},
    {"17;", {altitudeWrite + "5100"}, steps([] {
         ALTINC_FBW = 100;
         STOCK_ALT_UPDATE = 5000;
     })},
    {"17;", {altitudeWrite + "5100"}, steps([] { STOCK_ALT_UPDATE = 5000; })}, // no answer yet
    // V/S knob.
    {"21,-1500;", {ev(340, -1500)}},
    {"22,-2500;", {ev(340, -25)}, [] { TRK_FBW = 1; }},
    {"21;", {ev(212)}, [] { NEW_FIRMWARE = 1; }},
    {"21;", {ev(212)}, steps([] { VS_FBW = 0; })},
    {"21;", {ev(340, 6000)}, steps([] { FBW_VS_UPDATE = 6000; })},
    {"22;", {ev(340, -6000)}, steps([] { FBW_VS_UPDATE = -5950; })},
    {"22;", {ev(213)}, steps([] {
         TRK_FBW = 1;
         FPA_FBW = 0;
     })},
    {"21;", {ev(340, 99)}, steps([] {
         TRK_FBW = 1;
         FBW_FPA_UPDATE = 99;
     })},
    {"22;", {ev(340, -99)}, steps([] {
         TRK_FBW = 1;
         FBW_FPA_UPDATE = -99;
     })},
    // EFIS keys by side and aircraft kind.
    {"61;", {ev(529), ev(492)}},
    {"61;", {ev(492)}, none, Aircraft::A32nx, 1},
    {"61;", {ev(529)}, none, Aircraft::A32nx, 2},
    {"61;", {ev(529), ev(492)}, none, Aircraft::A32nx, 7}, // a hand-edited side: both
    {"63;", {ev(327), ev(326)}},
    {"64;", {ev(530, 1), ev(435, 1)}},
    {"65;", {ev(530, 4), ev(435, 4)}},
    {"65;", {ev(530, 4), ev(435, 4)}, none, Aircraft::Headwind},
    {"65;", {ev(530, 3), ev(435, 3)}, none, Aircraft::Other},
    {"66;", {ev(435, 2)}, none, Aircraft::Other, 1},
    {"67;", {ev(530, 8)}, none, Aircraft::A32nx, 2},
    {"67;", {ev(530, 4)}, none, Aircraft::Other, 2},
    {"68;", {ev(530, 16), ev(435, 16)}},
    {"68;", {ev(530, 5), ev(435, 5)}, none, Aircraft::Other},
    {"63;", {ev(640, 1), ev(636, 1)}, [] { FBW_A380_LS_FO = 1; }, Aircraft::A380},
    {"63;", {ev(640, 0)}, [] { FBW_A380_LS_FO = 1; }, Aircraft::A380, 2},
    {"64;", {ev(641, 0), ev(637, 0)}, [] { FBW_A380_CSTR_CAPT = 1; }, Aircraft::A380},
    {"65;", {ev(643, 1), ev(639, 1)}, [] { FBW_A380_NDFILTER_CAPT = 2; }, Aircraft::A380},
    {"66;", {ev(643, 0), ev(639, 0)}, [] { FBW_A380_NDFILTER_CAPT = 2; }, Aircraft::A380},
    {"67;", {ev(639, 3)}, [] { FBW_A380_NDFILTER_FO = 3; }, Aircraft::A380, 1},
    {"68;", {ev(642, 0)}, [] { FBW_A380_ARPT_FO = 1; }, Aircraft::A380, 2},
    // Baro: the captain's EFIS only.
    {"69;", {ev(440, 2)}, none, Aircraft::A32nx, 2},
    {"69;", {ev(440, 1)}, none, Aircraft::A380},
    {"70;", {ev(440, 1)}},
    {"70;", {ev(440, 2)}, none, Aircraft::A380},
    {"101,2992;", {ev(444, 16211)}},
    {"102,1013;", {ev(444, 16208)}},
    {"101,2000;", {ev(444, 32000)}}, // 2000 is hPa
    {"101;", {ev(442)}},
    {"102;", {ev(443)}},
    {"101,2992;", {}, [] { EFIS_BAROMODE_FBW = 2; }}, // STD
    {"103;", {ev(441, 0)}},
    {"104;", {ev(441, 1)}},
    {"94;", {}, [] { EFIS_BAROSELECTOR_FBW = 0; }},
    {"94;", {ev(441, 0)}, [] { EFIS_BAROSELECTOR_FBW = 1; }},
    {"95;", {ev(441, 1)}},
    // ND mode, range and NAVAIDs.
    {"71;", {ev(531, 0), ev(436, 0)}},
    {"72;", {ev(531, 1), ev(436, 1), ev(501, 1)}, none, Aircraft::A32nx, 0, 1},
    {"74;", {ev(436, 3)}, none, Aircraft::A32nx, 1},
    {"76;", {ev(531, 4), ev(436, 4)}},
    {"76;", {ev(501, 2)}, none, Aircraft::A32nx, 2, 1},
    {"76;", {ev(501, 0)}, none, Aircraft::A32nx, 0, 1},
    {"80;", {ev(532, 0), ev(437, 0)}},
    {"85;", {ev(532, 5)}, none, Aircraft::A32nx, 2},
    {"85;", {ev(532, 6), ev(437, 6)}, none, Aircraft::A380},
    {"77;", {ev(533, 0), ev(438, 0)}},
    {"78;", {ev(533, 1), ev(438, 1)}},
    {"88;", {ev(534, 2), ev(439, 2)}},
    {"78;", {}, none, Aircraft::A380},
    {"87;", {}, none, Aircraft::A380},
    // Reports: each side only where its read-back differs; 950, 954, 955 and 981 captain first.
    {"950;", {ev(436, 0), ev(531, 0)}, [] { FBW_ECAM_NDMODE = EFIS_NDMODE_FBW = 3; }},
    {"951;", {ev(531, 1), ev(436, 1)}},
    {"952;", {ev(436, 2)}, [] { FBW_ECAM_NDMODE = 2; }},
    {"954;", {ev(436, 4), ev(531, 4)}},
    {"955;", {}},
    {"955;", {ev(501, 0), ev(436, 4), ev(531, 4)}, [] { FBW_ND = 2; }, Aircraft::A32nx, 0, 1},
    {"955;", {ev(531, 4)}, [] { FBW_ND = 2; }, Aircraft::A32nx, 2, 1},
    {"955;", {ev(501, 2)}, [] { FBW_ECAM_NDMODE = 4; }, Aircraft::A32nx, 2, 1},
    {"955;", {}, none, Aircraft::A380, 0, 1},
    {"962;", {ev(532, 2), ev(437, 2)}},
    {"962;", {ev(532, 3)}, [] { EFIS_NDRANGE_FBW = 3; }, Aircraft::A380},
    {"970;",
     {ev(438, 0)},
     [] {
         FBW_ECAM_NAVAID_1 = 0;
         EFIS_NAVAID_1_FBW = 2;
     }},
    {"971;", {ev(533, 1), ev(438, 1)}},
    {"981;", {ev(439, 1), ev(534, 1)}},
    {"971;", {}, none, Aircraft::A380},
    {"981;", {}, none, Aircraft::A380},
    {"982;", {ev(439, 2)}, [] { FBW_ECAM_NAVAID_2 = 2; }, Aircraft::A380, 0},
    // Codes without a row.
    {"5;", {}},
    {"89;", {}},
    {"100;", {}},
    {"956;", {}},
    {"983;", {}},
};

const std::vector<Case> newCases = {
    // Shared with the classic table.
    {"1;", {ev(208)}},
    {"3,275;", {ev(339, 275)}},
    {"3;", {ev(339, 0)}, steps([] { FBW_HDG_UPDATE = 359; })},
    {"19;", {ev(219)}},
    {"61;", {ev(529), ev(492)}},
    {"61;", {ev(529), ev(492)}, none, Aircraft::A32nx, 7},
    // Speed knob with the new mode read-back; the Headwind in Mach takes the simulator's steps.
    {"14,78;", {ev(338, 78)}, [] { FBW_FCU_SPD_MACH = 1; }},
    {"14,78;",
     {},
     [] {
         ISINMACH_FBW = 1; // the classic read-back is not the new variant's
         FBW_SPD_UPDATE = 0;
     }},
    {"13,80;", {ev(203)}, [] { FBW_FCU_SPD_MACH = 1; }, Aircraft::Headwind},
    {"14;", {ev(204)}, steps([] { FBW_FCU_SPD_MACH = 1; }), Aircraft::Headwind},
    {"13,250;", {ev(338, 250)}, [] { FBW_SPD_UPDATE = 250; }, Aircraft::Headwind},
    {"13;", {ev(338, 99)}, steps([] {
         FBW_FCU_SPD_MACH = 1;
         FBW_MACH_UPDATE = 99;
     })},
    {"14;", {ev(338, 10)}, steps([] {
         FBW_FCU_SPD_MACH = 1;
         FBW_MACH_UPDATE = 11;
     })},
    // Altitude: the add-on's set event from the aircraft's selection.
    {"17,12000;", {ev(727, 12000)}},
    {"18;",
     {ev(727, 12000)},
     [] {
         NEW_FIRMWARE = 1;
         ALT_value = 12000;
     }},
    {"17;", {ev(727, 49000)}, steps([] {
         FBW_FCU_ALT_INC = 1;
         FBW_FCU_ALT = 48500;
     })},
    {"18;", {ev(727, 100)}, steps([] {
         FBW_FCU_ALT_INC = 0;
         FBW_FCU_ALT = 150;
     })},
    // V/S with the new mode read-back.
    {"22,-2500;", {ev(340, -25)}, [] { FBW_FCU_HDG_TRK = 1; }},
    {"22,-2500;", {ev(340, -2500)}, [] { TRK_FBW = 1; }},
    // Keys.
    {"54;", {ev(224)}},
    {"54;", {ev(706), ev(705)}, none, Aircraft::A32nx, 0, 0, 1},
    {"54;", {ev(705)}, [] { FBW_EFIS_R_FD = 1; }, Aircraft::A32nx, 0, 0, 1},
    {"54;", {ev(707)}, [] { FBW_EFIS_L_LS = 1; }, Aircraft::A32nx, 0, 0, 2},
    {"54;", {ev(708), ev(707)}, none, Aircraft::A32nx, 0, 0, 2},
    {"54;", {ev(620, 1)}, none, Aircraft::A32nx, 0, 0, 3},
    {"58;", {ev(857)}},
    {"59;", {ev(728, 0)}},
    {"60;", {ev(728, 1)}},
    {"98;", {ev(728, 0)}, [] { FBW_FCU_ALT_INC = 1; }},
    {"98;", {}, [] { FBW_FCU_ALT_INC = 0; }},
    {"99;", {ev(728, 1)}, [] { FBW_FCU_ALT_INC = 0; }},
    {"99;", {}, [] { FBW_FCU_ALT_INC = 1; }},
    {"62;", {ev(705), ev(706)}},
    {"62;", {ev(706)}, none, Aircraft::A32nx, 2},
    {"63;", {ev(707), ev(708)}},
    {"64;", {ev(709), ev(710)}},
    {"65;", {ev(711), ev(712)}},
    {"66;", {ev(713), ev(714)}},
    {"67;", {ev(715), ev(716)}},
    {"68;", {ev(717), ev(718)}, none, Aircraft::A32nx, 7},
    {"68;", {ev(717)}, none, Aircraft::A32nx, 1},
    // Baro per side.
    {"69;", {ev(738), ev(736)}},
    {"70;", {ev(737)}, none, Aircraft::A32nx, 1},
    {"69;", {}, none, Aircraft::A32nx, 7},
    {"101,2992;",
     {ev(702, 16213), ev(701, 16213)},
     [] { FBW_EFIS_L_BAROMODE = FBW_EFIS_R_BAROMODE = 1; }},
    {"102,1013;", {ev(701, 16208)}, [] { FBW_EFIS_L_BAROMODE = 2; }},
    {"101;", {ev(442), ev(442)}, [] { FBW_EFIS_L_BAROMODE = FBW_EFIS_R_BAROMODE = 2; }},
    {"101;", {ev(442)}, [] { FBW_EFIS_R_BAROMODE = 1; }}, // the captain in STD
    {"101;", {}, [] { FBW_EFIS_L_BAROMODE = FBW_EFIS_R_BAROMODE = 2; }, Aircraft::A32nx, 7},
    {"103;", {ev(704, 1), ev(703, 1)}},
    {"104;", {ev(704, 0)}, none, Aircraft::A32nx, 2},
    {"94;", {ev(703, 1)}, [] { FBW_EFIS_R_HGHPA = 2; }},
    {"95;", {ev(704, 0)}, [] { FBW_EFIS_L_HGHPA = 1; }},
    // ND mode, range and NAVAIDs.
    {"71;", {ev(720, 0), ev(719, 0)}},
    {"72;", {ev(720, 1), ev(719, 1)}, none, Aircraft::A32nx, 7},
    {"73;", {}, none, Aircraft::A32nx, 7},
    {"75;", {ev(720, 4), ev(719, 4), ev(501, 1)}, none, Aircraft::A32nx, 0, 1},
    {"76;", {ev(720, 4), ev(719, 4)}},
    {"76;", {ev(720, 5), ev(719, 5)}, none, Aircraft::Headwind},
    {"76;", {ev(501, 2)}, none, Aircraft::A32nx, 2, 1},
    {"81;", {ev(722, 1), ev(721, 1)}},
    {"79;", {ev(723, 2)}, none, Aircraft::A32nx, 1},
    {"87;", {ev(726, 1), ev(725, 1)}},
    // Reports.
    {"951;", {ev(720, 1)}, [] { FBW_EFIS_L_NDMODE = 1; }},
    {"954;", {ev(720, 4), ev(719, 4)}},
    {"955;", {}},
    {"955;", {ev(501, 0)}, [] { FBW_ND = 2; }, Aircraft::A32nx, 0, 1},
    {"955;", {}, [] { FBW_ND = 2; }, Aircraft::A32nx, 2, 1},
    {"963;", {ev(722, 3)}, [] { FBW_EFIS_L_NDRANGE = 3; }},
    {"972;", {ev(724, 2), ev(723, 2)}},
    {"980;", {}, none, Aircraft::A32nx, 7},
};

class FbwInput : public sky::test::ProfileInput {
  protected:
    FbwInput(void (*loop)(), DispatchProc dispatch, std::vector<int> burst)
        : ProfileInput(11, R"({"addon": {"installed": false}})", {loop, dispatch, burst}) {}

    void SetUp() override {
        ProfileInput::SetUp();
        if (HasFatalFailure()) return;
        startState();
    }
    void TearDown() override {
        startState();
        ProfileInput::TearDown();
    }

    // Every read-back 0, the knob shadows and values as a fresh start leaves them.
    static void startState() {
        fbw_test::startState();
        NEW_FIRMWARE = 1;
        FBW_SPD_UPDATE = FBW_MACH_UPDATE = FBW_HDG_UPDATE = FBW_VS_UPDATE = FBW_FPA_UPDATE = 0;
        STOCK_ALT_UPDATE = 0;
        ALT_value = 0;
    }

    // The message handled on `aircraft` (the stand-in's empty model would clear the flags the
    // identification set, so a sequence of messages names its aircraft each time).
    Commands on(Aircraft aircraft, const std::string& message) {
        load(aircraft);
        return handle(message);
    }

    void runCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.message) + " aircraft " +
                         std::to_string(static_cast<int>(c.aircraft)) + " side " +
                         std::to_string(c.side) + " selector " + std::to_string(c.selector) +
                         " exped " + std::to_string(c.exped));
            startState();
            load(c.aircraft);
            efis_c_status.store(c.side);
            efis_s_status.store(c.selector);
            EXPEDSTATUS.store(c.exped);
            c.state();
            EXPECT_EQ(handle(c.message), c.expected);
        }
    }
};

class FbwClassicInput : public FbwInput {
  protected:
    FbwClassicInput() : FbwInput(loop_fbw, dispatchRoutinefbw, classicBurstAreas) {}
};
class FbwNewInput : public FbwInput {
  protected:
    FbwNewInput() : FbwInput(loop_fbw_new, dispatchRoutinefbw_new, newBurstAreas) {}
};

TEST_F(FbwClassicInput, EachCodeSendsExactlyItsEvents) {
    runCases(classicCases);
}

TEST_F(FbwNewInput, EachCodeSendsExactlyItsEvents) {
    runCases(newCases);
}

// The A380's ND zoom over several messages: the sixth mode position engages it, the range knob
// then picks zoom levels, the first two positions leave it with its range restored.
TEST_F(FbwClassicInput, A380ZoomInRangeAndOut) {
    EXPECT_EQ(on(Aircraft::A380, "76;"),
              (Commands{ev(532, 0), ev(437, 0), ev(650, 0), ev(651, 0)}));
    EXPECT_EQ(on(Aircraft::A380, "85;"),
              (Commands{ev(532, 0), ev(437, 0), ev(650, 4), ev(651, 4)}));
    EXPECT_EQ(on(Aircraft::A380, "71;"),
              (Commands{ev(651, 4), ev(532, 6), ev(650, 4), ev(437, 6), ev(531, 0), ev(436, 0)}));
    EXPECT_EQ(FBW_ZOOM, 0);
    EXPECT_EQ(on(Aircraft::A380, "72;"), (Commands{ev(531, 1), ev(436, 1)}));
}

TEST_F(FbwClassicInput, A380ZoomOnOneSideAndModesThatKeepIt) {
    efis_c_status.store(2);
    EXPECT_EQ(on(Aircraft::A380, "76;"), (Commands{ev(532, 0), ev(651, 0)}));
    EXPECT_EQ(on(Aircraft::A380, "75;"), Commands{ev(531, 4)});
    EXPECT_EQ(on(Aircraft::A380, "962;"), Commands{}); // range reports are silent in zoom
    EXPECT_EQ(FBW_RANGE, 3);
    EXPECT_EQ(on(Aircraft::A380, "82;"), (Commands{ev(532, 0), ev(651, 2)}));
    efis_c_status.store(1);
    EXPECT_EQ(on(Aircraft::A380, "72;"), (Commands{ev(650, 4), ev(437, 3), ev(436, 1)}));
}

// After an A380 flight left in zoom, the first mode position 1 or 2 on the new variant leaves
// it once.
TEST_F(FbwNewInput, ZoomLeftByTheA380IsLeftOnce) {
    FBW_ZOOM = 1;
    FBW_RANGE = 6;
    EXPECT_EQ(handle("71;"),
              (Commands{ev(651, 4), ev(532, 6), ev(650, 4), ev(437, 6), ev(720, 0), ev(719, 0)}));
    EXPECT_EQ(handle("71;"), (Commands{ev(720, 0), ev(719, 0)}));
}

// Two quick single steps before the aircraft's answer send the same altitude.
TEST_F(FbwNewInput, AltitudeStepsStartFromTheAircraftsSelection) {
    NEW_FIRMWARE = 0;
    FBW_FCU_ALT = 5000;
    EXPECT_EQ(handle("17;"), Commands{ev(727, 5100)});
    EXPECT_EQ(handle("17;"), Commands{ev(727, 5100)});
    EXPECT_EQ(STOCK_ALT_UPDATE, 5100);
}

// A V/S push or pull makes the V/S and FPA go to the panel again at once: it opens the V/S gate
// and marks both values stale.
TEST_F(FbwClassicInput, VsPushAndPullReopenTheVsWindow) {
    for (const char* message : {"19;", "20;"}) {
        SCOPED_TRACE(message);
        closeSendGates();
        old_output.fill(5);
        OutputSlots expected = old_output;
        expected[out::vs] = expected[out::fpa] = 999;
        handle(message);
        EXPECT_EQ(old_output, expected);
        EXPECT_EQ(VS_send, 1);
        EXPECT_EQ(SPD_send + MACH_send + HDG_send + ALT_send + FPA_send + baro_send, 0);
    }
}

} // namespace
} // namespace fbw_test
