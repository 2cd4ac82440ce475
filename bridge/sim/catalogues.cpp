/*
 * Registers with SimConnect everything the bridge exchanges with the simulator: variables, the
 * add-on's client data areas and client events. The three init functions walk the id ranges of the
 * catalogue and work on the shared handle hSimconnect, so the session must be open before they
 * run. Ids are reused across the calls, which lets the dispatcher recognise an incoming message by
 * its number alone.
 */
#include "bridge/sim/catalogues.h"

HANDLE hSimconnect = nullptr;

namespace {

using namespace sky::catalogue;

// One id serves as definition and datum id, and requestSimvar uses it as request id too; the
// dispatcher drops items whose datum id differs from the request. An empty unit is passed as null,
// the form SimConnect expects for strings.
void defineSimvar(const SimvarRow& v) {
    SimConnect_AddToDataDefinition(hSimconnect, static_cast<DWORD>(v.id), v.name.data(),
                                   v.unit.empty() ? nullptr : v.unit.data(), v.type, 0,
                                   static_cast<DWORD>(v.id));
}

void requestSimvar(int id) {
    // The tagged format puts the datum id before each value, which is what forEachTaggedItem
    // walks.
    SimConnect_RequestDataOnSimObject(hSimconnect, static_cast<DWORD>(id), static_cast<DWORD>(id),
                                      SIMCONNECT_OBJECT_ID_USER, SIMCONNECT_PERIOD_SIM_FRAME,
                                      SIMCONNECT_DATA_REQUEST_FLAG_TAGGED, 0, 0, 0);
}

} // namespace

void initsimvar() {
    SimConnect_SubscribeToSystemEvent(hSimconnect, kEventSimStart, kSimStartName.data());
    SimConnect_SubscribeToSystemEvent(hSimconnect, kEventFrame, kFrameName.data());
    for (int id : kIdentificationDefineOrder) defineSimvar(simvar(id));
    for (int id = kSimvarTableFirst; id <= kSimvarLast; ++id) defineSimvar(simvar(id));
    SimConnect_SetNotificationGroupPriority(hSimconnect, 0, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
    // Requests come last because each refers to a definition made above.
    for (int id = kSimvarFirst; id <= kSimvarLast; ++id) requestSimvar(id);
}

void initlvar() {
    for (int area = 1; area <= kAreaCount; ++area) {
        const auto id = static_cast<DWORD>(area);
        const auto definition = static_cast<DWORD>(clientDataDefinition(area));
        SimConnect_MapClientDataNameToID(hSimconnect, areaName(area).data(), id);
        SimConnect_AddToClientDataDefinition(hSimconnect, definition,
                                             SIMCONNECT_CLIENTDATAOFFSET_AUTO, kAreaSize, 0,
                                             SIMCONNECT_UNUSED);
        // The default flag lets other clients write to the area, which the add-on must do to
        // answer.
        SimConnect_CreateClientData(hSimconnect, id, kAreaSize,
                                    SIMCONNECT_CREATE_CLIENT_DATA_FLAG_DEFAULT);
        // The heartbeat is delivered every visual frame, changed or not, because its arrival paces
        // the read requests; the other areas arrive only when written.
        const auto period = area == kAreaHeartbeat ? SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME
                                                   : SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET;
        SimConnect_RequestClientData(hSimconnect, id, static_cast<DWORD>(requestIdForArea(area)),
                                     definition, period,
                                     SIMCONNECT_CLIENT_DATA_REQUEST_FLAG_DEFAULT, 0, 0, 0);
    }
}

void initcommands() {
    for (int event = kEventFirst; event <= kEventLast; ++event) {
        SimConnect_MapClientEventToSimEvent(hSimconnect, static_cast<DWORD>(event),
                                            eventName(event).data());
        // A maskable event stops at this client instead of passing to clients of lower priority;
        // those listed in kUnmaskableEvents travel on.
        bool maskable = true;
        for (int e : kUnmaskableEvents)
            if (e == event) maskable = false;
        SimConnect_AddClientEventToNotificationGroup(hSimconnect, 0, static_cast<DWORD>(event),
                                                     maskable ? 1 : 0);
    }
}
