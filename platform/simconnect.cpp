#include "platform/simconnect.h"

#include "platform/simconnect_wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using namespace sky::simwire;

// A send that the simulator does not take within this time ends the connection,
// so a stalled simulator can never hang the caller.
constexpr int kSendTimeoutMs = 2000;
// Bytes read per dispatch call at most, so a flood cannot starve the caller.
constexpr std::size_t kMaxReadPerDispatch = 1024 * 1024;

struct Session {
    int fd = -1;
    bool gone = false;
    FrameDecoder decoder{kMinRecvFrame};
    // Reused for every message in and every call out, so a running session allocates nothing.
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    // Calls made by the dispatch procedure (a burst of read requests, answers) go out together
    // when the dispatch returns: one write instead of one per call, in the order they were made.
    bool dispatching = false;
    std::vector<std::uint8_t> held;
};

Session* session(HANDLE h) {
    return static_cast<Session*>(h);
}

void drop(Session& s) {
    s.gone = true;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

HRESULT sendBytes(Session* s, const std::vector<std::uint8_t>& frame) {
    if (s == nullptr || s->gone) return SIMCONNECT_E_FAIL;
    std::size_t done = 0;
    while (done < frame.size()) {
        ssize_t n = ::send(s->fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            drop(*s);
            return SIMCONNECT_E_FAIL;
        }
        done += static_cast<std::size_t>(n);
    }
    return SIMCONNECT_S_OK;
}

HRESULT sendFrame(Session* s, const std::vector<std::uint8_t>& frame) {
    if (s == nullptr || s->gone) return SIMCONNECT_E_FAIL;
    if (s->dispatching) {
        s->held.insert(s->held.end(), frame.begin(), frame.end());
        return SIMCONNECT_S_OK;
    }
    return sendBytes(s, frame);
}

HRESULT sendEncoded(HANDLE h, Call kind, const void* record, std::size_t recordSize,
                    const void* tail = nullptr, std::size_t tailSize = 0) {
    Session* s = session(h);
    if (s == nullptr || s->gone) return SIMCONNECT_E_FAIL;
    encodeCallInto(s->out, kind, record, recordSize, tail, tailSize);
    return sendFrame(s, s->out);
}

template <typename Record> HRESULT sendCall(HANDLE h, Call kind, const Record& record) {
    return sendEncoded(h, kind, &record, sizeof record);
}

// Reads what the socket holds, without waiting.
void readAvailable(Session& s) {
    std::uint8_t buf[16384];
    std::size_t total = 0;
    while (!s.gone && total < kMaxReadPerDispatch) {
        ssize_t n = ::recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            s.decoder.feed(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            // A read that did not fill the buffer took all there was; what arrives after it
            // keeps the socket readable for the caller's next wait.
            if (static_cast<std::size_t>(n) < sizeof buf) return;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            drop(s); // orderly close by the simulator, or a broken connection
        }
    }
}

} // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND, DWORD, HANDLE, DWORD) {
    if (phSimConnect == nullptr) return SIMCONNECT_E_FAIL;
    *phSimConnect = nullptr;
    int fd = connectLocal(simConnectAddress());
    if (fd < 0) return SIMCONNECT_E_FAIL;
    timeval tv{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    auto* s = new Session;
    s->fd = fd;
    OpenCall call{};
    putName(call.name, szName);
    if (sendCall(s, Call::Open, call) != SIMCONNECT_S_OK) {
        delete s;
        return SIMCONNECT_E_FAIL;
    }
    *phSimConnect = s;
    return SIMCONNECT_S_OK;
}

HRESULT SimConnect_Close(HANDLE hSimConnect) {
    Session* s = session(hSimConnect);
    if (s == nullptr) return SIMCONNECT_E_FAIL;
    drop(*s);
    delete s;
    return SIMCONNECT_S_OK;
}

HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc proc, void* pContext) {
    Session* s = session(hSimConnect);
    if (s == nullptr) return SIMCONNECT_E_FAIL;
    if (!s->gone) readAvailable(*s);
    bool delivered = false;
    std::vector<std::uint8_t>& frame = s->in;
    s->dispatching = true;
    while (s->decoder.next(frame)) {
        SIMCONNECT_RECV header;
        std::memcpy(&header, frame.data(), sizeof header);
        // A message too short for its kind is refused; the stream itself is intact.
        if (frame.size() < minRecvSize(header.dwID)) continue;
        delivered = true;
        if (proc != nullptr)
            proc(reinterpret_cast<SIMCONNECT_RECV*>(frame.data()), static_cast<DWORD>(frame.size()),
                 pContext);
    }
    s->dispatching = false;
    if (!s->held.empty()) {
        sendBytes(s, s->held); // a failure drops the session: the next dispatch reports it
        s->held.clear();
    }
    if (s->decoder.broken()) drop(*s);
    if (s->gone && !delivered) return SIMCONNECT_E_FAIL;
    return SIMCONNECT_S_OK;
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE h, DWORD EventID, const char* SystemEventName) {
    SubscribeCall call{};
    call.eventId = EventID;
    putName(call.name, SystemEventName);
    return sendCall(h, Call::SubscribeToSystemEvent, call);
}

