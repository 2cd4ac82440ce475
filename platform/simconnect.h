// The SimConnect client calls the bridge makes, over TCP in the network protocol the simulator
// serves to remote clients (simconnect_wire.h).  Where the simulator listens comes from
// SimConnect.cfg (simconnect_config.h).
//
// The opens and the calls on the sessions they give come from one thread (the bridge makes
// them all on its simulator worker).  The dispatch routine runs inside
// SimConnect_CallDispatch, on the caller's thread, once per queued message.
#pragma once

#include <cstdint>
#include <string>

#ifndef _WIN32
using BOOL = int;
using DWORD = std::uint32_t;
using HANDLE = void*;
using HWND = void*;
using HRESULT = std::int32_t;
#endif

inline constexpr HRESULT SIMCONNECT_S_OK = 0;
inline constexpr HRESULT SIMCONNECT_E_FAIL = static_cast<HRESULT>(0x80004005u);
#ifndef _WIN32
// The system's own code for "not done yet".
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000Au);
#endif

inline constexpr DWORD SIMCONNECT_UNUSED = 0xffffffffu;
inline constexpr DWORD SIMCONNECT_OBJECT_ID_USER = 0;
inline constexpr DWORD SIMCONNECT_CLIENTDATAOFFSET_AUTO = 0xffffffffu;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_HIGHEST = 1;
inline constexpr DWORD SIMCONNECT_GROUP_PRIORITY_STANDARD = 1900000000;
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY = 0x10;
inline constexpr DWORD SIMCONNECT_DATA_SET_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_CREATE_CLIENT_DATA_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_CREATE_CLIENT_DATA_FLAG_READ_ONLY = 1;
inline constexpr DWORD SIMCONNECT_CLIENT_DATA_REQUEST_FLAG_DEFAULT = 0;

// The simulator's own numbers: they travel in AddToDataDefinition.
enum SIMCONNECT_DATATYPE : DWORD {
    SIMCONNECT_DATATYPE_INVALID = 0,
    SIMCONNECT_DATATYPE_INT32 = 1,
    SIMCONNECT_DATATYPE_INT64 = 2,
    SIMCONNECT_DATATYPE_FLOAT32 = 3,
    SIMCONNECT_DATATYPE_FLOAT64 = 4,
    SIMCONNECT_DATATYPE_STRING8 = 5,
    SIMCONNECT_DATATYPE_STRING32 = 6,
    SIMCONNECT_DATATYPE_STRING64 = 7,
    SIMCONNECT_DATATYPE_STRING128 = 8,
    SIMCONNECT_DATATYPE_STRING256 = 9,
};

enum SIMCONNECT_PERIOD : DWORD {
    SIMCONNECT_PERIOD_NEVER = 0,
    SIMCONNECT_PERIOD_ONCE = 1,
    SIMCONNECT_PERIOD_VISUAL_FRAME = 2,
    SIMCONNECT_PERIOD_SIM_FRAME = 3,
    SIMCONNECT_PERIOD_SECOND = 4,
};

enum SIMCONNECT_CLIENT_DATA_PERIOD : DWORD {
    SIMCONNECT_CLIENT_DATA_PERIOD_NEVER = 0,
    SIMCONNECT_CLIENT_DATA_PERIOD_ONCE = 1,
    SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME = 2,
    SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET = 3,
    SIMCONNECT_CLIENT_DATA_PERIOD_SECOND = 4,
};

inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_DEFAULT = 0;
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_CHANGED = 1;
inline constexpr DWORD SIMCONNECT_DATA_REQUEST_FLAG_TAGGED = 2;

// Message kinds (dwID).  Kinds not listed are delivered as they come; callers ignore them.
enum SIMCONNECT_RECV_ID : DWORD {
    SIMCONNECT_RECV_ID_NULL = 0,
    SIMCONNECT_RECV_ID_EXCEPTION = 1,
    SIMCONNECT_RECV_ID_OPEN = 2,
    SIMCONNECT_RECV_ID_QUIT = 3,
    SIMCONNECT_RECV_ID_EVENT = 4,
    SIMCONNECT_RECV_ID_EVENT_FRAME = 7,
    SIMCONNECT_RECV_ID_SIMOBJECT_DATA = 8,
    SIMCONNECT_RECV_ID_SYSTEM_STATE = 15,
    SIMCONNECT_RECV_ID_CLIENT_DATA = 16,
};

