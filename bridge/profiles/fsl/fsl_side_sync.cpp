// The FSLabs EFIS side sync: the first officer's FD, LS, baro and map filter keys pressed
// where that side differs from the captain's, as a pilot would press them.
#include "bridge/profiles/fsl/fsl.h"

#include "bridge/profiles/fsl/fsl_events.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/sim/sim_commands.h"

#include <array>
#include <cstdint>

namespace {

using namespace fsl;

void press(int event) {
    transmitClientEvent(event, 0);
}

bool inStd(int std) {
    return std == 1;
}
bool inInHg(int unit) {
    return unit == 1;
}

// The first officer's key of a lamp pressed when the two sides' lamps show differently.
void lampFollowsCaptain(int captain, int firstOfficer, int firstOfficersKey) {
    if (fslLit(captain) != fslLit(firstOfficer)) press(firstOfficersKey);
}

// How many single steps the baro knob can be apart on the aircraft: the span of its range in
// the unit shown.  A larger difference comes from a value not yet (or wrongly) published, and
// stepping it would only flood the add-on.
std::int64_t baroSpan(int unit) {
    const BaroLimits& range = fslSetup.baro;
    return inInHg(unit) ? range.maxHg - range.minHg : range.maxHpa - range.minHpa;
}

// The first officer's baro setting stepped onto the captain's, one event per 0.01 inHg or
// 1 hPa.  Both values are in the unit each side shows, so a call that has just switched the
// first officer's unit leaves the value to the next call.
void baroValueFollowsCaptain(bool unitSwitched) {
    if (unitSwitched) return;
    const std::int64_t difference =
        std::int64_t{FSL_EFIS_2_BARO_OUT} - std::int64_t{FSL_EFIS_1_BARO_OUT};
    if (difference == 0 || difference > baroSpan(FSL_EFIS_1_BARO_UNIT_OUT) ||
        -difference > baroSpan(FSL_EFIS_1_BARO_UNIT_OUT))
        return;
    const int key = difference > 0 ? BARO_DEC.firstOfficer : BARO_INC.firstOfficer;
    for (std::int64_t step = difference > 0 ? difference : -difference; step > 0; --step)
        press(key);
}

// The map filters in the order they are looked at.
struct Filter {
    SideEvents keys;
    SideReadBacks lamps;
};
const std::array<Filter, 5> filters{{
    {CSTR, {&FSL_EFIS_2_CSTR_OUT, &FSL_EFIS_1_CSTR_OUT}},
    {WPT, {&FSL_EFIS_2_WPT_OUT, &FSL_EFIS_1_WPT_OUT}},
    {VORD, {&FSL_EFIS_2_VORD_OUT, &FSL_EFIS_1_VORD_OUT}},
    {NDB, {&FSL_EFIS_2_NDB_OUT, &FSL_EFIS_1_NDB_OUT}},
    {ARPT, {&FSL_EFIS_2_ARPT_OUT, &FSL_EFIS_1_ARPT_OUT}},
}};

// The first filter that is lit on `lit`'s side and dark on the other, or null.
const Filter* firstLitOnlyOn(Side lit) {
    const Side other = lit == Side::Captain ? Side::FirstOfficer : Side::Captain;
    for (const Filter& f : filters)
        if (fslLit(*f.lamps.of(lit)) && !fslLit(*f.lamps.of(other))) return &f;
    return nullptr;
}

// One filter key per call: the first officer's key of the first filter the captain has on and
// the first officer has not; when there is none, the first officer's first filter that the
// captain has off, switching it off.  A key the first officer already has on is never pressed
// for a filter the captain has on, which would switch it off.
void filterFollowsCaptain() {
    const Filter* f = firstLitOnlyOn(Side::Captain);
    if (f == nullptr) f = firstLitOnlyOn(Side::FirstOfficer);
    if (f != nullptr) press(f->keys.firstOfficer);
}

} // namespace

void efisBothFsl() {
    lampFollowsCaptain(FSL_EFIS_1_FD_OUT, FSL_EFIS_2_FD_OUT, FD.firstOfficer);
    lampFollowsCaptain(FSL_EFIS_1_LS_OUT, FSL_EFIS_2_LS_OUT, LS.firstOfficer);
    if (inStd(FSL_EFIS_1_BARO_STD_OUT) != inStd(FSL_EFIS_2_BARO_STD_OUT))
        press(inStd(FSL_EFIS_1_BARO_STD_OUT) ? BARO_PULL.firstOfficer : BARO_PUSH.firstOfficer);
    const bool unitSwitched = inInHg(FSL_EFIS_1_BARO_UNIT_OUT) != inInHg(FSL_EFIS_2_BARO_UNIT_OUT);
    if (unitSwitched) press(BARO_UNIT.firstOfficer);
    if (!inStd(FSL_EFIS_1_BARO_STD_OUT)) {
        if (FSL_EFIS_1_BARO_MODE_OUT != FSL_EFIS_2_BARO_MODE_OUT) press(BARO_PUSH.firstOfficer);
        baroValueFollowsCaptain(unitSwitched);
    }
    filterFollowsCaptain();
}
