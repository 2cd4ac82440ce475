// The loop step every aircraft profile shares (`loop_common`): a profile's loop step is this
// frame with the profile's rules, code table and dispatch routine, all data.  A code table is
// rows of codes with their handler; a handler sees its row, so one handler serves every row of
// its kind (fixed keys, side pairs, ...: handlers.h).  The set-up sequence is in setup.h.
// Simulator worker only.
#pragma once

#include "bridge/panel/panel_input.h"
#include "platform/simconnect.h"

#include <cstdint>
#include <span>

// Code of the panel message handled in this pass; 0 when there is none or the frame dropped it.
extern int inCase;
// Result of the last SimConnect_CallDispatch; the simulator worker counts failures from it.
extern HRESULT hresult;

// One row of a profile's code table: the codes first..last run `handler` with the row and the
// code.  `event` and `data` are the row's event id and data word for handlers that send one
// (a fixed key sends exactly them); `detail` is the handler's own data, set only through
// `rowWith`, which pairs it with its handler's type.
struct CodeRow;
using CodeHandler = void (*)(const CodeRow& row, int code);
struct CodeRow {
    int first;
    int last;
    CodeHandler handler;
    int event = 0;
    std::int32_t data = 0;
    const void* detail = nullptr;

    constexpr bool holds(int code) const { return code >= first && code <= last; }
    // Position of `code` within the row: 0 for `first`.
    constexpr int position(int code) const { return code - first; }
};
using CodeTable = std::span<const CodeRow>;

// Row makers.  A plain handler that needs only the code:
template <void (*Handle)(int code)> constexpr CodeRow onCodes(int first, int last) {
    return {first, last, [](const CodeRow&, int code) { Handle(code); }};
}
// A handler that sends the row's event (and data word) in its own way:
constexpr CodeRow withEvent(int first, int last, CodeHandler handler, int event,
                            std::int32_t data = 0) {
    return {first, last, handler, event, data};
}
// A handler with data of its own type, `Handle(detail, row, code)`; `detail` must outlive the
// table (a constexpr object at namespace scope).
template <class Detail, void (*Handle)(const Detail& detail, const CodeRow& row, int code)>
constexpr CodeRow rowWith(int first, int last, const Detail& detail) {
    return {first,
            last,
            [](const CodeRow& row, int code) {
                Handle(*static_cast<const Detail*>(row.detail), row, code);
            },
            0,
            0,
            &detail};
}

// What the frame itself does around the profile's table.  The profiles that drive displays
// use the full frame; the unsupported profile keeps the link serviced with the reduced one.
struct FrameRules {
    bool efisFilter;         // drop the EFIS module's codes while the module is absent
    bool refreshRequest;     // 999 asks for a full display refresh
    bool pumpOnlyWhileSimOn; // dispatch only while a session is open (MSFSON 1)
};
inline constexpr FrameRules fullFrame{true, true, false};
inline constexpr FrameRules reducedFrame{false, false, true};

// A profile's loop step: `loop_common` with these three.
struct ProfileLoop {
    FrameRules rules;
    CodeTable codes;
    DispatchProc dispatch;
};

// The first row of the table that holds `code`, or null.
const CodeRow* findRow(CodeTable codes, int code);

// Whether no code is held by two rows (a later row would never run).
constexpr bool rowsApart(CodeTable codes) {
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t j = i + 1; j < codes.size(); ++j)
            if (codes[i].first <= codes[j].last && codes[j].first <= codes[i].last) return false;
    return true;
}

// One loop step: takes the pass's panel message off the input buffer (while the panel is
// connected and a message was split off), handles the codes every profile handles alike and
// hands the rest to the profile's table, then waits (the pass wait below) and pumps SimConnect
// once with the profile's dispatch routine, so that what the simulator sent is mapped and sent
// to the panel at once.
void loop_common(const ProfileLoop& profile);

// The wait in front of each pass's dispatch, the only pacing of the simulator worker's passes.
// The worker puts its own here (it ends as soon as there is something to do); null, or a loop
// step run on its own, waits 1 ms.  Set from the thread that runs the loop steps.
using PassWait = void (*)();
void setPassWait(PassWait wait);
