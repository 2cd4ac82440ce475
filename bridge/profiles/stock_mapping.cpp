// The stock profile's set-up and its two mapping steps.
#include "bridge/profiles/stock.h"

#include "bridge/app/settings.h"
#include "bridge/display/display_records.h"
#include "bridge/profiles/profile_setup.h"
#include "bridge/profiles/rounding.h"
#include "bridge/sim/sim_messages.h"

#include <cmath>

// Written by approachState on each mapping pass and read by the dispatch routine, which uses them
// to decide whether a LOC or APPR press must first send the other hold event. At most one of the
// two is 1.
int APPR_STATUS_STOCK = 0;
int LOC_STATUS_STOCK = 0;

namespace {

// A slot index of 2 (managed) lights a dot, 1 (selected) darkens it; any other index leaves
// the dot as it was.
void slotDot(std::size_t slot, int index) {
    if (index == 2)
        output[slot] = 1;
    else if (index == 1)
        output[slot] = 0;
}

int flightPathFromVs(float vs) {
    // Rounding comes before the factor of 100, so the result moves in steps of 100, or 0.1 degree:
    // 1500 ft/min gives 2500, and 1234 gives 20.57, then 21, then 2100. At 6000 ft/min the result
    // is 10000, which is cut to 9900.
    int f = roundToInt(std::round(vs / 60.0) * 100.0);
    if (f == 10000) f = 9900;
    if (f == -10000) f = -9900;
    return f;
}

// An armed approach with the glide slope is APPR, without it LOC. With no approach armed both are
// cleared.
void approachState(int approach, int glideSlope) {
    const int appr = approach == 1 && glideSlope == 1;
    const int loc = approach == 1 && glideSlope != 1;
    APPR_STATUS_STOCK = output[out::appr] = appr;
    LOC_STATUS_STOCK = output[out::loc] = loc;
}

// What the EXPED lamp shows for the key's function: 0 EXPED and 3 take-off configuration
// have no lamp on this aircraft, 1 the flight directors, 2 the landing system.
void expedLamp(int fd, int ls) {
    switch (EXPEDSTATUS.load()) {
    case 0:
    case 3:
        output[out::exped] = 0;
        break;
    case 1:
        output[out::exped] = fd == 1;
        break;
    case 2:
        output[out::exped] = ls == 1;
        break;
    // An unknown function number leaves the lamp as it was.
    default:
        break;
    }
}

// Has to run after process_stock has written the V/S output, because state 1 replaces that value
// with 0. States outside 0 to 3 change nothing.
void vsWindow(int vsState) {
    switch (vsState) {
    case 3:
    case 2:
        output[out::vsdash] = 0;
        break;
    case 1:
        output[out::vsdash] = 2;
        output[out::vs] = 0;
        break;
    case 0:
        output[out::vsdash] = 1;
        break;
    default:
        break;
    }
}

} // namespace

void stock_init() {
    profile_init(stockSetup);
}

void process_stock(float speed, float mach, float altitude, float heading, float vs, int athr,
                   int glideSlope, int approach, int inMach, int altSlot, int speedSlot,
                   int headingSlot, int fd, int ap1, int ap2, int trk, int altStep, int speedShown,
                   int headingShown, int vsState, int ls) {
    const int fpa = flightPathFromVs(vs);
    // Must come before the heading outputs, which read the two status flags it sets; otherwise
    // they would follow the previous pass.
    approachState(approach, glideSlope);
    output[out::spd] = roundToInt(speed);
    // Mach 0.78 becomes 78. Rounding rather than truncating matters, as the float nearest 0.78
    // lies just below it and would give 77.
    output[out::mach] = roundToInt(static_cast<double>(mach) * 100.0);
    output[out::hdg] = roundToInt(heading);
    output[out::alt] = roundToInt(altitude);
    output[out::vs] = roundToInt(vs);
    output[out::fpa] = fpa;
    output[out::spddash] = speedShown == 0;
    // The heading is dashed when the aircraft does not show it or while APPR is on; LOC alone does
    // not dash it.
    output[out::hdgdash] = !(headingShown != 0 && APPR_STATUS_STOCK != 1);
    output[out::isinmach] = inMach != 0;
    slotDot(out::spddot, speedSlot);
    // LOC and APPR steer the heading themselves, so either lights the dot even if the slot says
    // selected.
    if (headingSlot == 2 || LOC_STATUS_STOCK == 1 || APPR_STATUS_STOCK == 1)
        output[out::hdgdot] = 1;
    else
        slotDot(out::hdgdot, headingSlot);
    slotDot(out::altdot, altSlot);
    vsWindow(vsState);
    output[out::trk] = trk == 1;
    output[out::ap1] = ap1 == 1;
    output[out::ap2] = ap2 == 1;
    output[out::athr] = athr == 1;
    expedLamp(fd, ls);
    output[out::altinc] = altStep;
    output[out::allon] = 0;
}

void process_stock_EFIS(float baroHg, float baroHpa, int baroMode, int baroUnit, int cstr, int wpt,
                        int arpt, int vord, int ndb, int fd, int ls) {
    // 29.92 inHg becomes 2992, the same x100 form in which the baro knob sends its value.
    output_EFIS[efis::baroHg] = roundToInt(static_cast<double>(baroHg) * 100.0);
    output_EFIS[efis::barohPa] = roundToInt(baroHpa);
    output_EFIS[efis::hghpa] = baroUnit;
    output_EFIS[efis::baromode] = baroMode;
    output_EFIS[efis::fd] = fd;
    output_EFIS[efis::ls] = ls;
    output_EFIS[efis::cstr] = cstr;
    output_EFIS[efis::wpt] = wpt;
    output_EFIS[efis::vord] = vord;
    output_EFIS[efis::ndb] = ndb;
    output_EFIS[efis::arpt] = arpt;
}

// Baro mode and unit are stored as floats and cut to ints here. FD and LS go to both steps. The
// long run of int arguments to process_stock must keep its order, since the compiler would accept
// two swapped ones.
void map_stock() {
    process_stock_EFIS(STOCK_EFIS_BARO_HG, STOCK_EFIS_BARO_HPA,
                       toInt32Truncated(STOCK_EFIS_BARO_STD),
                       toInt32Truncated(STOCK_EFIS_BARO_HGHPA), STOCK_EFIS_CSTR, STOCK_EFIS_WPT,
                       STOCK_EFIS_ARPT, STOCK_EFIS_VORD, STOCK_EFIS_NDB, FD_STOCK, LS_STOCK);
    process_stock(SPD_STOCK, MACH_STOCK, ALT_STOCK, HDG_STOCK, VS_STOCK, ATHR_STOCK, GLI_STOCK,
                  APPR_STOCK, ISINMACH_STOCK, ALTDOT_STOCK, SPDDOT_STOCK, HDGDOT_STOCK, FD_STOCK,
                  AP1_STOCK, AP2_STOCK, TRK_STOCK, ALTINC_STOCK, SPDDASH_STOCK, HDGDASH_STOCK,
                  VSDASH_STOCK, LS_STOCK);
}
