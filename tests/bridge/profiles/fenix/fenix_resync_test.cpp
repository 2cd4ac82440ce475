// The Fenix knob re-synchronisation: the update events the stand-in receives for a window's
// call, with their signed data words, and the send gates the third window reopens.
#include "tests/bridge/profiles/fenix/fenix_session.h"

#include <gtest/gtest.h>

namespace fenix_test {
namespace {

// Which gates a call left open (every gate closed before it).
struct Gates {
    // All closed by default, so an expected value names only the gates that open.
    int spd = 0, mach = 0, hdg = 0, alt = 0, vs = 0, fpa = 0, baro = 0;
    bool operator==(const Gates&) const = default;
};
// Filled by position: the order here must match the members of Gates, or a failure would name the
// wrong gate.
Gates openGates() {
    return {SPD_send, MACH_send, HDG_send, ALT_send, VS_send, FPA_send, baro_send};
}
// Lets the test framework print the gates by name when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Gates& g) {
    return os << "spd " << g.spd << " mach " << g.mach << " hdg " << g.hdg << " alt " << g.alt
              << " vs " << g.vs << " fpa " << g.fpa << " baro " << g.baro;
}
constexpr Gates none{};
// Speed and Mach share a knob, so their gates open together whichever mode the aircraft is in. V/S
// and FPA do the same below.
constexpr Gates speedGates{1, 1, 0, 0, 0, 0, 0};
constexpr Gates headingGate{0, 0, 1, 0, 0, 0, 0};
constexpr Gates altitudeGate{0, 0, 0, 1, 0, 0, 0};
constexpr Gates vsGates{0, 0, 0, 0, 1, 1, 0};
constexpr Gates baroGate{0, 0, 0, 0, 0, 0, 1};

// A panel whose knobs all reported values (current firmware), the baro knob too.
void knobsReported(int code) {
    // Everything set here is a precondition for a correction. The cases withdraw one at a time to
    // show that it alone keeps the call silent.
    NEW_FIRMWARE = 1;
    // The code of the last panel message, which picks the window to work on: 13 and 14 for speed,
    // 17 and 18 for altitude, 3 and 4 for heading, 21 and 22 for V/S, 101 and 102 for the baro.
    LLH = code;
    spd_initial_brute = hdg_initial_brute = alt_initial_brute = vs_initial_brute = 1;
    baro_initial_brute = 1;
    SPD_value_dash = HDG_value_dash = VS_value_dash = BARO_value_dash = 1;
}

struct Case {
    const char* what;
    int code;
    // Which correction window the call belongs to. In the second a large difference is left alone;
    // in the third it reopens the gates.
    int status;
    // Runs after knobsReported() and before the gates are closed, so it can override the panel
    // state.
    std::function<void()> set;
    Events events;
    Gates gates;
};

// Event name and trailing space; a case appends the data word as signed decimal text, so SPD + "5"
// is one complete expected event.
const std::string SPD = "Velmora-lvar_access.EVENT_SPDUPDATE_FENIX ";
const std::string HDG = "Velmora-lvar_access.EVENT_HDGUPDATE_FENIX ";
const std::string ALT = "Velmora-lvar_access.EVENT_ALTUPDATE_FENIX ";
const std::string VS = "Velmora-lvar_access.EVENT_VSUPDATE_FENIX ";
const std::string CAPTAIN_BARO = "Velmora-lvar_access.EVENT_FENIX_BARO_BRUTEFORCE ";
const std::string FO_BARO = "Velmora-lvar_access.EVENT_FENIX_ECAM_BARO_BRUTEFORCE ";

const auto speed = [](float panel, float aircraft) {
    return [=] {
        SPD_value = panel;
        FENIX_SPD = aircraft;
    };
};
// A step of 0 means the 100-ft knob and 1 the 1000-ft knob. It widens the allowed difference but
// not the unit of the data word, which stays in hundreds of feet.
const auto altitude = [](float panel, float aircraft, int step) {
    return [=] {
        ALT_value = panel;
        FENIX_ALT = aircraft;
        FENIX_ALT_INC = step;
    };
};
// The baro: the panel's value, the captain's unit and setting, the first officer's.
const auto baro = [](float panel, int unit, float setting, float foSetting, int side) {
    return [=] {
        baro_value = panel;
        // Both sides get the same unit; the setting then goes into the read-back of that unit
        // only. Unit 0 is inHg, for which the panel's value is in hundredths, 2992 for 29.92.
        FENIX_EFIS_BARO_MODE = FENIX_ECAM_BARO_MODE = unit;
        (unit == 0 ? FENIX_EFIS_BARO_HG : FENIX_EFIS_BARO_HPA) = setting;
        (unit == 0 ? FENIX_ECAM_BARO_HG : FENIX_ECAM_BARO_HPA) = foSetting;
        efis_c_status.store(side);
    };
};

// The data word is the panel's value minus the aircraft's, cut toward zero: 250 - 250.6 gives 0,
// not -1. For altitude, 12000 - 10100 is 19 hundreds and is sent, 20 is neither sent nor handed
// back, and 21 reopens the gate.
const std::vector<Case> cases = {
    {"speed 250 against 245", 13, 2, speed(250, 245), {SPD + "5"}, none},
    {"speed 30 kt apart: the panel takes the aircraft's", 13, 3, speed(250, 280), {}, speedGates},
    {"speed 30 kt apart before the third window", 14, 2, speed(250, 280), {}, none},
    {"speed 250 against 250.6: data 0", 14, 2, speed(250, 250.6f), {SPD + "0"}, none},
    {"Mach never corrected towards knots", 13, 3, speed(78, 250), {}, speedGates},
    {"Mach 78 against 76", 13, 2, speed(78, 76), {SPD + "2"}, none},
    {"speed knob without a value last",
     13,
     2,
     [] {
         // The trailing call matters: speed() only builds the setter. With the same values and a
         // reported knob, the first case sends 5.
         speed(250, 245)();
         SPD_value_dash = 0;
     },
     {},
     none},
    {"speed knob not reported since the blank reset",
     13,
     2,
     [] {
         speed(250, 245)();
         spd_initial_brute = 0;
     },
     {},
     none},
    {"altitude 20 steps apart: neither sent nor reopened",
     17,
     3,
     altitude(12000, 10000, 0),
     {},
     none},
    {"altitude 19 steps apart", 18, 2, altitude(12000, 10100, 0), {ALT + "19"}, none},
    {"altitude in 1000-ft steps: 50 hundreds",
     17,
     2,
     altitude(15000, 10000, 1),
     {ALT + "50"},
     none},
    {"altitude 21 steps apart in 100-ft steps", 17, 3, altitude(12100, 10000, 0), {}, altitudeGate},
    {"altitude not reported by the panel", 17, 2, altitude(0, 100, 0), {}, none},
    {"heading not wrapped: 10 against 355",
     3,
     3,
     [] {
         // The difference is taken as -345, not as the 15 degrees across north, so it counts as
         // large and the panel takes the aircraft's heading.
         HDG_value = 10;
         FENIX_HDG = 355;
     },
     {},
     headingGate},
    {"heading 10 against 8",
     4,
     2,
     [] {
         HDG_value = 10;
         FENIX_HDG = 8;
     },
     {HDG + "2"},
     none},
    {"V/S -1500 against -700: -8",
     22,
     2,
     [] {
         // -1500 minus -700 is -800, sent in hundreds.
         VS_value = -1500;
         FENIX_VS = -700;
     },
     {VS + "-8"},
     none},
    {"V/S 2500 apart",
     21,
     3,
     [] {
         // 25 hundreds apart is too much to correct, and both gates open although only V/S is set.
         VS_value = 1500;
         FENIX_VS = -1000;
     },
     {},
     vsGates},
    {"baro both sides, hPa",
     101,
     2,
     baro(1013, 1, 1009, 1009, 0),
     {FO_BARO + "4", CAPTAIN_BARO + "4"},
     none},
    {"baro captain only, inHg",
     102,
     2,
     baro(2992, 0, 29.90f, 29.90f, 1),
     {CAPTAIN_BARO + "2"},
     none},
    {"baro first officer only: against the first officer's setting",
     101,
     2,
     baro(1013, 1, 1009, 1010, 2),
     {FO_BARO + "3"},
     none},
    {"baro in hPa against inHg: the panel takes the aircraft's",
     101,
     3,
     baro(1013, 0, 29.92f, 29.92f, 0),
     {},
     baroGate},
    {"old firmware: nothing",
     13,
     3,
     [] {
         // A difference of 30 kt would open the speed gates here if the firmware were current.
         speed(250, 280)();
         NEW_FIRMWARE = 0;
     },
     {},
     none},
    {"EXPED key: nothing", 54, 3, speed(250, 280), {}, none},
};

class FenixResync : public FenixSession {};

TEST_F(FenixResync, CorrectsSmallDifferencesAndHandsLargeOnesBack) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startState();
        knobsReported(c.code);
        c.set();
        // Last before the calls, so that an open gate can only come from them.
        closeSendGates();
        // Both routines run for every case, so the expected events also show that the one not
        // concerned by the code stays silent.
        EXPECT_EQ(eventsOf([&] {
                      FENIX_brute_force(c.status);
                      FENIX_brute_force_EFIS(c.status);
                  }),
                  c.events);
        EXPECT_EQ(openGates(), c.gates);
    }
}

