#include "bridge/display/blank_sender.h"

#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace {

// After the last panel input: the three correction windows of a knob (0.75, 1.25 and 1.75 s),
// and the moment every value is forced out again and the gates stay open (2.25 s).
struct CorrectionWindow {
    ClockWindow window;
    int status; // the schedule step the window belongs to, and the window's number
};
constexpr std::array<CorrectionWindow, 3> correctionWindows{{
    {{7.5f, 10}, 2},
    {{12.5f, 15}, 3},
    {{17.5f, 20}, 4},
}};
constexpr int scheduleDone = 5;
constexpr ClockWindow holdOpenWindow{22.5f, 25};
constexpr int gatesHeldOpen = 2;

// Forces the values and the baro numbers out again at the next FCU and EFIS pass.
constexpr std::int32_t refreshed = 9999;
void fenixRefresh() {
    for (std::size_t slot = blank::spd; slot <= blank::fpa; ++slot)
        blankRecord().forceResend(slot, refreshed);
    efisRecord().forceResend(efis::baroHg, refreshed);
    efisRecord().forceResend(efis::barohPa, refreshed);
}

void noteInputForSchedule(bool panelInput) {
    if (panelInput) {
        fenix_brute_init_status = 0;
        fenix_update_status = 1;
        return;
    }
    if (fenix_update_status == 1) fenix_update_status = 2;
    if (fenix_brute_init_status == 0) fenix_brute_init_status = 1;
}

// After a knob the aircraft's selection is corrected in each window; after anything else the
// values are forced out and the gates open in the first.
void runSchedule(void (*knobWindow)(int window)) {
    if (fenix_brute_init_status != 1) return;
    for (const CorrectionWindow& w : correctionWindows) {
        if (fenix_update_status != w.status || !inWindow(compare_deltat, w.window)) continue;
        if (isKnobCode(LLH)) {
            if (knobWindow != nullptr) knobWindow(w.status);
            fenix_update_status = w.status + 1;
        } else {
            fenixRefresh();
            openSendGates();
            fenix_update_status = scheduleDone;
        }
        return;
    }
}

void holdGatesOpen() {
    if (deltatime_pause == 0 && inWindow(compare_deltat, holdOpenWindow)) {
        fenixRefresh();
        deltatime_pause = gatesHeldOpen;
        openSendGates();
    } else if (deltatime_pause == gatesHeldOpen) {
        openSendGates();
    }
}

// --- the FCU pass: one handler per slot of the blank record --------------------------------
// A handler returns whether it sent something; only then is the slot marked sent.

std::int32_t value(blank::Slot slot) {
    return blankLCDoutput[slot];
}
bool held() {
    return alt_sent_init == 1;
}
bool machMode() {
    return value(blank::isinmach) == 1;
}
bool fpaMode() {
    return value(blank::trk) == 1;
}

// Window states: 0 shows the value, 1 dashes it, anything else leaves the window as it is.
constexpr std::int32_t shown = 0;
constexpr std::int32_t dashed = 1;

bool speedNumber() {
    switch (value(blank::spddash)) {
    case dashed:
        machMode() ? sendMachDashed() : sendSpeedDashed();
        return true;
    case shown:
        machMode() ? sendMach(value(blank::mach)) : sendSpeed(value(blank::spd));
        return true;
    default:
        return false;
    }
}

bool headingNumber() {
    switch (value(blank::hdgdash)) {
    case dashed:
        sendHeadingDashed();
        return true;
    case shown:
        sendHeading(value(blank::hdg));
        return true;
    default:
        return false;
    }
}

bool vsFpaNumber() {
    switch (value(blank::vsdash)) {
    case dashed:
        fpaMode() ? sendFPADashed() : sendVSDashed();
        return true;
    case shown:
        fpaMode() ? sendFPA(value(blank::fpa)) : sendVS(value(blank::vs));
        return true;
    default:
        return false;
    }
}

// A window state: the window on (shown) or off (dashed), then its number or dashes.
template <blank::Slot State, void (*On)(), void (*Off)(), bool (*Number)()> bool windowState() {
    const std::int32_t state = value(State);
    if (state != shown && state != dashed) return false;
    state == shown ? On() : Off();
    return Number();
}

template <blank::Slot Slot, void (*On)(), void (*Off)()> bool managedDot() {
    value(Slot) == 1 ? On() : Off();
    return true;
}

