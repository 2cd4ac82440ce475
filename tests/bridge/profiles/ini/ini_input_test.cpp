// The iniBuilds code table: each panel message, from the panel emulator through the iniBuilds
// loop step, as the simulator stand-in records the events it receives, by the aircraft
// variant, the EXPED key's function, the EFIS side, the ND selector option, the knob caches the
// display sender keeps and the values the reports compare with.
#include "bridge/profiles/ini/ini.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/profiles/profile_table.h"
#include "tests/bridge/profiles/ini/ini_session.h"
#include "tests/support/profile_input.h"

namespace {

using ini_test::ev;
using ini_test::Variant;
using sky::test::Commands;

// An event the iniBuilds code table never sends (it sends the one the other families' marker
// uses): the marker behind each message's events.
constexpr int markerEvent = sky::catalogue::eventId(620, "EVENT_FBW_toconf");

const std::vector<int> iniBurstAreas = {
    277, 19,  46,  47,  48,  57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,
    70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  118, 112, 113, 114, 115,
    116, 117, 119, 120, 121, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 165, 179, 278, 279, 280, 281, 282, 283, 284};

using State = std::function<void()>;

struct Case {
    const char* message;
    Commands expected;
    State state = [] {};
    Variant variant = Variant::A320;
    int exped = 0;    // EXPEDSTATUS
    int side = 0;     // efis_c_status: 0 both, 1 captain, 2 first officer
    int selector = 0; // efis_s_status: 0 default, 1 alternate
    int module = 1;   // EFIS_connected
};

class IniInput : public sky::test::ProfileInput {
  protected:
    IniInput()
        : ProfileInput(11, R"({"addon": {"installed": false}})",
                       {loop_INI, dispatchRoutineINI, iniBurstAreas, markerEvent}) {}

    void SetUp() override {
        ProfileInput::SetUp();
        if (HasFatalFailure()) return;
        ini_test::iniTestStart();
    }

    void run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                std::string(c.message) + " variant " + std::to_string(static_cast<int>(c.variant)) +
                " exped " + std::to_string(c.exped) + " side " + std::to_string(c.side) +
                " selector " + std::to_string(c.selector) + " module " + std::to_string(c.module));
            ini_test::iniTestStart();
            ini_test::setVariant(c.variant);
            EXPEDSTATUS.store(c.exped);
            efis_c_status.store(c.side);
            efis_s_status.store(c.selector);
            EFIS_connected.store(c.module);
            if (c.state) c.state();
            EXPECT_EQ(handle(c.message), c.expected);
        }
    }
};

// ---- state makers ---------------------------------------------------------------------------

const auto setTo = [](int& value, int v) { return [&value, v] { value = v; }; };
const auto both = [](int& fo, int& captain, int foValue, int captainValue) {
    return [&fo, &captain, foValue, captainValue] {
        fo = foValue;
        captain = captainValue;
    };
};
// A window showing `value` in the knob cache (the display sender's write).
const auto shown = [](float& cache, int& flag, float value) {
    return [&cache, &flag, value] {
        cache = value;
        flag = 1;
    };
};
const State trkMode = [] { A320v2_HDGTRK = 1; };
const State machMode = [] { A320v2_ISINMACH = 1; };

// ---- the FCU ------------------------------------------------------------------------------