// Every message starts with this header; dwSize counts the whole message.
struct SIMCONNECT_RECV {
    DWORD dwSize;
    DWORD dwVersion;
    DWORD dwID;
};

struct SIMCONNECT_RECV_EXCEPTION : SIMCONNECT_RECV {
    DWORD dwException;
    DWORD dwSendID;
    DWORD dwIndex;
};

struct SIMCONNECT_RECV_OPEN : SIMCONNECT_RECV {
    char szApplicationName[256];
    DWORD dwApplicationVersionMajor;
    DWORD dwApplicationVersionMinor;
    DWORD dwApplicationBuildMajor;
    DWORD dwApplicationBuildMinor;
    DWORD dwSimConnectVersionMajor;
    DWORD dwSimConnectVersionMinor;
    DWORD dwSimConnectBuildMajor;
    DWORD dwSimConnectBuildMinor;
    DWORD dwReserved1;
    DWORD dwReserved2;
};

struct SIMCONNECT_RECV_EVENT : SIMCONNECT_RECV {
    DWORD uGroupID;
    DWORD uEventID;
    DWORD dwData;
};

struct SIMCONNECT_RECV_EVENT_FRAME : SIMCONNECT_RECV_EVENT {
    float fFrameRate;
    float fSimSpeed;
};

// Simulator-object data and client data share one shape: the data follow the
// fixed fields, starting at dwData.  Tagged simulator-object data hold
// dwDefineCount items, each a 32-bit datum id followed by its value.
struct SIMCONNECT_RECV_SIMOBJECT_DATA : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwObjectID;
    DWORD dwDefineID;
    DWORD dwFlags;
    DWORD dwentrynumber;
    DWORD dwoutof;
    DWORD dwDefineCount;
    DWORD dwData;
};

struct SIMCONNECT_RECV_CLIENT_DATA : SIMCONNECT_RECV_SIMOBJECT_DATA {};

struct SIMCONNECT_RECV_SYSTEM_STATE : SIMCONNECT_RECV {
    DWORD dwRequestID;
    DWORD dwInteger;
    float fFloat;
    char szString[260];
};

// Byte offset of the data within a simulator-object or client-data message.
inline constexpr DWORD SIMCONNECT_DATA_OFFSET = 40;
static_assert(sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) == SIMCONNECT_DATA_OFFSET + 4);

using DispatchProc = void (*)(SIMCONNECT_RECV* pData, DWORD cbData, void* pContext);

// Connects to the simulator that configuration `ConfigIndex` of SimConnect.cfg names, sends the
// open call and takes the simulator's answer, its open message: SIMCONNECT_S_OK with a new
// handle once that has come.  Never waits: each call looks at the attempt under way, takes it as
// far as the network and the peer have come, and returns E_PENDING (handle null) while it is
// not done; the caller's own wait watches it (sky::simConnectOpening).  SIMCONNECT_E_FAIL
// (handle null) when the configuration is unusable, nothing answers there, or what answers is
// not the simulator: it closes the connection or sends something else before the open message,
// or sends none within five seconds (simConnectStatus() tells why).  After such an end, or after
// a session the simulator ended, the next connection starts no sooner than a second after the
// last one did; the calls in between return E_PENDING.  The open message and whatever followed
// it are delivered by CallDispatch.  The attempt, the pace and the status belong to the calling
// thread: each thread that opens has its own, and a thread's attempt ends with it.
HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND hWnd, DWORD UserEventWin32,
                        HANDLE hEventHandle, DWORD ConfigIndex);
// Releases the handle (the connection ends without a quit from our side).
HRESULT SimConnect_Close(HANDLE hSimConnect);