TEST_F(FenixResync, NegativeDifferenceTravelsInTwosComplement) {
    knobsReported(22);
    VS_value = -1500;
    FENIX_VS = -700;
    // Marks where the record stands now, so that the search below sees just what this call adds.
    const std::size_t from = sim->records().size();
    eventsOf([] { FENIX_brute_force(2); });
    // Other traffic of the session (requests, answers) may sit between the records.
    std::vector<Record> updates;
    for (const Record& r : recorded(from))
        if (r.kind == "event" && r.name == "Velmora-lvar_access.EVENT_VSUPDATE_FENIX")
            updates.push_back(r);
    ASSERT_EQ(updates.size(), 1u);
    // -8 as an unsigned 32-bit word: 4294967296 - 8. The table's "-8" is the same word read as
    // signed.
    EXPECT_EQ(updates.front().field(0), "4294967288");
}

TEST_F(FenixResync, BaroNeedsTheEfisModule) {
    knobsReported(101);
    // With the module connected, these values send a correction of 4 to each side in the table
    // above.
    baro(1013, 1, 1009, 1009, 0)();
    EFIS_connected.store(0);
    closeSendGates();
    EXPECT_EQ(eventsOf([] { FENIX_brute_force_EFIS(3); }), Events{});
    EXPECT_EQ(openGates(), none);
}

// The altitude's correction window follows the aircraft's ALT knob step and keeps the last
// one while the step read-back is neither of the two.
TEST_F(FenixResync, AltitudeWindowIsKeptBetweenCalls) {
    knobsReported(17);
    altitude(15000, 10000, 1)();
    EXPECT_EQ(eventsOf([] { FENIX_brute_force(2); }), Events{ALT + "50"});
    // Neither 0 nor 1, so the window from the 1000-ft step stays in force and 50 hundreds are
    // still sent.
    FENIX_ALT_INC = 7;
    EXPECT_EQ(eventsOf([] { FENIX_brute_force(2); }), Events{ALT + "50"});
    FENIX_ALT_INC = 0;
    // No startState() anywhere in between, since the kept window is what is tested. Back at the
    // 100-ft step, the same 50 hundreds are too far apart, and the third window reopens the
    // altitude gate.
    closeSendGates();
    EXPECT_EQ(eventsOf([] { FENIX_brute_force(3); }), Events{});
    EXPECT_EQ(openGates(), altitudeGate);
}

} // namespace
} // namespace fenix_test
