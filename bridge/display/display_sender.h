// The FCU display sender: turns `output` and `output_EFIS` into panel commands, only for the
// slots that changed, holding back the knob windows while the panel is operated, and keeps
// the knob caches that the profiles' loop steps step from.  Simulator worker only.
#pragma once

#include "bridge/display/send_state.h"

// Own state of the FCU sender (the shared sender state is in send_state.h).
// Free-running ten-second clock (tenths of a second, wraps at 100) and its event latch.
inline float compare_deltat_333 = 5.0f;
inline int configreset = 0;
// Re-synchronisations (the `resync` hook) done since the last knob input re-armed them;
// 4 = exhausted.
inline int FSL_wait = 0;

// Knob caches: what the panel's windows last showed, written whenever a value is sent.
inline float A320v2_SPD_set = 0;
inline float A320v2_SPD_dash_update = 0;
inline float A320v2_MACH_set = 0;
inline float A320v2_HDG_set = 0;
inline float A320v2_TRK_set = 0;
inline float A320v2_ALT_set = 0;
inline float A320v2_VS_set = 0;
inline float A320v2_FPA_set = 0;
// 1 = that window shows a value, 0 = dashed.
inline int A320v2_INITSPD = 0;
inline int A320v2_INITMACH = 0;
inline int A320v2_INITHDG = 0;
inline int A320v2_INITTRK = 0;
inline int A320v2_INITVS = 0;
inline int A320v2_INITFPA = 0;
inline float FBW_SPD_UPDATE = 0;
inline float FBW_MACH_UPDATE = 0;
inline float FBW_HDG_UPDATE = 0;
inline float FBW_VS_UPDATE = 0;
inline float FBW_FPA_UPDATE = 0;   // tenths of a degree
inline float STOCK_ALT_UPDATE = 0; // feet
inline float STOCK_VS_UPDATE = 0;  // ft/min; the stock row's `fpaSent` hook sets it

// One pass of the sender with the active profile's hooks; the simulator worker calls it
// after the mapping steps of the profiles whose row names it, while the panel is connected.
void sendvalue(const SenderHooks& hooks);

// The FlyByWire T.O CONFIG test event released with data 0: the FlyByWire rows' ten-second
// hook.
void releaseToConfig();