// Runs `proc` for each message that has arrived, without waiting for more.  SIMCONNECT_S_OK
// while the connection holds; SIMCONNECT_E_FAIL once it is gone and nothing is left queued.
// A message whose size breaks the stream (above the cap of simconnect_wire.h, or below a
// header) ends the connection.  Sends that the simulator does not take within two seconds
// end it too, so a simulator that stops reading cannot hold the caller.
HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc proc, void* pContext);

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, DWORD EventID,
                                          const char* SystemEventName);
HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, DWORD DefineID, const char* DatumName,
                                       const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType = SIMCONNECT_DATATYPE_FLOAT64,
                                       float fEpsilon = 0, DWORD DatumID = SIMCONNECT_UNUSED);
HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, DWORD GroupID, DWORD uPriority);
HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, DWORD RequestID, DWORD DefineID,
                                          DWORD ObjectID, SIMCONNECT_PERIOD Period, DWORD Flags = 0,
                                          DWORD origin = 0, DWORD interval = 0, DWORD limit = 0);
HRESULT SimConnect_MapClientDataNameToID(HANDLE hSimConnect, const char* szClientDataName,
                                         DWORD ClientDataID);
HRESULT SimConnect_AddToClientDataDefinition(HANDLE hSimConnect, DWORD DefineID, DWORD dwOffset,
                                             DWORD dwSizeOrType, float fEpsilon = 0,
                                             DWORD DatumID = SIMCONNECT_UNUSED);
HRESULT SimConnect_CreateClientData(HANDLE hSimConnect, DWORD ClientDataID, DWORD dwSize,
                                    DWORD Flags);
HRESULT SimConnect_RequestClientData(HANDLE hSimConnect, DWORD ClientDataID, DWORD RequestID,
                                     DWORD DefineID, SIMCONNECT_CLIENT_DATA_PERIOD Period,
                                     DWORD Flags = 0, DWORD origin = 0, DWORD interval = 0,
                                     DWORD limit = 0);
HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, DWORD EventID,
                                            const char* EventName);
HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect, DWORD GroupID,
                                                     DWORD EventID, BOOL bMaskable);
HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, DWORD ObjectID, DWORD EventID,
                                       DWORD dwData, DWORD GroupID, DWORD Flags);
HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, DWORD DefineID, DWORD ObjectID,
                                      DWORD Flags, DWORD ArrayCount, DWORD cbUnitSize,
                                      void* pDataSet);

namespace sky {

// The descriptor that becomes readable when a message arrives on the session (or the simulator
// ends it), for a wait beside other sources (platform/wait.h); -1 for no handle or a session
// that is gone.  It belongs to the session: the caller only waits on it.  On Windows the event
// handle given to SimConnect_Open plays this part.
int simConnectDescriptor(HANDLE hSimConnect);

// What the calling thread's open under way waits for, for a wait beside other sources: the
// attempt's descriptor (-1 while none is under way), which becomes writable once the network has
// made the connection (`connecting`) and then readable when the simulator answers the open call
// (either way also when the peer goes); an identity of its own for each connection; how long
// until the attempt is given up (`timeoutMs`, while one is under way); and, while none is, how
// long until the next connection may start (`pauseMs`, 0: no pause is running).  The
// descriptor stays valid until the thread's next SimConnect_Open.
struct SimConnectOpening {
    int fd = -1;
    bool connecting = false;
    std::uint64_t identity = 0;
    int timeoutMs = 0;
    int pauseMs = 0;
};
SimConnectOpening simConnectOpening();

// Ends the calling thread's open under way and forgets its pace and status, as for a thread
// that has never opened: the bridge's worker calls it as it ends, tests between cases.
void resetSimConnectOpening();

// Why the calling thread's last open failed or its last session was dropped, as one line for
// the log ("SimConnect: cannot connect to 127.0.0.1:500 (built-in default): Connection
// refused"); empty once a session has opened.
std::string simConnectStatus();

} // namespace sky