const std::vector<Case> fcuCases = {
    // Keys.
    {"1;", {ev(397)}},
    {"2;", {ev(396)}},
    {"11;", {ev(399)}},
    {"12;", {ev(398)}},
    {"15;", {ev(401)}},
    {"16;", {ev(400)}},
    {"19;", {ev(403)}},
    {"20;", {ev(402)}},
    {"50;", {ev(407)}},
    {"51;", {ev(408)}},
    {"52;", {ev(409)}},
    {"53;", {ev(410)}},
    {"55;", {ev(411)}},
    {"56;", {ev(406)}},
    {"57;", {ev(405)}},
    {"58;", {ev(404)}},
    // The ALT step switch and its reports: only where the aircraft differs.
    {"59;", {ev(412)}, setTo(A320v2_ALTINC, 1)},
    {"59;", {}, setTo(A320v2_ALTINC, 0)},
    {"60;", {ev(412)}, setTo(A320v2_ALTINC, 0)},
    {"60;", {}, setTo(A320v2_ALTINC, 1)},
    {"98;", {}, setTo(A320v2_ALTINC, 0)},
    {"98;", {ev(412)}, setTo(A320v2_ALTINC, 1)},
    {"99;", {ev(412)}, setTo(A320v2_ALTINC, 0)},
    {"99;", {}, setTo(A320v2_ALTINC, 1)},
    // The EXPED key by its function and the variant.
    {"54;", {ev(653, 1)}, {}, Variant::A350},
    {"54;", {ev(653, 1)}, {}, Variant::Beluga},
    {"54;", {ev(653, 1)}, {}, Variant::A330},
    {"54;", {ev(413)}, {}, Variant::A320},
    {"54;", {ev(872, 0)}, setTo(A320v2_FD1, 1), Variant::A350, 1},
    {"54;", {ev(872, 1)}, setTo(A320v2_FD1, 0), Variant::A350, 1},
    {"54;", {ev(418)}, setTo(A320v2_FD1, 1), Variant::Beluga, 1},
    {"54;", {ev(414)}, setTo(A320v2_FD1, 0), Variant::A320, 1},
    {"54;", {ev(420)}, setTo(A320v2_LS1, 1), Variant::A350, 2},
    {"54;", {ev(416)}, setTo(A320v2_LS1, 0), Variant::A320, 2},
    {"54;", {ev(619)}, {}, Variant::A330, 3},
    {"54;", {}, {}, Variant::A320, 4},
    // Heading knob: the panel's value, else the cache of the window's mode, else INC/DEC.
    {"3,275;", {ev(383, 275)}, shown(A320v2_HDG_set, A320v2_INITHDG, 100)},
    {"4,90;", {ev(385, 90)}, trkMode},
    {"3;", {ev(383, 360)}, shown(A320v2_HDG_set, A320v2_INITHDG, 359)},
    {"4;", {ev(383, 0)}, shown(A320v2_HDG_set, A320v2_INITHDG, 1)},
    {"4;", {ev(383, 359)}, shown(A320v2_HDG_set, A320v2_INITHDG, 0)},
    {"4;", {ev(385, 9)}, [] { trkMode(), shown(A320v2_TRK_set, A320v2_INITTRK, 10)(); }},
    {"3;", {ev(390)}},
    {"4;", {ev(391)}},
    {"3;", {ev(390)}, [] { trkMode(), shown(A320v2_HDG_set, A320v2_INITHDG, 10)(); }},
    // Speed knob.
    {"13,250;", {ev(382, 250)}},
    {"13,250;", {ev(381, 250)}, setTo(A320v2_MANAGEDSPD, 1)},
    {"13,78;", {ev(382, 78)}, machMode},
    // Going up any non-zero managed state counts, going down only 1.
    {"13,250;", {ev(381, 250)}, setTo(A320v2_MANAGEDSPD, 2)},
    {"14,250;", {ev(382, 250)}, setTo(A320v2_MANAGEDSPD, 2)},
    {"14,78;", {ev(382, 78)}, setTo(A320v2_ISINMACH, 2)},
    {"13;", {ev(382, 399)}, shown(A320v2_SPD_set, A320v2_INITSPD, 399)},
    {"14;", {ev(382, 249)}, shown(A320v2_SPD_set, A320v2_INITSPD, 250)},
    {"14;", {ev(382, 100)}, shown(A320v2_SPD_set, A320v2_INITSPD, 100)},
    {"14;", {ev(382, 10)}, [] { machMode(), shown(A320v2_MACH_set, A320v2_INITMACH, 10)(); }},
    {"13;", {ev(382, 99)}, [] { machMode(), shown(A320v2_MACH_set, A320v2_INITMACH, 99)(); }},
    {"13;", {ev(382, 79)}, [] { machMode(), shown(A320v2_MACH_set, A320v2_INITMACH, 78)(); }},
    {"13;", {ev(388)}, [] { machMode(), shown(A320v2_SPD_set, A320v2_INITSPD, 250)(); }},
    {"14;", {ev(389)}},
    {"13;",
     {ev(381, 281)},
     [] {
         shown(A320v2_SPD_set, A320v2_INITSPD, 250)();
         A320v2_MANAGEDSPD = 1;
         A320v2_SPD_dash_update = 280;
     }},
    // Altitude knob: the panel's value, else the cache in the aircraft's steps; no flag.
    {"17,12000;", {ev(384, 12000)}},
    {"17;", {ev(384, 13000)}, [] { A320v2_ALT_set = 12340, A320v2_ALTINC = 1; }},
    {"18;", {ev(384, 11000)}, [] { A320v2_ALT_set = 12340, A320v2_ALTINC = 1; }},
    {"17;", {ev(384, 12440)}, [] { A320v2_ALT_set = 12340; }},
    {"18;", {ev(384, 0)}},
    {"17;", {ev(384, 49000)}, [] { A320v2_ALT_set = 48700, A320v2_ALTINC = 1; }},
    // V/S knob (FPA in TRK mode); a blank FPA window takes nothing.
    {"21,-700;", {ev(386, -700)}},
    {"22,-2500;", {ev(387, -2500)}, trkMode},
    {"21,100;", {}, [] { trkMode(), A320v2_VSDASH = 3; }},
    {"21;", {}, [] { trkMode(), shown(A320v2_FPA_set, A320v2_INITFPA, 0)(), A320v2_VSDASH = 3; }},
    {"21;", {ev(386, 6000)}, shown(A320v2_VS_set, A320v2_INITVS, 5950)},
    {"22;", {ev(386, -6000)}, shown(A320v2_VS_set, A320v2_INITVS, -6000)},
    {"22;", {ev(386, -100)}, shown(A320v2_VS_set, A320v2_INITVS, 0)},
    {"21;", {ev(394)}},
    {"22;", {ev(395)}, trkMode},
    {"21;", {ev(387, 9900)}, [] { trkMode(), shown(A320v2_FPA_set, A320v2_INITFPA, 9850)(); }},
    {"22;", {ev(387, -9900)}, [] { trkMode(), shown(A320v2_FPA_set, A320v2_INITFPA, -9900)(); }},
    // Codes without an action.
    {"0;", {}},
    {"5;", {}},
    {"23;", {}},
    {"96;", {}},
    {"100;", {}},
    {"1000;", {}},
};

