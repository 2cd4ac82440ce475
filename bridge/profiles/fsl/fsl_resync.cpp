// The FSLabs knob re-synchronisation: after the user lets go of a knob, the aircraft's FCU (or
// baro) is stepped onto the panel's knob value by as many single INC or DEC events as the
// difference counts steps.  The display sender calls it up to three times, about 1.0 to 1.5 s
// apart, and reopens its gates only after the tries, so each try works on the read-backs of
// its moment and a caught-up aircraft gets nothing more.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fsl/fsl_events.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace fsl;

// The differences of the last call, panel minus aircraft, in the knob's steps.
float delta_SPD = 0;
float delta_HDG = 0;
float delta_ALT = 0;
float delta_VS = 0;
float delta_baro = 0;  // captain's side
float delta_baro2 = 0; // first officer's side

// A heading difference the short way round: 359 against 2 is -3.
double wrapped(double d) {
    if (d > 300) return d - 360;
    if (d < -300) return d + 360;
    return d;
}

void computeDifferences() {
    const auto panelMinus = [](float panel, int aircraft) {
        return static_cast<double>(panel) - static_cast<double>(aircraft);
    };
    delta_SPD = toFloatRounded(panelMinus(SPD_value, FSL_FCU_SPD_OUT));
    delta_HDG = toFloatRounded(wrapped(panelMinus(HDG_value, FSL_FCU_HDG_OUT)));
    delta_ALT = toFloatRounded(panelMinus(ALT_value, FSL_FCU_ALT_OUT) / 100.0);
    // In TRK/FPA mode the panel's value is degrees x1000, the read-back tenths of a degree.
    const double vsScale = FSL_FCU_VS_FPA_OUT == 1 ? 100.0 : 1.0;
    delta_VS = toFloatRounded(
        (static_cast<double>(VS_value) - static_cast<double>(FSL_FCU_VS_OUT) * vsScale) / 100.0);
    const std::int32_t side = efis_c_status.load();
    if (side == 2 || side == 0)
        delta_baro2 = toFloatRounded(panelMinus(baro_value, FSL_EFIS_2_BARO_OUT));
    if (side == 1 || side == 0)
        delta_baro = toFloatRounded(panelMinus(baro_value, FSL_EFIS_1_BARO_OUT));
}

// The largest difference corrected, in steps (exclusive): beyond it the display takes the
// aircraft's value once the gates reopen.
constexpr float stepWindow = 10;

// Sends ceil(|d|) INC (d > 0) or DEC (d < 0) events for a difference of at least one whole
// step inside the window.  Less than a step (an altitude within 1000 ft in 1000-ft mode) is
// left alone: a step would overshoot, and the next try would step back the other way.
void stepBy(float d, int inc, int dec) {
    const float size = std::fabs(d);
    if (size < 1 || size >= stepWindow) return;
    const int event = d > 0 ? inc : dec;
    for (int i = 0, n = static_cast<int>(std::ceil(size)); i < n; ++i)
        transmitClientEvent(event, 0);
}

float altitudeSteps() {
    return FSL_FCU_ALT_INC_OUT == fslAltStep1000 ? delta_ALT / 10 : delta_ALT;
}

// One FCU knob: its codes, its difference in steps, its events.
struct Knob {
    int up, down;
    float (*steps)();
    int inc, dec;
};
const std::array<Knob, 4> knobs{{
    {13, 14, [] { return delta_SPD; }, SPD_INC, SPD_DEC},
    {3, 4, [] { return delta_HDG; }, HDG_INC, HDG_DEC},
    {17, 18, altitudeSteps, ALT_INC, ALT_DEC},
    {21, 22, [] { return delta_VS; }, VS_INC, VS_DEC},
}};

bool baroKnob(int code) {
    return code == 101 || code == 102;
}

} // namespace

void FSL_brute_force() {
    if (NEW_FIRMWARE != 1 || !isKnobCode(LLH)) return;
    computeDifferences();
    const auto knob = std::find_if(knobs.begin(), knobs.end(),
                                   [](const Knob& k) { return LLH == k.up || LLH == k.down; });
    if (knob != knobs.end()) stepBy(knob->steps(), knob->inc, knob->dec);
    if (EFIS_connected.load() != 1 || !baroKnob(LLH)) return;
    for (Side s : chosenSides(fslSides))
        stepBy(s == Side::FirstOfficer ? delta_baro2 : delta_baro, BARO_INC.of(s), BARO_DEC.of(s));
}
