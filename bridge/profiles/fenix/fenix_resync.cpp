// The Fenix knob re-synchronisation: after the user lets go of a knob, the aircraft's selection
// is moved onto the panel's knob value by one update event carrying the whole difference.
#include "bridge/profiles/fenix/fenix.h"

#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/kit/sides.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>

namespace {

namespace cat = sky::catalogue;

constexpr int EVENT_SPDUPDATE_FENIX = cat::eventId(424, "EVENT_SPDUPDATE_FENIX");
constexpr int EVENT_HDGUPDATE_FENIX = cat::eventId(425, "EVENT_HDGUPDATE_FENIX");
constexpr int EVENT_ALTUPDATE_FENIX = cat::eventId(426, "EVENT_ALTUPDATE_FENIX");
constexpr int EVENT_VSUPDATE_FENIX = cat::eventId(427, "EVENT_VSUPDATE_FENIX");
// The baro corrections: the first officer's, the captain's.
constexpr SideEvents baroCorrection{cat::eventId(556, "EVENT_FENIX_ECAM_BARO_BRUTEFORCE"),
                                    cat::eventId(491, "EVENT_FENIX_BARO_BRUTEFORCE")};
constexpr SideRule fenixSides{SideOrder::FirstOfficerFirst, OutOfRange::Neither};
// The differences of the last call, panel minus aircraft, in the update events' steps.
float delta_SPD = 0;
float delta_HDG = 0;
float delta_ALT = 0;
float delta_VS = 0;
float delta_baro = 0;

// The altitude's correction window in 100-ft steps: 20 clicks of the aircraft's ALT knob step.
// It keeps its value while the step read-back is neither of the two steps.
float alt_FENIX_scrollacceleration = 0;
float alt_FENIX_scrollacceleration2 = 0;

// The window in which a difference is corrected (and outside which window 3 hands the
// display back to the aircraft).
struct Bounds {
    float upper, lower;
};
constexpr Bounds clickBounds{20, -20};

Bounds fixedBounds() {
    return clickBounds;
}

Bounds altitudeBounds() {
    if (FENIX_ALT_INC == 1) {
        alt_FENIX_scrollacceleration = 200;
        alt_FENIX_scrollacceleration2 = -200;
    } else if (FENIX_ALT_INC == 0) {
        alt_FENIX_scrollacceleration = 20;
        alt_FENIX_scrollacceleration2 = -20;
    }
    return {alt_FENIX_scrollacceleration, alt_FENIX_scrollacceleration2};
}

bool always() {
    return true;
}
// A Mach value (below 100) is never corrected towards knots (100 or more), nor the reverse.
bool sameSpeedUnit() {
    return (SPD_value < 100) == (FENIX_SPD < 100);
}
bool altitudeReported() {
    return ALT_value != 0;
}

void openSpeedGates() {
    SPD_send = MACH_send = 1;
}
void openHeadingGate() {
    HDG_send = 1;
}
void openAltitudeGate() {
    ALT_send = 1;
}
void openVsGates() {
    VS_send = FPA_send = 1;
}

// One FCU knob: its codes, what the panel reported, the aircraft's selection and the unit of
// the update event, the event, and the gates window 3 reopens.
struct Knob {
    int up, down;
    const int* reported;   // the knob has carried a value since the last blank reset
    const int* valueShown; // the last message of a knob carried a value (null: no such flag)
    const float* panel;    // the panel's knob value
    const float* aircraft; // the aircraft's selection
    float steps;           // display units per update step
    float* delta;          // where the difference is kept
    Bounds (*bounds)();    // the correction window
    bool (*comparable)();  // a further condition of the update
    int event;             // the update event
    void (*reopen)();      // the gates window 3 reopens
};

const std::array<Knob, 4> knobs{{
    {13, 14, &spd_initial_brute, &SPD_value_dash, &SPD_value, &FENIX_SPD, 1, &delta_SPD,
     fixedBounds, sameSpeedUnit, EVENT_SPDUPDATE_FENIX, openSpeedGates},
    {3, 4, &hdg_initial_brute, &HDG_value_dash, &HDG_value, &FENIX_HDG, 1, &delta_HDG, fixedBounds,
     always, EVENT_HDGUPDATE_FENIX, openHeadingGate},
    {17, 18, &alt_initial_brute, nullptr, &ALT_value, &FENIX_ALT, 100, &delta_ALT, altitudeBounds,
     altitudeReported, EVENT_ALTUPDATE_FENIX, openAltitudeGate},
    {21, 22, &vs_initial_brute, &VS_value_dash, &VS_value, &FENIX_VS, 100, &delta_VS, fixedBounds,
     always, EVENT_VSUPDATE_FENIX, openVsGates},
}};

constexpr int reopeningWindow = 3;

bool within(float delta, Bounds b) {
    return b.lower < delta && delta < b.upper;
}
bool beyond(float delta, Bounds b) {
    return delta > b.upper || delta < b.lower;
}

void update(int event, float delta) {
    transmitClientEvent(event, toInt32Truncated(delta));
}

void resync(const Knob& k, int status) {
    const double difference =
        (static_cast<double>(*k.panel) - static_cast<double>(*k.aircraft)) / k.steps;
    *k.delta = toFloatRounded(difference);
    const float delta = *k.delta;
    const Bounds bounds = k.bounds();
    const bool valueShown = k.valueShown == nullptr || *k.valueShown == 1;
    if (*k.reported == 1 && valueShown && delta != 0 && within(delta, bounds) && k.comparable())
        update(k.event, delta);
    if (status == reopeningWindow && beyond(delta, bounds)) k.reopen();
}

// The baro knob reports inHg x100 or hPa, told apart by size; an update never crosses units.
bool sameBaroUnit(float hg, float hpa) {
    return (baro_value / 100 < 100 && hg < 100) || (baro_value >= 100 && hpa >= 100);
}

} // namespace

void FENIX_brute_force(int status) {
    if (NEW_FIRMWARE != 1) return;
    const auto knob = std::find_if(knobs.begin(), knobs.end(),
                                   [](const Knob& k) { return LLH == k.up || LLH == k.down; });
    if (knob != knobs.end()) resync(*knob, status);
}

void FENIX_brute_force_EFIS(int status) {
    if (NEW_FIRMWARE != 1 || (LLH != 101 && LLH != 102) || EFIS_connected.load() != 1) return;
    // The difference is taken on the side the panel shows: the first officer's when it drives
    // only that side, else the captain's.
    const bool firstOfficer = efis_c_status.load() == 2;
    const int unit = firstOfficer ? FENIX_ECAM_BARO_MODE : FENIX_EFIS_BARO_MODE;
    const float hg = firstOfficer ? FENIX_ECAM_BARO_HG : FENIX_EFIS_BARO_HG;
    const float hpa = firstOfficer ? FENIX_ECAM_BARO_HPA : FENIX_EFIS_BARO_HPA;
    const double setting = unit == 0 ? static_cast<double>(hg) * 100.0 : static_cast<double>(hpa);
    delta_baro = toFloatRounded(static_cast<double>(baro_value) - setting);
    if (baro_initial_brute == 1 && delta_baro != 0 && within(delta_baro, clickBounds) &&
        sameBaroUnit(hg, hpa)) {
        sendToSides(baroCorrection, toInt32Truncated(delta_baro), fenixSides);
    }
    if (status == reopeningWindow && beyond(delta_baro, clickBounds)) baro_send = 1;
}

void fenixKnobWindow(int window) {
    FENIX_brute_force(window);
    FENIX_brute_force_EFIS(window); // only after the baro knob, with the EFIS module
}