TEST_F(IniInput, EachFcuCodeSendsExactlyItsEvents) {
    run(fcuCases);
}

// Steps faster than the display build on each other: each advances the cache.
TEST_F(IniInput, KnobStepsWithoutValuesBuildOnThePredictedWindow) {
    const struct {
        const char* what;
        State state;
        std::vector<const char*> messages;
        Commands expected;
    } sequences[] = {
        {"heading up past 359",
         shown(A320v2_HDG_set, A320v2_INITHDG, 359),
         {"3;", "3;"},
         {ev(383, 360), ev(383, 1)}},
        {"heading down past 1",
         shown(A320v2_HDG_set, A320v2_INITHDG, 1),
         {"4;", "4;"},
         {ev(383, 0), ev(383, 359)}},
        {"speed",
         shown(A320v2_SPD_set, A320v2_INITSPD, 250),
         {"13;", "13;", "14;"},
         {ev(382, 251), ev(382, 252), ev(382, 251)}},
        {"managed speed waits for the aircraft's preset",
         [] {
             shown(A320v2_SPD_set, A320v2_INITSPD, 250)();
             A320v2_MANAGEDSPD = 1;
             A320v2_SPD_dash_update = 280;
         },
         {"13;", "13;"},
         {ev(381, 281), ev(381, 281)}},
        {"altitude", [] { A320v2_ALT_set = 5000; }, {"17;", "17;"}, {ev(384, 5100), ev(384, 5200)}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.what);
        ini_test::iniTestStart();
        s.state();
        Commands got;
        for (const char* m : s.messages)
            for (auto& c : handle(m)) got.push_back(c);
        EXPECT_EQ(got, s.expected);
    }
    // A dashed window leaves the cache alone.
    ini_test::iniTestStart();
    A320v2_HDG_set = 123;
    EXPECT_EQ(handle("3;"), Commands{ev(390)});
    EXPECT_EQ(A320v2_HDG_set, 123);
}

// A V/S knob push or pull makes the V/S and FPA go to the panel again at once: it opens the
// V/S gate and marks the two values stale, and touches nothing else of the display engine.
TEST_F(IniInput, VsPushAndPullMakeTheSenderResendBothWindows) {
    for (const char* message : {"19;", "20;"}) {
        SCOPED_TRACE(message);
        closeSendGates();
        for (std::size_t slot = 0; slot < out::count; ++slot)
            old_output[slot] = static_cast<std::int32_t>(slot) + 1;
        OutputSlots expected = old_output;
        expected[out::vs] = expected[out::fpa] = 999;
        handle(message);
        EXPECT_EQ(old_output, expected);
        EXPECT_EQ(VS_send, 1);
        EXPECT_EQ(SPD_send + MACH_send + HDG_send + ALT_send + FPA_send + baro_send, 0);
    }
}

// ---- the EFIS module and the ND -----------------------------------------------------------

