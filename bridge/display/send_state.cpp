/*
 * Turns simulator time and panel input into permission to send, then sends the EFIS slots that
 * changed; both display senders build their pass on it. A pass takes the time step, lets panel
 * input close the gates and zero the hold-off clock, then advances that clock, on which the
 * reopening windows and idle tasks are measured. Slot ranges must be chosen before the EFIS and
 * FCU loops, which read their bounds from the shared ALLONPAUSE variables.
 */
#include "bridge/display/send_state.h"

#include "bridge/display/efis_sync.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/sim_clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

// The idle tasks arm 4.0 s after the last panel input and run at 5.0 s.
constexpr ClockWindow idleArmWindow{40, 50};
constexpr ClockWindow idleTaskWindow{50, 60};

constexpr std::array<int, 10> knobCodes = {3, 4, 13, 14, 17, 18, 21, 22, 101, 102};
static_assert(knobCodes.size() == 10);

struct OnOff {
    void (*on)();
    void (*off)();
};
// The order must follow slots ap1 to appr of both FCU records, since callers pass the slot minus
// ap1 as the index.
constexpr std::array<OnOff, lampCount> lamps = {{{sendAP1On, sendAP1Off},
                                                 {sendAP2On, sendAP2Off},
                                                 {sendATOn, sendATOff},
                                                 {sendLocOn, sendLocOff},
                                                 {sendExpdOn, sendExpdOff},
                                                 {sendApprOn, sendApprOff}}};
static_assert(lamps.size() == 6);

// The current unit's baro number ("_" inHg x100, "#" hPa), or nothing for an unknown unit.
// Returns whether a number went out.
bool sendBaroOfUnit() {
    switch (output_EFIS[efis::hghpa]) {
    case 0:
        sendBARO_HG(output_EFIS[efis::baroHg]);
        return true;
    case 1:
        sendBARO_hPa(output_EFIS[efis::barohPa]);
        return true;
    default:
        return false;
    }
}

bool baroNumberShown() {
    return output_EFIS[efis::baromode] != 2;
}

void sendBaroNumberSlot(std::size_t slot, int unit, void (*send)(std::int32_t)) {
    // A number held back here is not marked sent, so it stays pending and is tried again on later
    // passes until unit, mode and gate agree.
    if (output_EFIS[efis::hghpa] == unit && baroNumberShown() && baro_send == 1) {
        send(output_EFIS[slot]);
        efisRecord().markSent(slot);
    }
}

void sendBaroHgSlot() {
    sendBaroNumberSlot(efis::baroHg, 0, sendBARO_HG);
}
void sendBarohPaSlot() {
    sendBaroNumberSlot(efis::barohPa, 1, sendBARO_hPa);
}

void sendBaroModeSlot() {
    auto rec = efisRecord();
    if (rec[efis::baromode] == 2) {
        // Standard setting: the number is hidden, and shown again in full once STD ends.
        rec.forceResend(efis::baroHg, 9999);
        rec.forceResend(efis::barohPa, 9999);
        sendBARO_enable(0);
        sendBAROMODE(2);
    } else {
        // Goes out even while baro_send is 0 and leaves the number's own slot unmarked, so a
        // changed number is sent again once the gate opens.
        sendBaroOfUnit();
        sendBARO_enable(1);
        sendBAROMODE(rec[efis::baromode]);
    }
    rec.markSent(efis::baromode);
}

// The baro unit changed: the number of the new unit, whatever the baro gate says.
void sendBaroUnitSlot() {
    if (baroNumberShown() && sendBaroOfUnit()) efisRecord().markSent(efis::hghpa);
}

template <void (*Send)(std::int32_t), std::size_t Slot> void sendEfisLamp() {
    Send(output_EFIS[Slot]);
    efisRecord().markSent(Slot);
}

constexpr std::array<void (*)(), efis::count> efisSlotSenders = {
    sendBaroHgSlot,
    sendBarohPaSlot,
    sendBaroModeSlot,
    sendEfisLamp<sendEFISFDOn, efis::fd>,
    sendEfisLamp<sendEFISLSOn, efis::ls>,
    sendEfisLamp<sendEFISCSTROn, efis::cstr>,
    sendEfisLamp<sendEFISWPTOn, efis::wpt>,
    sendEfisLamp<sendEFISVORDOn, efis::vord>,
    sendEfisLamp<sendEFISNDBOn, efis::ndb>,
    sendEfisLamp<sendEFISARPTOn, efis::arpt>,
    sendBaroUnitSlot};
