#include "bridge/display/display_sender.h"

#include "bridge/display/send_state.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/sim_clock.h"
#include "bridge/sim/sim_commands.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

// FlyByWire T.O CONFIG test event; the FlyByWire rows release it (data 0) every ten seconds.
constexpr int fbwToConfigEvent = sky::catalogue::eventId(620, "EVENT_FBW_toconf");

// Shadow values that make a window value stale when its window state or mode changes.
constexpr std::int32_t stale = 999;
constexpr std::int32_t staleOnModeSwitch = 9999;

// Reopening windows of the gates, in tenths of a second after the last panel input: the
// short one after knob turns of old firmware, the long one when the panel reported the
// knob's value (and always for the altitude and baro).
constexpr ClockWindow shortHold{5, 10};
constexpr ClockWindow longHold{10, 15};
constexpr ClockWindow resyncWindow{10, 15};
constexpr ClockWindow reopenAfterResyncWindow{20, 30};
constexpr ClockWindow toConfigWindow{50, 60};

bool holdOffIn(ClockWindow w) {
    return inWindow(compare_deltat, w);
}
ClockWindow holdFor(bool panelReportedValue) {
    return panelReportedValue ? longHold : shortHold;
}

std::int32_t value(out::Slot slot) {
    return output[slot];
}
bool held() {
    return alt_sent_init == 1;
}
bool fpaMode() {
    return value(out::trk) == 1;
}
bool machMode() {
    return value(out::isinmach) == 1;
}
void markSent(std::size_t slot) {
    fcuRecord().markSent(slot);
}
void makeStale(out::Slot slot, std::int32_t sentinel) {
    fcuRecord().forceResend(slot, sentinel);
}

// --- knob caches -------------------------------------------------------------------------

void cacheSpeed() {
    A320v2_SPD_set = A320v2_SPD_dash_update = FBW_SPD_UPDATE = value(out::spd);
}

void cacheMach() {
    A320v2_MACH_set = FBW_MACH_UPDATE = value(out::mach);
}

void cacheHeading() {
    (fpaMode() ? A320v2_TRK_set : A320v2_HDG_set) = value(out::hdg);
    FBW_HDG_UPDATE = value(out::hdg);
}

void cacheAltitude() {
    A320v2_ALT_set = STOCK_ALT_UPDATE = value(out::alt);
}

void cacheVsSent() {
    A320v2_VS_set = FBW_VS_UPDATE = value(out::vs);
    FBW_FPA_UPDATE = 0;
}

// Whether this pass sent an FPA value (the profile's `fpaSent` hook follows the pass).
bool fpaValueSent = false;

void cacheFpaSent() {
    A320v2_FPA_set = value(out::fpa);
    fpaValueSent = true;
    FBW_VS_UPDATE = 0;
    FBW_FPA_UPDATE = value(out::fpa) / 100;
}

// The V/S-FPA window shows a value; in the "enable follows the mode" state the FlyByWire
// counters are left alone.
void cacheVsFpaShown(bool enableFollowsMode) {
    if (fpaMode()) {
        A320v2_INITFPA = 1;
        A320v2_FPA_set = value(out::fpa);
        if (!enableFollowsMode) {
            FBW_VS_UPDATE = 0;
            FBW_FPA_UPDATE = value(out::fpa) / 100;
        }
    } else {
        A320v2_INITVS = 1;
        A320v2_VS_set = value(out::vs);
        if (!enableFollowsMode) {
            FBW_VS_UPDATE = value(out::vs);
            FBW_FPA_UPDATE = 0;
        }
    }
}

void cacheVsFpaDashed() {
    (fpaMode() ? A320v2_INITFPA : A320v2_INITVS) = 0;
    FBW_VS_UPDATE = FBW_FPA_UPDATE = 0;
}

// --- window states shared by several slots -------------------------------------------------

void sendSpeedWindow() {
    if (value(out::spddash) == 1) {
        sendspeeddisable();
        machMode() ? sendMachDashed() : sendSpeedDashed();
        makeStale(out::spd, stale);
        makeStale(out::mach, stale);
        (machMode() ? A320v2_INITMACH : A320v2_INITSPD) = 0;
    } else if (machMode()) {
        sendspeedenable();
        sendMach(value(out::mach));
        makeStale(out::spd, stale);
        cacheMach();
        A320v2_INITMACH = 1;
    } else {
        sendspeedenable();
        sendSpeed(value(out::spd));
        makeStale(out::mach, stale);
        cacheSpeed();
        A320v2_INITSPD = 1;
    }
}

