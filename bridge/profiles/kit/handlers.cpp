/*
 * Turns a matched code-table row into simulator events: each handler takes what to send from its
 * row or the row's detail, and the side-pair handlers leave the choice of sides to the shared side
 * functions. The V/S handlers also mark display slots for resending. The baro conversion stands
 * apart and sends nothing.
 */
#include "bridge/profiles/kit/handlers.h"

#include "bridge/display/display_records.h"
#include "bridge/display/send_state.h"
#include "bridge/options/options.h"
#include "bridge/sim/sim_commands.h"
#include "bridge/sim/sim_messages.h"

#include <algorithm>
#include <cstddef>

namespace {

// A shadow value the records never hold: the slot goes to the panel again.
constexpr std::int32_t resend = 999;

std::int32_t dataAt(std::span<const std::int32_t> dataByPosition, int position) {
    // Without a list, code `first` + 2 sends 2; with one it sends entry 2, so the list needs an
    // entry for every code of the row.
    if (dataByPosition.empty()) return position;
    return dataByPosition[static_cast<std::size_t>(position)];
}

} // namespace

namespace kit {

void fixedKey(const CodeRow& row, int) {
    transmitClientEvent(row.event, row.data);
}

void vsPushPullFcu(const CodeRow& row, int) {
    VS_send = 1;
    fcuRecord().forceResend(out::vs, resend);
    fcuRecord().forceResend(out::fpa, resend);
    transmitClientEvent(row.event, row.data);
}

void vsPushPullBlank(const CodeRow& row, int) {
    VS_send = 1;
    blankRecord().forceResend(blank::vs, resend);
    blankRecord().forceResend(blank::fpa, resend);
    transmitClientEvent(row.event, row.data);
}

void sideControl(const SideControl& c, const CodeRow& row, int code) {
    sendToSides(c.events, dataAt(c.dataByPosition, row.position(code)), c.rule);
}

void sideReport(const SideReport& r, const CodeRow& row, int code) {
    reportToSides(r.events, r.readBacks, dataAt(r.dataByPosition, row.position(code)), r.rule,
                  r.how);
}

void expedKey(const ExpedKey& key, const CodeRow&, int) {
    const std::int32_t setting = EXPEDSTATUS.load();
    // Checked before the cast to an unsigned index, where a negative setting would become a huge
    // one.
    if (setting < 0 || setting >= static_cast<std::int32_t>(key.roles.size())) return;
    const ExpedRole& role = key.roles[static_cast<std::size_t>(setting)];
    if (role.action != nullptr)
        role.action();
    else if (role.event != 0)
        transmitClientEvent(role.event, role.data);
}

void radioGroup(const RadioGroup& group, const CodeRow&, int code) {
    auto pressed = std::find_if(group.buttons.begin(), group.buttons.end(),
                                [code](const RadioButton& b) { return b.code == code; });
    if (pressed == group.buttons.end()) return;
    // Read once before the first event goes out, so the whole group follows one decision.
    const bool turnOff = *pressed->readBack == 1;
    for (const RadioButton& b : group.buttons)
        transmitClientEvent(b.event, !turnOff && b.code == code ? 1 : 0);
}

} // namespace kit

std::int32_t baroSixteenths(float value, BaroScale scale) {
    // With the standard scale 2992 is 29.92 inHg, about 1013.21 hPa, and gives 16211; 1013 is
    // already hPa and gives 16208.
    const double hpa = value > scale.inHgAbove ? value / 100.0 * scale.hpaPerInHg : value;
    return toInt32Truncated(hpa * 16.0);
}
