// The handler kit: the kinds of code-table rows the families share, each served by one
// handler that reads what it needs from its row, so a family's code table is data.  Event ids
// in rows are named constants checked against the catalogue (sky::catalogue::eventId).
// Simulator worker only (the loop step).
#pragma once

#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/kit/sides.h"

#include <array>
#include <cstdint>
#include <span>

namespace kit {
void fixedKey(const CodeRow& row, int code);
void vsPushPullFcu(const CodeRow& row, int code);
void vsPushPullBlank(const CodeRow& row, int code);
} // namespace kit

// A key that sends one fixed event: `code` sends `event` with `data`.
constexpr CodeRow fixedKey(int code, int event, std::int32_t data = 0) {
    return withEvent(code, code, kit::fixedKey, event, data);
}

// The V/S knob pushed or pulled: the V/S send gate opens and the record's V/S and FPA values
// go to the panel again on the next sender pass (the new target shows at once), then `event`.
// `vsPushPull` works on the FCU record `output`, `vsPushPullBlank` on `blankLCDoutput`.
constexpr CodeRow vsPushPull(int code, int event) {
    return withEvent(code, code, kit::vsPushPullFcu, event);
}
constexpr CodeRow vsPushPullBlank(int code, int event) {
    return withEvent(code, code, kit::vsPushPullBlank, event);
}

// ---- the EFIS side pairs -------------------------------------------------------------------

// A switch whose positions are the codes first..last: position p sends its data word (p itself
// when `dataByPosition` is empty) with the event of each chosen side.
struct SideControl {
    SideEvents events;
    SideRule rule;
    std::span<const std::int32_t> dataByPosition{};
};
// The panel's report of where that switch stands: the same data, sent only where a side's
// read-back differs (by `how`).
struct SideReport {
    SideEvents events;
    SideReadBacks readBacks;
    SideRule rule;
    ReportRule how = ReportRule::EachSide;
    std::span<const std::int32_t> dataByPosition{};
};

namespace kit {
void sideControl(const SideControl& c, const CodeRow& row, int code);
void sideReport(const SideReport& r, const CodeRow& row, int code);
} // namespace kit

constexpr CodeRow sideControl(int first, int last, const SideControl& c) {
    return rowWith<SideControl, kit::sideControl>(first, last, c);
}
constexpr CodeRow sideReport(int first, int last, const SideReport& r) {
    return rowWith<SideReport, kit::sideReport>(first, last, r);
}

// ---- the EXPED key -------------------------------------------------------------------------

// What the key does in one of its functions: `action` when set, else `event` with `data` when
// `event` is set, else nothing.
struct ExpedRole {
    int event = 0;
    std::int32_t data = 0;
    void (*action)() = nullptr;
};
// The key's four functions by the user's setting `EXPEDSTATUS` (0 EXPED, 1 flight directors,
// 2 landing system, 3 take-off configuration); any other setting does nothing.
struct ExpedKey {
    std::array<ExpedRole, 4> roles;
};

namespace kit {
void expedKey(const ExpedKey& key, const CodeRow& row, int code);
} // namespace kit

constexpr CodeRow expedKey(int code, const ExpedKey& key) {
    return rowWith<ExpedKey, kit::expedKey>(code, code, key);
}

// ---- the map filters -----------------------------------------------------------------------

// A radio group of keys (the ND map filters): at most one is on.  A press sends every button's
// event in the group's order, data 1 for the pressed one and 0 for the others; pressing the one
// that is on (its read-back 1) turns them all off.
struct RadioButton {
    int code;
    int event;
    const int* readBack;
};
struct RadioGroup {
    std::span<const RadioButton> buttons;
};

namespace kit {
void radioGroup(const RadioGroup& group, const CodeRow& row, int code);
} // namespace kit

constexpr CodeRow radioGroup(int first, int last, const RadioGroup& group) {
    return rowWith<RadioGroup, kit::radioGroup>(first, last, group);
}

// ---- the baro data word --------------------------------------------------------------------

// How a family reads the panel's baro knob value: above `inHgAbove` it is inHg x100 and becomes
// hPa by `hpaPerInHg`; otherwise it is hPa.
struct BaroScale {
    float inHgAbove;
    double hpaPerInHg;
};
inline constexpr BaroScale standardBaroScale{2000, 33.86389};

// The baro setting as the aircraft takes it: hPa x16, truncated toward zero.
std::int32_t baroSixteenths(float value, BaroScale scale);
