/*
 * Sends events and variable writes to the user aircraft over the shared session handle; the result
 * codes are dropped, so callers learn nothing of a failure.
 */
#include "bridge/sim/sim_commands.h"

#include "bridge/sim/catalogues.h"
#include "platform/simconnect.h"

void transmitClientEvent(int eventId, std::int32_t data) {
    // The flag makes SimConnect read the group argument as a priority. A data value of -1 travels
    // as 4294967295.
    SimConnect_TransmitClientEvent(hSimconnect, SIMCONNECT_OBJECT_ID_USER,
                                   static_cast<DWORD>(eventId), static_cast<DWORD>(data),
                                   SIMCONNECT_GROUP_PRIORITY_HIGHEST,
                                   SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
}

void setSimVariable(int definition, float value) {
    SimConnect_SetDataOnSimObject(hSimconnect, static_cast<DWORD>(definition),
                                  SIMCONNECT_OBJECT_ID_USER, 0, 0, sizeof value, &value);
}
