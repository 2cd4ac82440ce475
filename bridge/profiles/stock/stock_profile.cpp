// The stock profile's row and its start state.
#include "bridge/display/display_sender.h"
#include "bridge/profiles/kit/side_sync.h"
#include "bridge/profiles/stock/stock.h"
#include "bridge/sim/catalogues.h"

#include <array>

namespace {

// A profile change to the stock aircraft leaves the LVFR A330's ND zoom.
void leaveZoom() {
    LVFR_ZOOM = 0;
}

// The V/S counter of knob steps without a value follows the simulator's target whenever the
// panel is shown an FPA value.
void vsCounterFollowsSimulator() {
    STOCK_VS_UPDATE = VS_STOCK;
}

constexpr std::array<int, 2> stockSync{
    sky::catalogue::eventId(527, "EVENT_STOCK_SYNC_NAVAID_1"),
    sky::catalogue::eventId(528, "EVENT_STOCK_SYNC_NAVAID_2"),
};

// The EFIS side sync: the add-on copies the captain's navaid switches to the first officer's.
void efisBothStock() {
    sendSyncEvents(stockSync);
}

} // namespace

const Profile stockProfile{
    "\nSTOCK/LVFR", true,       leaveZoom,
    stock_init,     loop_stock, map_stock,
    sendvalue,      nullptr,    {efisBothStock, nullptr, nullptr, vsCounterFollowsSimulator},
    nullptr,
};

void stockStartState() {
    SPD_STOCK = MACH_STOCK = HDG_STOCK = ALT_STOCK = VS_STOCK = 0;
    STOCK_EFIS_BARO_HPA = STOCK_EFIS_BARO_HG = 0;
    APPR_STOCK = GLI_STOCK = ALTDOT_STOCK = SPDDOT_STOCK = HDGDOT_STOCK = 0;
    ISINMACH_STOCK = ATHR_STOCK = FD_STOCK = LVFR_340 = 0;
    AP1_STOCK = AP2_STOCK = TRK_STOCK = ALTINC_STOCK = 0;
    SPDDASH_STOCK = HDGDASH_STOCK = VSDASH_STOCK = LS_STOCK = 0;
    STOCK_EFIS_BARO_STD = STOCK_EFIS_BARO_HGHPA = 0;
    STOCK_EFIS_CSTR = STOCK_EFIS_WPT = STOCK_EFIS_ARPT = STOCK_EFIS_VORD = STOCK_EFIS_NDB = 0;
    STOCK_EFIS_NDMODE = STOCK_EFIS_NDRANGE = 0;
    STOCK_EFIS_NAVAID_1 = STOCK_EFIS_NAVAID_2 = STOCK_ECAM_NAVAID_1 = STOCK_ECAM_NAVAID_2 = 0;
    APPR_STATUS_STOCK = LOC_STATUS_STOCK = 0;
    LVFR_ZOOM = A330_range = A330_range_save = 0;
}
