// The stock profile (profile 1): the simulator's own Airbus-type aircraft and the LVFR
// aircraft that report the same model.  It owns the values its dispatch routine stores, its
// set-up, its loop step with the stock code table, its two mapping steps and its row.
// Simulator worker only.
#pragma once

#include "bridge/profiles/kit/profile.h"
#include "bridge/profiles/stock/stock_values.h"
#include "bridge/sim/catalogues.h"
#include "platform/simconnect.h"

// The stock row of the profile table.
extern const Profile stockProfile;

// Every stock value back to its program-start value (the dispatch values, the approach state
// and the LVFR zoom): what test fixtures start from.
void stockStartState();

// Approach state derived by the mapping each pass; the LOC and APPR answers read it.
extern int APPR_STATUS_STOCK;
extern int LOC_STATUS_STOCK;

// LVFR A330 ND zoom emulation: in zoom, the range sent last, and the range (4 to 9) to restore
// when the zoom ends (0 until the first range key on that aircraft).
extern int LVFR_ZOOM;
extern int A330_range;
extern int A330_range_save;

// The LOC and APPR keys go to the bridge itself first, as these events; the dispatch routine
// answers them.
inline constexpr int stockLocKey = sky::catalogue::eventId(240, "My.event");
inline constexpr int stockApprKey = sky::catalogue::eventId(251, "My.event2");

// Set-up: the stock aircraft's limits and options.
void stock_init();

// Dispatch routine: the stock dispatch table (the dispatcher core, the stock values and the
// LOC/APPR answers).
void dispatchRoutinestock(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Loop step: the profile frame around the stock code table.
void loop_stock();

// Mapping of the stock values into `output` (and the approach state).
void process_stock(float speed, float mach, float altitude, float heading, float vs, int athr,
                   int glideSlope, int approach, int inMach, int altSlot, int speedSlot,
                   int headingSlot, int fd, int ap1, int ap2, int trk, int altStep, int speedShown,
                   int headingShown, int vsState, int ls);

// Mapping of the stock EFIS values into `output_EFIS`.
void process_stock_EFIS(float baroHg, float baroHpa, int baroMode, int baroUnit, int cstr, int wpt,
                        int arpt, int vord, int ndb, int fd, int ls);

// The stock profile's mapping steps of one pass, EFIS first, each with the values the dispatch
// routine stored (the baro mode and unit truncated to int).
void map_stock();