const auto zoomed = [](State more = [] {}) {
    return [more] {
        ZOOM = 1;
        more();
    };
};
const auto ranges = [](int fo, int captain) {
    return both(INI_ECAM_NDRANGE, INI_EFIS_NDRANGE, fo, captain);
};
const auto vor1 = [](int fo, int captain) {
    return both(INI_VOR1_FO_OUT, INI_VOR1_CP_OUT, fo, captain);
};
const State captainStd = [] { INI_EFIS_BAROMODE = 3; };

const std::vector<Case> efisCases = {
    // Keys and switches by side: the first officer's first.
    {"61;", {ev(616, 1), ev(603, 1)}},
    {"61;", {ev(603, 1)}, {}, Variant::A320, 0, 1},
    {"61;", {ev(616, 1)}, {}, Variant::A320, 0, 2},
    {"61;", {}, {}, Variant::A320, 0, 3},
    {"64;", {ev(604, 1), ev(591, 1)}},
    {"65;", {ev(605, 1), ev(592, 1)}},
    {"66;", {ev(606, 1), ev(593, 1)}},
    {"67;", {ev(607, 1), ev(594, 1)}},
    {"68;", {ev(608, 1), ev(595, 1)}},
    {"69;", {ev(613, 1), ev(600, 1)}},
    {"70;", {ev(614, 1)}, {}, Variant::A350, 0, 2},
    {"103;", {ev(615, 0), ev(602, 0)}},
    {"104;", {ev(615, 1), ev(602, 1)}},
    {"104;", {ev(602, 1)}, {}, Variant::A320, 0, 1},
    // FD: one event on the A350, else each side by its state, captain first; LS likewise.
    {"62;", {ev(872, 0)}, setTo(A320v2_FD1, 1), Variant::A350},
    {"62;", {ev(872, 1)}, {}, Variant::A350, 0, 2},
    {"62;", {ev(418), ev(415)}, setTo(A320v2_FD1, 1)},
    {"62;", {ev(419)}, setTo(A320v2_FD2, 1), Variant::Beluga, 0, 2},
    {"63;", {ev(416), ev(421)}, setTo(A320v2_LS2, 1), Variant::A350},
    {"63;", {ev(420)}, setTo(A320v2_LS1, 1), Variant::A320, 0, 1},
    // ND mode; with the alternate option the ND selector first.
    {"73;", {ev(609, 2), ev(596, 2)}},
    {"73;", {ev(617, 1), ev(609, 2), ev(596, 2)}, {}, Variant::A320, 0, 0, 1},
    {"71;", {ev(609, 0), ev(596, 0)}, zoomed()},
    {"74;", {ev(609, 3), ev(596, 3)}, zoomed(), Variant::A350},
    {"76;", {ev(609, 4), ev(596, 4)}},
    {"76;", {ev(609, 5), ev(596, 5)}, {}, Variant::Beluga},
    {"76;", {ev(596, 5)}, {}, Variant::A330, 0, 1},
    {"76;", {ev(617, 2)}, {}, Variant::A320, 0, 2, 1},
    {"76;", {ev(617, 0)}, {}, Variant::A330, 0, 0, 1},
    {"76;", {ev(610, 4), ev(597, 4)}, setTo(INI_EFIS_NDRANGE, 10), Variant::A350},
    // ND range; the A350's normal ranges are 5 to 10.
    {"82;", {ev(610, 2), ev(597, 2)}},
    {"82;", {ev(610, 7), ev(597, 7)}, {}, Variant::A350},
    {"85;", {ev(597, 10)}, {}, Variant::A350, 0, 1},
    {"85;", {ev(610, 4), ev(597, 4)}, zoomed(), Variant::A350},
    // NAVAID switches; the A350 toggles a VOR only where it differs, captain first.
    {"77;", {ev(611, 1), ev(598, 1)}},
    {"78;", {ev(611, 0), ev(598, 0)}},
    {"88;", {ev(612, 2), ev(599, 2)}},
    {"86;", {ev(599, 1)}, {}, Variant::Beluga, 0, 1},
    {"79;", {ev(867, 1)}, vor1(1, 0), Variant::A350},
    {"77;", {ev(867, 1), ev(869, 1)}, vor1(1, 1), Variant::A350},
    {"78;", {}, vor1(0, 0), Variant::A350},
    {"88;", {ev(870, 1)}, {}, Variant::A350, 0, 2},
    // Baro knob: the value only, captain first, a side in STD skipped.
    {"101,2992;", {ev(444, 16216), ev(623, 16216)}},
    {"101,2992;", {ev(623, 16216)}, captainStd},
    {"102,1013;", {ev(444, 16208), ev(623, 16208)}, {}, Variant::A350},
    {"102,1013;", {}, setTo(INI_ECAM_BAROMODE, 3), Variant::A320, 0, 2},
    {"101;", {}},
    // Reports: when either driven side differs, every driven side.
    {"94;", {ev(615, 0), ev(602, 0)}, both(INI_ECAM_HGHPA, INI_EFIS_HGHPA, 1, 0)},
    {"95;", {}, both(INI_ECAM_HGHPA, INI_EFIS_HGHPA, 1, 1)},
    {"94;", {}, both(INI_ECAM_HGHPA, INI_EFIS_HGHPA, 1, 0), Variant::A320, 0, 1},
    {"952;", {ev(596, 2), ev(609, 2)}, both(INI_ECAM_NDMODE, INI_EFIS_NDMODE, 0, 2)},
    {"955;", {}, {}, Variant::A350, 0, 0, 1},
    {"955;", {ev(617, 2)}, {}, Variant::A320, 0, 2, 1},
    {"955;", {}, setTo(INI_ND, 2), Variant::A320, 0, 2, 1},
    {"955;", {ev(617, 0)}, setTo(INI_ND, 1), Variant::A320, 0, 0, 1},
    {"955;", {ev(596, 5), ev(609, 5)}, {}, Variant::Beluga},
    {"955;", {}},
    {"962;", {}, ranges(2, 2)},
    {"962;", {ev(610, 2), ev(597, 2)}, ranges(1, 2)},
    {"962;", {}, ranges(7, 7), Variant::A350},
    {"962;", {ev(610, 7), ev(597, 7)}, ranges(7, 6), Variant::A350},
    {"965;", {}, zoomed(ranges(4, 4)), Variant::A350},
    {"965;", {ev(610, 4), ev(597, 4)}, zoomed(ranges(4, 2)), Variant::A350},
    {"970;", {}, both(INI_ECAM_NAVAID1, INI_EFIS_NAVAID1, 1, 1)},
    {"972;", {ev(611, 2), ev(598, 2)}},
    {"972;", {ev(869, 1)}, vor1(0, 1), Variant::A350},
    {"970;", {ev(869, 1), ev(867, 1)}, vor1(1, 1), Variant::A350},
    {"982;", {ev(870, 1), ev(868, 1)}, {}, Variant::A350},
    // Without the EFIS module its codes do nothing.
    {"61;", {}, {}, Variant::A320, 0, 0, 0, 0},
    {"101,1013;", {}, {}, Variant::A320, 0, 0, 0, 0},
    {"76;", {}, setTo(INI_EFIS_NDRANGE, 8), Variant::A350, 0, 0, 0, 0},
    {"965;", {}, {}, Variant::A320, 0, 0, 0, 0},
};

