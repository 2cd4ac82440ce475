// The stock profile's set-up and its two mapping steps.
#include "bridge/profiles/stock/stock.h"

#include "bridge/display/display_records.h"
#include "bridge/profiles/kit/mapping.h"
#include "bridge/profiles/kit/setup.h"
#include "bridge/sim/sim_messages.h"

int APPR_STATUS_STOCK = 0;
int LOC_STATUS_STOCK = 0;

namespace {

// LOC and APPR are never both 1: approach 1 with glideSlope 1 is APPR, approach 1 with any other
// glideSlope is LOC, and any other approach clears both. The copies in the globals are what
// answerKey tests when a LOC or APPR key arrives.
void approachState(int approach, int glideSlope) {
    const int appr = approach == 1 && glideSlope == 1;
    const int loc = approach == 1 && glideSlope != 1;
    APPR_STATUS_STOCK = output[out::appr] = appr;
    LOC_STATUS_STOCK = output[out::loc] = loc;
}

// State 1 overwrites the V/S value with 0, so this must run after process_stock has stored vs. A
// state outside 0 to 3 leaves vsdash as it was.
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
    // Has to run before the heading outputs below, which read both states and would otherwise see
    // those of the previous pass.
    approachState(approach, glideSlope);
    output[out::spd] = roundToInt(speed);
    // Mach goes out in hundredths, so 0.78 becomes 78.
    output[out::mach] = roundToInt(static_cast<double>(mach) * 100.0);
    output[out::hdg] = roundToInt(heading);
    output[out::alt] = roundToInt(altitude);
    output[out::vs] = roundToInt(vs);
    output[out::fpa] = fpa;
    output[out::spddash] = speedShown == 0;
    // During APPR the heading is dashed even when headingShown is nonzero.
    output[out::hdgdash] = !(headingShown != 0 && APPR_STATUS_STOCK != 1);
    output[out::isinmach] = inMach != 0;
    slotDot(output[out::spddot], speedSlot);
    // Slot 2, LOC or APPR lights the dot outright; otherwise slotDot decides from the slot.
    if (headingSlot == 2 || LOC_STATUS_STOCK == 1 || APPR_STATUS_STOCK == 1)
        output[out::hdgdot] = 1;
    else
        slotDot(output[out::hdgdot], headingSlot);
    slotDot(output[out::altdot], altSlot);
    vsWindow(vsState);
    output[out::trk] = trk == 1;
    output[out::ap1] = ap1 == 1;
    output[out::ap2] = ap2 == 1;
    output[out::athr] = athr == 1;
    expedLamp(output[out::exped], fd, ls);
    output[out::altinc] = altStep;
    output[out::allon] = 0;
}

void process_stock_EFIS(float baroHg, float baroHpa, int baroMode, int baroUnit, int cstr, int wpt,
                        int arpt, int vord, int ndb, int fd, int ls) {
    // Hundredths of inHg, so 29.92 becomes 2992.
    output_EFIS[efis::baroHg] = roundToInt(static_cast<double>(baroHg) * 100.0);
    output_EFIS[efis::barohPa] = roundToInt(baroHpa);
    output_EFIS[efis::hghpa] = baroUnit;
    output_EFIS[efis::baromode] = baroMode;
    showEfisLamps({fd, ls, cstr, wpt, vord, ndb, arpt});
}

void map_stock() {
    process_stock_EFIS(STOCK_EFIS_BARO_HG, STOCK_EFIS_BARO_HPA,
                       toInt32Truncated(STOCK_EFIS_BARO_STD),
                       toInt32Truncated(STOCK_EFIS_BARO_HGHPA), STOCK_EFIS_CSTR, STOCK_EFIS_WPT,
                       STOCK_EFIS_ARPT, STOCK_EFIS_VORD, STOCK_EFIS_NDB, FD_STOCK, LS_STOCK);
    // glideSlope is passed ahead of approach, and the int parameters share one type, so a swapped
    // pair would compile unnoticed.
    process_stock(SPD_STOCK, MACH_STOCK, ALT_STOCK, HDG_STOCK, VS_STOCK, ATHR_STOCK, GLI_STOCK,
                  APPR_STOCK, ISINMACH_STOCK, ALTDOT_STOCK, SPDDOT_STOCK, HDGDOT_STOCK, FD_STOCK,
                  AP1_STOCK, AP2_STOCK, TRK_STOCK, ALTINC_STOCK, SPDDASH_STOCK, HDGDASH_STOCK,
                  VSDASH_STOCK, LS_STOCK);
}
