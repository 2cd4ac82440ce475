#include "bridge/display/display_records.h"

#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"

void reset_default_output() {
    old_output = outputSentinels;
    old_output_EFIS = efisSentinels;
}

void reset_blank_output() {
    sendLCDOff();
    spd_initial_brute = 0;
    hdg_initial_brute = 0;
    alt_initial_brute = 0;
    vs_initial_brute = 0;
    old_blankLCDoutput = blankSentinels;
    old_output_EFIS = efisSentinels;
}

void resetDISPLAY() {
    // The panel's knob values are stale after a refresh; the baro value and the dash and
    // re-synchronisation flags stay as they are.
    NEW_FIRMWARE = 0;
    SPD_value = 0;
    HDG_value = 0;
    ALT_value = 0;
    VS_value = 0;
    old_output = outputSentinels;
    old_output_EFIS = efisSentinels;
    old_blankLCDoutput = blankSentinels;
}