void dashVsFpa() {
    sendvsdisable();
    fpaMode() ? sendFPADashed() : sendVSDashed();
    makeStale(out::vs, stale);
    makeStale(out::fpa, stale);
    cacheVsFpaDashed();
}

// Window on with the value of the current mode; the other mode's value becomes stale.
void showVsFpaValue() {
    sendvsenable();
    if (fpaMode()) {
        sendFPA(value(out::fpa));
        makeStale(out::vs, stale);
    } else {
        sendVS(value(out::vs));
        makeStale(out::fpa, stale);
    }
    cacheVsFpaShown(false);
}

// --- one handler per FCU slot -------------------------------------------------------------

bool vsFpaValueShown() {
    return value(out::vsdash) == 0 || value(out::vsdash) == 2;
}

void sendSpdSlot() {
    if (SPD_send != 1 || !held() || value(out::spddash) != 0 || machMode()) return;
    sendSpeed(value(out::spd));
    markSent(out::spd);
    cacheSpeed();
}

void sendMachSlot() {
    if (MACH_send != 1 || !held() || value(out::spddash) != 0 || !machMode()) return;
    sendMach(value(out::mach));
    markSent(out::mach);
    cacheMach();
}

void sendHdgSlot() {
    if (HDG_send != 1 || !held() || value(out::hdgdash) != 0) return;
    sendHeading(value(out::hdg));
    markSent(out::hdg);
    cacheHeading();
}

// The altitude is the first value after a profile change; it unlocks all the others.
void sendAltSlot() {
    if (ALT_send != 1) return;
    alt_sent_init = 1;
    sendAlt(value(out::alt));
    markSent(out::alt);
    cacheAltitude();
}

void sendVsSlot() {
    if (VS_send != 1 || !held() || !vsFpaValueShown() || fpaMode()) return;
    sendVS(value(out::vs));
    markSent(out::vs);
    cacheVsSent();
}

void sendFpaSlot() {
    if (FPA_send != 1 || !held() || !vsFpaValueShown() || !fpaMode()) return;
    sendFPA(value(out::fpa));
    markSent(out::fpa);
    cacheFpaSent();
}

void headingWindow() {
    if (value(out::hdgdash) == 1) {
        sendheadingdisable();
        sendHeadingDashed();
        A320v2_INITTRK = A320v2_INITHDG = 0;
    } else {
        sendheadingenable();
        sendHeading(value(out::hdg));
        cacheHeading();
        A320v2_INITTRK = A320v2_INITHDG = 1;
    }
}

void vsFpaWindow() {
    switch (value(out::vsdash)) {
    case 3:
        sendvsdisable();
        break;
    case 2:
        if (fpaMode()) {
            sendvsenable();
            sendFPA(value(out::fpa));
        } else {
            sendvsdisable();
            sendVS(value(out::vs));
        }
        cacheVsFpaShown(true);
        break;
    case 1:
        dashVsFpa();
        break;
    default:
        showVsFpaValue();
        break;
    }
}

// HDG-V/S and TRK-FPA switched.
void modeSwitch() {
    switch (value(out::vsdash)) {
    case 2:
        if (fpaMode()) {
            sendvsenable();
            makeStale(out::fpa, staleOnModeSwitch);
        } else {
            sendvsdisable();
            makeStale(out::vs, staleOnModeSwitch);
        }
        break;
    case 1:
        dashVsFpa();
        break;
    default:
        showVsFpaValue();
        (fpaMode() ? A320v2_TRK_set : A320v2_HDG_set) = value(out::hdg);
        break;
    }
}

template <void (*On)(), void (*Off)(), out::Slot Slot> void managedDot() {
    value(Slot) == 1 ? On() : Off();
}

// Window states, dots and modes wait for the altitude like the values, but no gate holds them.
template <void (*Send)(), out::Slot Slot> void heldState() {
    if (!held()) return;
    Send();
    markSent(Slot);
}

template <out::Slot Slot> void lampSlot() {
    sendLamp(Slot - out::ap1, value(Slot));
    markSent(Slot);
}

// Only the two steps the panel knows are sent; anything else stays pending.
void sendAltIncSlot() {
    const auto step = value(out::altinc);
    if (step != 100 && step != 1000) return;
    sendaltinc(step);
    markSent(out::altinc);
}

