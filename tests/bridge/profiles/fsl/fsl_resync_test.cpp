// The FSLabs knob re-synchronisation: the single INC and DEC events the stand-in receives for
// one call, by the last knob turned, the panel's knob value and the aircraft's read-back.
#include "tests/bridge/profiles/fsl/fsl_session.h"

#include <gtest/gtest.h>

#include "bridge/panel/panel_input.h"

#include <functional>
#include <vector>

namespace fsl_test {
namespace {

// The panel on current firmware, the last input a turn of the knob of `code`.
void knobTurned(int code) {
    NEW_FIRMWARE = 1;
    // A knob has two codes, such as 13 and 14 for speed. Either one selects the knob to correct,
    // while the sign of panel minus aircraft chooses INC or DEC.
    LLH = code;
}

// Zero gives an empty list. A negative count would turn into a huge size in the cast, so callers
// pass the step count without its sign.
Events times(int n, int event) {
    return Events(static_cast<std::size_t>(n), ev(event));
}
// Order counts in the comparison, so the left operand's events must be those expected first.
Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The setter runs after the common start state and may override it. An empty event list means that
// the call must send nothing.
struct Case {
    const char* what;
    int code;
    std::function<void()> set;
    Events events;
};

// Returns a setter that holds its arguments by value, so building the table writes no globals;
// they change only when the row runs.
const auto speed = [](float panel, int aircraft) {
    return [=] {
        SPD_value = panel;
        FSL_FCU_SPD_OUT = aircraft;
    };
};
const auto heading = [](float panel, int aircraft) {
    return [=] {
        HDG_value = panel;
        FSL_FCU_HDG_OUT = aircraft;
    };
};
// A step of 10 makes one event worth 1000 ft, and 0 makes it 100 ft: 15000 against 12000 is 3
// steps or 30.
const auto altitude = [](float panel, int aircraft, int step) {
    return [=] {
        ALT_value = panel;
        FSL_FCU_ALT_OUT = aircraft;
        FSL_FCU_ALT_INC_OUT = step;
    };
};
// In FPA mode the panel counts thousandths of a degree and the aircraft tenths: -2000 against -15
// is -2.0 against -1.5, five steps of 0.1.
const auto verticalSpeed = [](float panel, int aircraft, int fpaMode) {
    return [=] {
        VS_value = panel;
        FSL_FCU_VS_OUT = aircraft;
        FSL_FCU_VS_FPA_OUT = fpaMode;
    };
};
// The baro: the panel's value, the side setting, the captain's and the first officer's.
const auto baro = [](float panel, int side, int captain, int firstOfficer) {
    // Side 0 drives both, 1 the captain's, 2 the first officer's and 3 neither. Values are whole
    // hPa or hundredths of inHg, the same on panel and aircraft.
    return [=] {
        baro_value = panel;
        efis_c_status.store(side);
        FSL_EFIS_1_BARO_OUT = captain;
        FSL_EFIS_2_BARO_OUT = firstOfficer;
    };
};

// The rows pin the limit from both sides: nine steps apart is still corrected, ten sends nothing
// at all.
const std::vector<Case> cases = {
    {"speed 3 kt behind", 13, speed(250, 247), times(3, 794)},
    {"speed 10 kt ahead: too far", 13, speed(250, 260), {}},
    {"speed 9 kt ahead", 14, speed(250, 259), times(9, 795)},
    {"the sign decides, not the knob's direction", 14, speed(250, 247), times(3, 794)},
    {"Mach against Mach x100", 13, speed(78, 76), times(2, 794)},
    {"speed caught up", 13, speed(250, 250), {}},
    {"no read-back yet: too far", 13, speed(250, 0), {}},
    {"heading 358 against 3: the short way", 4, heading(358, 3), times(5, 799)},
    {"heading 2 against 359", 3, heading(2, 359), times(3, 798)},
    {"heading 10 against 20: too far", 3, heading(10, 20), {}},
    {"altitude in 1000-ft steps: 3000 ft", 17, altitude(15000, 12000, 10), times(3, 802)},
    {"the same in 100-ft steps: 30 steps, too far", 17, altitude(15000, 12000, 0), {}},
    {"altitude 300 ft below in 100-ft steps", 18, altitude(11700, 12000, 0), times(3, 803)},
    {"a part step rounds up", 17, altitude(12150, 12000, 0), times(2, 802)},
    {"under one 1000-ft step: nothing, never back and forth", 17, altitude(12500, 12000, 10), {}},
    {"under one 100-ft step: nothing", 18, altitude(11950, 12000, 0), {}},
    {"V/S 500 ft/min behind", 21, verticalSpeed(1500, 1000, 0), times(5, 806)},
    {"FPA -2.0 against -1.5 degrees", 22, verticalSpeed(-2000, -15, 1), times(5, 807)},
    {"FPA 1.0 against 1.5 degrees", 21, verticalSpeed(1000, 15, 1), times(5, 807)},
    // The baro knob, with the EFIS module: each driven side, the first officer's first.
    {"baro, both sides: only the one behind", 101, baro(1013, 0, 1013, 1011), times(2, 837)},
    {"baro, both sides behind", 102, baro(1013, 0, 1015, 1012), times(1, 837) + times(2, 821)},
    {"baro, the captain's side only", 101, baro(2992, 1, 2990, 2980), times(2, 820)},
    {"baro, the first officer's side only", 102, baro(1010, 2, 1000, 1013), times(3, 838)},
    {"baro 10 hPa apart: too far", 101, baro(1013, 0, 1023, 1003), {}},
    {"baro, no side named", 101, baro(1013, 3, 1011, 1011), {}},
    // Only the knob turned last is corrected.
    {"a speed turn leaves the baro", 13,
     [] {
         // The trailing call runs the returned setter at once; without it the values would stay
         // unset.
         speed(250, 249)();
         baro(1013, 0, 1011, 1011)();
     },
     times(1, 794)},
    {"a baro turn leaves the speed", 101,
     [] {
         speed(250, 249)();
         baro(1013, 1, 1012, 1013)();
     },
     times(1, 820)},
    {"a key is no knob", 50, speed(250, 247), {}},
    {"firmware without knob values",
     13,
     [] {
         speed(250, 247)();
         // This has to come after the common setup, which turns the firmware flag on.
         NEW_FIRMWARE = 0;
     },
     {}},
    {"baro without the EFIS module",
     101,
     [] {
         baro(1013, 0, 1011, 1011)();
         EFIS_connected.store(0);
     },
     {}},
};

class FslResync : public FslSession {};

TEST_F(FslResync, OneCallStepsTheKnobTurnedLast) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The globals outlive a row, so each row starts from a reset.
        startState();
        SPD_value = HDG_value = ALT_value = VS_value = baro_value = 0;
        // Goes before the row's setter, so that a row can still switch the firmware flag off.
        knobTurned(c.code);
        c.set();
        EXPECT_EQ(eventsOf(FSL_brute_force), c.events);
    }
}

} // namespace
} // namespace fsl_test