static_assert(efisSlotSenders.size() == 11);

} // namespace

bool isKnobCode(int code) {
    return std::find(knobCodes.begin(), knobCodes.end(), code) != knobCodes.end();
}

double simClockIncrement() {
    // A delta_time of 12.34 becomes 123 tenths, kept modulo 100 as 23.
    const double tenths = std::trunc(static_cast<double>(delta_time) * 10.0);
    // A time that is not a number leaves the clock where it stood.
    if (std::isfinite(tenths))
        deltatime_onedec = static_cast<int>(std::fmod(std::fabs(tenths), 100.0));
    // From 98 to 3 the difference is -95, corrected below to 5 tenths; of a gap of 100 tenths or
    // more only the remainder survives.
    int step = deltatime_onedec - display::_time;
    if (step < 0) step += 100; // the tenths counter has wrapped
    if (!(LHY1 > 0)) return 0.0;
    return step / static_cast<double>(LHY1);
}

void advanceHoldOffClock(double increment) {
    compare_deltat = static_cast<float>(compare_deltat + increment);
    if (compare_deltat >= 100) compare_deltat = 0;
    display::_time = deltatime_onedec;
}

bool panelOperated() {
    return recvstr[0] != '\0' && recvstr[0] != '9';
}

void closeSendGates() {
    SPD_send = MACH_send = HDG_send = ALT_send = VS_send = FPA_send = baro_send = 0;
}

void openSendGates() {
    SPD_send = MACH_send = HDG_send = ALT_send = VS_send = FPA_send = baro_send = 1;
}

// Pause state 1 lasts until the first pass without input, which returns it to 0; state 2, set by
// the blank sender, stays until the next input. Input also puts the idle tasks back to stage 0,
// cancelling an armed run.
bool notePanelInput() {
    if (panelOperated()) {
        closeSendGates();
        sendaltdetect = 0;
        deltatime_pause = 1;
        compare_deltat = 0;
        return true;
    }
    if (deltatime_pause == 1) deltatime_pause = 0;
    if (sendaltdetect == 0) sendaltdetect = 1;
    return false;
}

// Arming and running are separate stages so that the tasks run once per round of the clock, not on
// every pass inside the window. A step that jumps over the arming window skips that round. The
// clock wraps at 100, so the tasks can recur while the panel stays idle.
void runIdleTasks(void (*efisSideSync)(), int stageAfter) {
    if (sendaltdetect < 1) return;
    if (inWindow(compare_deltat, idleArmWindow) && sendaltdetect == 1) sendaltdetect = 2;
    if (inWindow(compare_deltat, idleTaskWindow) && sendaltdetect == 2) {
        if (efis_c_status == 0) EFIS_both(efisSideSync);
        sendALTINCDETECT();
        sendaltdetect = stageAfter;
    }
}

// Both FCU records end with the display-test slot.
static_assert(std::size_t{blank::allon} == out::allon && std::size_t{blank::count} == out::count);

void chooseSlotRanges(std::int32_t allonValue, std::int32_t& allonShadow, void (*resetShadows)()) {
    if (allonValue == 1) {
        // Starting at the end leaves the EFIS loop empty, and the FCU loop keeps only the test
        // slot.
        ALLONPAUSE_EFIS = efis::count;
        ALLONPAUSE = out::allon;
        ALLONPAUSEEND = out::count;
        return;
    }
    ALLONPAUSE_EFIS = 0;
    ALLONPAUSE = 0;
    ALLONPAUSEEND = out::allon;
    if (allonShadow != allonValue) {
        sendaltenable();
        resetShadows();
        // Must follow the reset, which has just put a sentinel into this same shadow slot; left
        // there, it would differ again and repeat the reset on the next pass.
        allonShadow = allonValue;
    }
}

void sendEfisPass() {
    const auto rec = efisRecord();
    for (std::size_t slot = ALLONPAUSE_EFIS; slot < efis::count; ++slot)
        if (rec.pending(slot)) efisSlotSenders[slot]();
}

void sendDisplayTest() {
    sendspeeddisable();
    sendheadingdisable();
    sendaltdisable();
    sendvsdisable();
    sendBARO_enable(0);
    sendALLon();
}

void sendLamp(std::size_t lamp, std::int32_t value) {
    if (value == 1)
        lamps[lamp].on();
    else
        lamps[lamp].off();
}
