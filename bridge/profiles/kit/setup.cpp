/*
 * Sends a profile's set-up values to the panel as a fixed run of commands: limits, altitude
 * rounding, window enables, baro range, then labels. The panel link lock is held from the first
 * command to the last, so no other holder of it can send in between.
 */
#include "bridge/profiles/kit/setup.h"

#include "bridge/panel/panel_link.h"

#include <mutex>

void profile_init(const ProfileSetup& s) {
    std::lock_guard lock(panelLinkLock);
    // Called from one of two places by `modeStep`, so the mode goes out once: before the limits,
    // or after the rounding as `fenixSetup` asks.
    auto sendMode = [&] { s.mode == AircraftMode::Stock ? sendMSFSdef() : sendMSFSdefn(); };
    if (s.modeStep == ModeStep::First) sendMode();
    sendspeedlimit(s.speedMax);
    sendspeedlimitm(s.speedMin);
    sendmachlimit(s.machMax);
    sendmachlimitm(s.machMin);
    sendaltlimit(s.altMax);
    sendaltlimitm(s.altMin);
    sendvslimit(s.vsMax);
    sendvslimitm(s.vsMin);
    sendfpalimit(s.fpaMax);
    sendfpalimitm(s.fpaMin);
    s.rounding == AltRounding::Stock ? sendaltroundn() : sendaltround();
    if (s.modeStep == ModeStep::AfterRounding) sendMode();
    s.windows.heading ? sendheadingenable() : sendheadingdisable();
    s.windows.speed ? sendspeedenable() : sendspeeddisable();
    s.windows.altitude ? sendaltenable() : sendaltdisable();
    s.windows.vs ? sendvsenable() : sendvsdisable();
    sendBARO_minhg(s.baro.minHg);
    sendBARO_maxhg(s.baro.maxHg);
    sendBARO_minhpa(s.baro.minHpa);
    sendBARO_maxhpa(s.baro.maxHpa);
    labelsetting(s.label.e, s.label.b, s.label.c, s.label.d);
}