// Held slots wait for the altitude after a profile change.
template <bool (*Send)()> bool heldSlot() {
    return held() && Send();
}

template <blank::Slot Slot> bool lampSlot() {
    sendLamp(Slot - blank::ap1, value(Slot));
    return true;
}

bool speedSlot() {
    if (!held() || value(blank::isinmach) != 0 || value(blank::spddash) != shown || SPD_send != 1)
        return false;
    sendSpeed(value(blank::spd));
    return true;
}

bool machSlot() {
    if (!held() || !machMode() || value(blank::spddash) != shown || MACH_send != 1) return false;
    sendMach(value(blank::mach));
    return true;
}

bool headingSlot() {
    if (!held() || value(blank::hdgdash) != shown || HDG_send != 1) return false;
    sendHeading(value(blank::hdg));
    return true;
}

// The altitude is the first value after a profile change; it unlocks all the others.
bool altitudeSlot() {
    if (ALT_send != 1) return false;
    alt_sent_init = 1;
    sendAlt(value(blank::alt));
    return true;
}

// The panel's V/S and FPA ranges; a value beyond them stays pending.
constexpr std::int32_t vsLimit = 6000;
constexpr std::int32_t fpaLimit = 9999;

bool vsSlot() {
    const std::int32_t vs = value(blank::vs);
    if (!held() || value(blank::trk) != 0 || value(blank::vsdash) != shown || VS_send != 1 ||
        vs < -vsLimit || vs > vsLimit)
        return false;
    sendVS(vs);
    return true;
}

bool fpaSlot() {
    const std::int32_t fpa = value(blank::fpa);
    if (!held() || !fpaMode() || value(blank::vsdash) != shown || FPA_send != 1 ||
        fpa < -fpaLimit || fpa > fpaLimit)
        return false;
    sendFPA(fpa);
    return true;
}

bool altStepSlot() {
    sendaltinc(value(blank::altinc) == 1 ? 1000 : 100);
    return true;
}

bool testSlot() {
    sendDisplayTest();
    return true;
}

constexpr std::array<bool (*)(), blank::count> blankSlotSenders = {
    heldSlot<windowState<blank::spddash, sendspeedenable, sendspeeddisable, speedNumber>>,
    heldSlot<windowState<blank::hdgdash, sendheadingenable, sendheadingdisable, headingNumber>>,
    heldSlot<windowState<blank::vsdash, sendvsenable, sendvsdisable, vsFpaNumber>>,
    heldSlot<managedDot<blank::spddot, sendSpeedManaged, sendSpeedSelected>>,
    heldSlot<managedDot<blank::hdgdot, sendHeadingManaged, sendHeadingSelected>>,
    heldSlot<managedDot<blank::altdot, sendAltManaged, sendAltSelected>>,
    heldSlot<speedNumber>, // Mach mode: the number or dashes of the new unit, the window as it is
    heldSlot<vsFpaNumber>, // TRK mode likewise for V/S and FPA
    lampSlot<blank::ap1>,
    lampSlot<blank::ap2>,
    lampSlot<blank::athr>,
    lampSlot<blank::loc>,
    lampSlot<blank::exped>,
    lampSlot<blank::appr>,
    speedSlot,
    machSlot,
    headingSlot,
    altitudeSlot,
    vsSlot,
    fpaSlot,
    altStepSlot,
    testSlot};
static_assert(blankSlotSenders.size() == 22);

void sendBlankFcuPass() {
    auto rec = blankRecord();
    for (std::size_t slot = ALLONPAUSE; slot < ALLONPAUSEEND; ++slot)
        if (rec.pending(slot) && blankSlotSenders[slot]()) rec.markSent(slot);
}

} // namespace

void sendblankLCDvalue(const SenderHooks& hooks) {
    std::scoped_lock lock(panelLinkLock);
    // With the link closed (a re-scan under way) nothing would arrive, yet every slot would
    // count as sent; the pass waits for the link instead.
    if (p1 == nullptr) return;
    const double increment = simClockIncrement();
    noteInputForSchedule(notePanelInput());
    advanceHoldOffClock(increment);
    runSchedule(hooks.knobWindow);
    runIdleTasks(hooks.efisSync, 1);
    holdGatesOpen();
    chooseSlotRanges(blankLCDoutput[blank::allon], old_blankLCDoutput[blank::allon],
                     reset_blank_output);
    sendEfisPass();
    sendBlankFcuPass();
}