HRESULT SimConnect_AddToDataDefinition(HANDLE h, DWORD DefineID, const char* DatumName,
                                       const char* UnitsName, SIMCONNECT_DATATYPE DatumType,
                                       float fEpsilon, DWORD DatumID) {
    AddToDataDefinitionCall call{};
    call.defineId = DefineID;
    call.datumType = DatumType;
    call.epsilon = fEpsilon;
    call.datumId = DatumID;
    putName(call.datumName, DatumName);
    putName(call.unitsName, UnitsName);
    return sendCall(h, Call::AddToDataDefinition, call);
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE h, DWORD GroupID, DWORD uPriority) {
    return sendCall(h, Call::SetNotificationGroupPriority, GroupPriorityCall{GroupID, uPriority});
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE h, DWORD RequestID, DWORD DefineID, DWORD ObjectID,
                                          SIMCONNECT_PERIOD Period, DWORD Flags, DWORD origin,
                                          DWORD interval, DWORD limit) {
    return sendCall(
        h, Call::RequestDataOnSimObject,
        RequestDataCall{RequestID, DefineID, ObjectID, Period, Flags, origin, interval, limit});
}

HRESULT SimConnect_MapClientDataNameToID(HANDLE h, const char* szClientDataName,
                                         DWORD ClientDataID) {
    MapClientDataNameCall call{};
    call.clientDataId = ClientDataID;
    putName(call.name, szClientDataName);
    return sendCall(h, Call::MapClientDataNameToID, call);
}

HRESULT SimConnect_AddToClientDataDefinition(HANDLE h, DWORD DefineID, DWORD dwOffset,
                                             DWORD dwSizeOrType, float fEpsilon, DWORD DatumID) {
    return sendCall(
        h, Call::AddToClientDataDefinition,
        AddToClientDataDefinitionCall{DefineID, dwOffset, dwSizeOrType, fEpsilon, DatumID});
}

HRESULT SimConnect_CreateClientData(HANDLE h, DWORD ClientDataID, DWORD dwSize, DWORD Flags) {
    return sendCall(h, Call::CreateClientData, CreateClientDataCall{ClientDataID, dwSize, Flags});
}

HRESULT SimConnect_RequestClientData(HANDLE h, DWORD ClientDataID, DWORD RequestID, DWORD DefineID,
                                     SIMCONNECT_CLIENT_DATA_PERIOD Period, DWORD Flags,
                                     DWORD origin, DWORD interval, DWORD limit) {
    return sendCall(h, Call::RequestClientData,
                    RequestClientDataCall{ClientDataID, RequestID, DefineID, Period, Flags, origin,
                                          interval, limit});
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE h, DWORD EventID, const char* EventName) {
    MapClientEventCall call{};
    call.eventId = EventID;
    putName(call.name, EventName);
    return sendCall(h, Call::MapClientEventToSimEvent, call);
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE h, DWORD GroupID, DWORD EventID,
                                                     BOOL bMaskable) {
    return sendCall(h, Call::AddClientEventToNotificationGroup,
                    AddClientEventToGroupCall{GroupID, EventID, bMaskable ? 1u : 0u});
}

HRESULT SimConnect_TransmitClientEvent(HANDLE h, DWORD ObjectID, DWORD EventID, DWORD dwData,
                                       DWORD GroupID, DWORD Flags) {
    return sendCall(h, Call::TransmitClientEvent,
                    TransmitClientEventCall{ObjectID, EventID, dwData, GroupID, Flags});
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE h, DWORD DefineID, DWORD ObjectID, DWORD Flags,
                                      DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet) {
    // An array count of 0 means one element, as for 1.
    const std::size_t bytes =
        static_cast<std::size_t>(ArrayCount == 0 ? 1 : ArrayCount) * cbUnitSize;
    if (pDataSet == nullptr || bytes == 0 || bytes > kMaxFrame / 2) return SIMCONNECT_E_FAIL;
    SetDataCall call{DefineID, ObjectID, Flags, ArrayCount, cbUnitSize};
    return sendEncoded(h, Call::SetDataOnSimObject, &call, sizeof call, pDataSet, bytes);
}

namespace sky {

int simConnectDescriptor(HANDLE hSimConnect) {
    const Session* s = session(hSimConnect);
    return s == nullptr || s->gone ? -1 : s->fd;
}

std::filesystem::path simConnectFolder() {
    const std::filesystem::path folder = std::filesystem::path(simConnectAddress()).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string simConnectEndpointName() {
    return std::filesystem::path(simConnectAddress()).filename().string();
}

} // namespace sky
