#include "platform/simconnect.h"

#include "platform/clock.h"
#include "platform/simconnect_config.h"
#include "platform/simconnect_wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace sky::simwire;
using Clock = std::chrono::steady_clock;

// A send that the simulator does not take within this time ends the connection, so a
// simulator that stops reading can never hold the caller for good.
constexpr int kSendTimeoutMs = 2000;
// How long an open waits for the network to complete a connection before leaving it pending
// for a later open, and how long a pending connection may take before it is given up.
constexpr int kConnectWaitMs = 20;
constexpr int kConnectTimeoutMs = 5000;
// Bytes read per dispatch call at most, so a flood cannot starve the caller.
constexpr std::size_t kMaxReadPerDispatch = 1024 * 1024;

// ---- Status for the log ----------------------------------------------------------------

std::mutex statusLock;
std::string status;

void setStatus(std::string text) {
    std::lock_guard lock(statusLock);
    status = std::move(text);
}

// ---- Sessions --------------------------------------------------------------------------

struct Session {
    int fd = -1;
    bool gone = false;
    std::uint32_t sendId = 0;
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

void drop(Session& s, const char* why = nullptr) {
    if (why != nullptr && !s.gone) setStatus(std::string("SimConnect: session dropped: ") + why);
    s.gone = true;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

HRESULT sendBytes(Session* s, const std::vector<std::uint8_t>& bytes) {
    if (s == nullptr || s->gone) return SIMCONNECT_E_FAIL;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(sky::waitLengthMs(kSendTimeoutMs));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(s->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{s->fd, POLLOUT, 0};
            const int wait = remainingMs(deadline);
            if (wait > 0 && ::poll(&p, 1, wait) >= 0) continue;
            // Part of a packet may be out: the stream cannot go on after it.
            drop(*s, "the simulator stopped taking data");
            return SIMCONNECT_E_FAIL;
        }
        drop(*s, "the connection broke");
        return SIMCONNECT_E_FAIL;
    }
    return SIMCONNECT_S_OK;
}

HRESULT sendEncoded(HANDLE h, Call kind, const void* record, std::size_t recordSize,
                    const void* tail = nullptr, std::size_t tailSize = 0) {
    Session* s = session(h);
    if (s == nullptr || s->gone) return SIMCONNECT_E_FAIL;
    encodeCallInto(s->out, kind, ++s->sendId, record, recordSize, tail, tailSize);
    if (s->dispatching) {
        s->held.insert(s->held.end(), s->out.begin(), s->out.end());
        return SIMCONNECT_S_OK;
    }
    return sendBytes(s, s->out);
}

template <typename Record> HRESULT sendCall(HANDLE h, Call kind, const Record& record) {
    return sendEncoded(h, kind, &record, sizeof record);
}

// Reads what the socket holds, without waiting.
void readAvailable(Session& s) {
    std::uint8_t buf[16384];
    std::size_t total = 0;
    while (!s.gone && total < kMaxReadPerDispatch) {
        const ssize_t n = ::recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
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
            // An orderly close (the simulator's quit came first, or it went away: nothing to
            // tell beyond "MSFS OFF."), or a broken link.
            drop(s, n == 0 ? nullptr : "the connection broke");
        }
    }
}

// ---- Connecting ------------------------------------------------------------------------

// A connection the network has not completed yet, kept for the next open.
struct Pending {
    int fd = -1;
    std::string address;
    std::uint16_t port = 0;
    Clock::time_point deadline{};
};
std::mutex pendingLock;
Pending pending;

void closePending() {
    if (pending.fd >= 0) ::close(pending.fd);
    pending = Pending{};
}

std::string target(const sky::SimConnectEndpoint& e) {
    return e.address + ":" + std::to_string(e.port) + " (" + e.source + ")";
}

void connectFailed(const sky::SimConnectEndpoint& e, const char* why) {
    setStatus("SimConnect: cannot connect to " + target(e) + ": " + why);
}