void sendTestSlot() {
    sendDisplayTest();
    markSent(out::allon);
}

constexpr std::array<void (*)(), out::count> fcuSlotSenders = {
    sendSpdSlot,
    sendMachSlot,
    sendHdgSlot,
    sendAltSlot,
    sendVsSlot,
    sendFpaSlot,
    heldState<sendSpeedWindow, out::spddash>,
    heldState<headingWindow, out::hdgdash>,
    heldState<vsFpaWindow, out::vsdash>,
    heldState<managedDot<sendSpeedManaged, sendSpeedSelected, out::spddot>, out::spddot>,
    heldState<managedDot<sendHeadingManaged, sendHeadingSelected, out::hdgdot>, out::hdgdot>,
    heldState<managedDot<sendAltManaged, sendAltSelected, out::altdot>, out::altdot>,
    heldState<sendSpeedWindow, out::isinmach>,
    heldState<modeSwitch, out::trk>,
    lampSlot<out::ap1>,
    lampSlot<out::ap2>,
    lampSlot<out::athr>,
    lampSlot<out::loc>,
    lampSlot<out::exped>,
    lampSlot<out::appr>,
    sendAltIncSlot,
    sendTestSlot};
static_assert(fcuSlotSenders.size() == 22);

void sendFcuPass() {
    const auto rec = fcuRecord();
    for (std::size_t slot = ALLONPAUSE; slot < ALLONPAUSEEND; ++slot)
        if (rec.pending(slot)) fcuSlotSenders[slot]();
}

// --- clocks and gates -----------------------------------------------------------------------

void runTenSecondCycle(double increment, void (*everyTenSeconds)()) {
    compare_deltat_333 = static_cast<float>(compare_deltat_333 + increment);
    if (compare_deltat_333 >= 100) {
        configreset = 0;
        compare_deltat_333 = 0;
    } else if (inWindow(compare_deltat_333, toConfigWindow) && configreset == 0) {
        if (everyTenSeconds != nullptr) everyTenSeconds();
        configreset = 1;
    }
}

void trackResyncs(bool panelInput) {
    if (panelInput) {
        if (isKnobCode(LLH) && FSL_wait == 4) FSL_wait = 0;
    } else if (FSL_wait == 3) {
        FSL_wait = 4;
    }
}

// With a re-synchronisation (FSLabs): up to three of them 1.0 to 1.5 s apart, then every
// gate opens.
void reopenGatesAfterResync(void (*resync)()) {
    if (holdOffIn(resyncWindow) && FSL_wait < 3) {
        resync();
        ++FSL_wait;
        compare_deltat = 0;
    } else if (holdOffIn(reopenAfterResyncWindow)) {
        openSendGates();
    }
}

void reopenGatesByKnob() {
    if (holdOffIn(holdFor(SPD_value_dash == 1)) && SPD_send == 0 && MACH_send == 0)
        SPD_send = MACH_send = 1;
    if (holdOffIn(holdFor(HDG_value_dash == 1))) HDG_send = 1;
    if (holdOffIn(holdFor(VS_value != 0)) && FPA_send == 0 && VS_send == 0) FPA_send = VS_send = 1;
    if (holdOffIn(longHold)) ALT_send = baro_send = 1;
}

} // namespace

void releaseToConfig() {
    transmitClientEvent(fbwToConfigEvent, 0);
}

void sendvalue(const SenderHooks& hooks) {
    std::scoped_lock lock(panelLinkLock);
    // With the link closed (a re-scan under way) nothing would arrive, yet every slot would
    // count as sent; the pass waits for the link instead.
    if (p1 == nullptr) return;
    const double increment = simClockIncrement();
    runTenSecondCycle(increment, hooks.everyTenSeconds);
    trackResyncs(notePanelInput());
    advanceHoldOffClock(increment);
    if (deltatime_pause == 0 && compare_deltat >= 0)
        hooks.resync != nullptr ? reopenGatesAfterResync(hooks.resync) : reopenGatesByKnob();
    runIdleTasks(hooks.efisSync, 0);
    chooseSlotRanges(output[out::allon], old_output[out::allon], reset_default_output);
    sendEfisPass();
    fpaValueSent = false;
    sendFcuPass();
    if (fpaValueSent && hooks.fpaSent != nullptr) hooks.fpaSent();
}
