// State and steps shared by the two display senders (the FCU sender and the blank-window
// sender): the send gates, the hold-off clock on simulator time, the panel-input test, the
// idle tasks, the display-test switch, the EFIS pass and the lamp commands.
// Simulator worker only; only one of the two senders runs in a given pass.
#pragma once

#include "bridge/display/display_records.h"

#include <cstddef>
#include <cstdint>

// Send gates of the held-back values: 1 lets the sender send the slot, 0 holds it while the
// panel is being operated so that the simulator's echo does not fight the user's knob.
inline int SPD_send = 1;
inline int MACH_send = 1;
inline int HDG_send = 1;
inline int ALT_send = 1;
inline int VS_send = 1;
inline int FPA_send = 1;
inline int baro_send = 1;

// 1 once the altitude has been sent since the last profile change; until then no other window
// value or window state goes out.  The simulator worker clears it on a profile change.
inline int alt_sent_init = 0;

// Simulator time of this pass in tenths of a second, modulo 100.
inline int deltatime_onedec = 0;
namespace display {
// `deltatime_onedec` of the previous pass (in a namespace: a leading underscore is reserved at
// global scope).
inline int _time = 0;
} // namespace display
// Hold-off clock: tenths of a second of real time since the last pass with panel input;
// wraps from 100 to 0.
inline float compare_deltat = 5.0f;
// 1 on a pass with panel input, 0 from the first pass without; 2 = gates held open (blank
// window sender only).
inline int deltatime_pause = 0;
// Idle-task stage: 0 after input, 1 while idle, 2 from 4.0 s after the last input.
inline int sendaltdetect = 0;
// Slot ranges of the current pass: first EFIS slot (0, or 11 = none), first FCU slot
// (0 or 21) and the end of the FCU slots (21 or 22).
inline std::size_t ALLONPAUSE_EFIS = 0;
inline std::size_t ALLONPAUSE = 0;
inline std::size_t ALLONPAUSEEND = 0;

// A span [from, to) of a clock, in tenths of a second.
struct ClockWindow {
    float from, to;
};
constexpr bool inWindow(float clock, ClockWindow w) {
    return w.from <= clock && clock < w.to;
}

// Knob codes of the panel (heading, speed, altitude, V/S and baro knob turns).
bool isKnobCode(int code);

// Reads the simulator's time into `deltatime_onedec` and returns how many tenths of a second
// of real time have passed since the previous pass (0 while no simulation rate is known).
double simClockIncrement();

// Advances the hold-off clock by `increment`, with its wrap, and remembers this pass's time.
void advanceHoldOffClock(double increment);

// True when this pass's port read shows that the panel is being operated: anything but the
// panel's reports and answers, which all begin with the digit 9.
bool panelOperated();

void closeSendGates();
void openSendGates();

// The part of the input step both senders share: on a pass with panel input every gate
// closes and the hold-off clock and idle stage restart; on the first pass without, the
// hold-off and the idle stage begin.  Returns whether the panel was operated.
bool notePanelInput();

// What the active profile adds to a sender pass; every hook may be null (nothing to add).
// A profile's row names them (bridge/profiles/profile_table.h); the senders never look at
// the profile code.
struct SenderHooks {
    void (*efisSync)();        // the family's EFIS side sync, for the idle tasks (EFIS_both)
    void (*resync)();          // knob re-synchronisation: set, the gates reopen only after up
                               // to three of these (the FSLabs rule)
    void (*everyTenSeconds)(); // on the free-running ten-second clock
    void (*fpaSent)();         // after an FPA value went to the panel
    // Knob re-synchronisation of the blank-window sender, in correction window 2, 3 or 4
    // after a knob input (the Fenix rule).
    void (*knobWindow)(int window) = nullptr;
};

// The idle tasks: from 4.0 s after the last input the stage arms, and at 5.0 s the EFIS side
// sync (both sides driven and the EFIS module present; none when `efisSideSync` is null) and
// the altitude-step request "6," go out; the stage then becomes `stageAfter`.
void runIdleTasks(void (*efisSideSync)(), int stageAfter);

// Chooses the slots of this pass from the record's display-test slot: during the test only
// the test slot; otherwise every other slot, after a full refresh when the test slot's shadow
// differs (the end of a test, and the start of every refresh).
void chooseSlotRanges(std::int32_t allonValue, std::int32_t& allonShadow, void (*resetShadows)());

// Sends every pending slot of `output_EFIS` from `ALLONPAUSE_EFIS` on.
void sendEfisPass();

// The display test: every window off, the baro number hidden, then all segments on.
void sendDisplayTest();

// The six annunciator lamps (AP1, AP2, A/THR, LOC, EXPED, APPR), in record order.
inline constexpr std::size_t lampCount = 6;
void sendLamp(std::size_t lamp, std::int32_t value);