TEST_F(IniInput, EachEfisCodeSendsExactlyItsEvents) {
    run(efisCases);
}

// The A350's ND zoom: from the captain's range into the zoom ranges and back to the normal
// range, which a range chosen during the zoom also sets.
TEST_F(IniInput, TheA350ZoomRemembersTheNormalRange) {
    // The session identifies its own aircraft between messages: each message is the A350's.
    const auto onA350 = [this](const char* message) {
        ini_test::setVariant(Variant::A350);
        return handle(message);
    };
    INI_EFIS_NDRANGE = 8;
    EXPECT_EQ(onA350("76;"), (Commands{ev(610, 3), ev(597, 3)}));
    EXPECT_EQ(ZOOM, 1);
    EXPECT_EQ(prev_INI_range, 8);
    EXPECT_EQ(onA350("81;"), (Commands{ev(610, 1), ev(597, 1)}));
    EXPECT_EQ(prev_INI_range, 6);
    EXPECT_EQ(onA350("71;"), (Commands{ev(610, 6), ev(597, 6), ev(609, 0), ev(596, 0)}));
    EXPECT_EQ(ZOOM, 0);
    // Already in a zoom range: the zoom keeps it and the range to restore stays.
    INI_EFIS_NDRANGE = 2;
    EXPECT_EQ(onA350("76;"), (Commands{ev(610, 2), ev(597, 2)}));
    EXPECT_EQ(prev_INI_range, 6);
    // A change to the profile leaves the zoom.
    profileRow(kProfileIniBuilds).reset();
    EXPECT_EQ(ZOOM, 0);
}

} // namespace