// Starts a connection to `e` in place of any pending one.
bool startConnect(const sky::SimConnectEndpoint& e) {
    closePending();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(e.port);
    if (::inet_pton(AF_INET, e.address.c_str(), &addr.sin_addr) != 1) {
        connectFailed(e, "not an IPv4 address");
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        connectFailed(e, std::strerror(errno));
        return false;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
        errno != EINPROGRESS) {
        connectFailed(e, std::strerror(errno));
        ::close(fd);
        return false;
    }
    pending =
        Pending{fd, e.address, e.port,
                Clock::now() + std::chrono::milliseconds(sky::waitLengthMs(kConnectTimeoutMs))};
    return true;
}

// The pending connection's socket once it is connected (taken out of `pending`), or -1 while
// it is still under way (kept) or has failed (closed, with the reason in the status).
int finishConnect(const sky::SimConnectEndpoint& e, int waitMs) {
    pollfd p{pending.fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready == 0) {
        if (Clock::now() < pending.deadline) return -1;
        connectFailed(e, "no answer");
        closePending();
        return -1;
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (ready < 0 || ::getsockopt(pending.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    if (error != 0) {
        connectFailed(e, std::strerror(error));
        closePending();
        return -1;
    }
    const int fd = pending.fd;
    pending = Pending{};
    return fd;
}

// A connected socket to the configured simulator, or -1.
int connectToSimulator(unsigned configIndex) {
    const sky::SimConnectConfig config = sky::findSimConnectConfig(configIndex);
    std::lock_guard lock(pendingLock);
    if (!config.endpoint) {
        closePending();
        setStatus("SimConnect: " + config.error);
        return -1;
    }
    const sky::SimConnectEndpoint& e = *config.endpoint;
    const bool same = pending.fd >= 0 && pending.address == e.address && pending.port == e.port;
    if (!same && !startConnect(e)) return -1;
    const int fd = finishConnect(e, kConnectWaitMs);
    if (fd < 0) return -1;
    const int on = 1;
    // Calls go out as they are made, or together at the end of a dispatch: no need to hold them.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND, DWORD, HANDLE,
                        DWORD ConfigIndex) {
    if (phSimConnect == nullptr) return SIMCONNECT_E_FAIL;
    *phSimConnect = nullptr;
    const int fd = connectToSimulator(ConfigIndex);
    if (fd < 0) return SIMCONNECT_E_FAIL;
    auto* s = new Session;
    s->fd = fd;
    OpenCall call{};
    putName(call.name, szName);
    std::memcpy(call.alias, kOpenAlias, sizeof call.alias);
    call.versionMajor = kOpenVersionMajor;
    call.versionMinor = kOpenVersionMinor;
    call.buildMajor = kOpenBuildMajor;
    call.buildMinor = kOpenBuildMinor;
    if (sendCall(s, Call::Open, call) != SIMCONNECT_S_OK) {
        drop(*s);
        delete s;
        return SIMCONNECT_E_FAIL;
    }
    setStatus({});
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
    if (s->decoder.broken()) {
        const std::uint32_t size = s->decoder.brokenSize();
        const std::string why =
            "the simulator sent a message of " + std::to_string(size) + " bytes, " +
            (size > kMaxFrame ? "above the limit of " + std::to_string(kMaxFrame)
                              : std::string("shorter than its header"));
        drop(*s, why.c_str());
    }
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
    putName(call.datumName, DatumName);
    putName(call.unitsName, UnitsName);
    call.datumType = DatumType;
    call.epsilon = fEpsilon;
    call.datumId = DatumID;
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
    putName(call.name, szClientDataName);
    call.clientDataId = ClientDataID;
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
    // An array count of 0 means one element, and goes out as 1.
    const DWORD count = ArrayCount == 0 ? 1 : ArrayCount;
    const std::size_t bytes = static_cast<std::size_t>(count) * cbUnitSize;
    if (pDataSet == nullptr || bytes == 0 || bytes > kMaxFrame / 2) return SIMCONNECT_E_FAIL;
    SetDataCall call{DefineID, ObjectID, Flags, count, cbUnitSize};
    return sendEncoded(h, Call::SetDataOnSimObject, &call, sizeof call, pDataSet, bytes);
}

namespace sky {

int simConnectDescriptor(HANDLE hSimConnect) {
    const Session* s = session(hSimConnect);
    return s == nullptr || s->gone ? -1 : s->fd;
}

std::string simConnectStatus() {
    std::lock_guard lock(statusLock);
    return status;
}

} // namespace sky
