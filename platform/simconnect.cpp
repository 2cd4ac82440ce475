#include "platform/simconnect.h"

#include "platform/clock.h"
#include "platform/simconnect_config.h"
#include "platform/simconnect_wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace sky::simwire;
using Clock = std::chrono::steady_clock;

// A send that the simulator does not take within this time ends the connection, so a
// simulator that stops reading can never hold the caller for good.
constexpr int kSendTimeoutMs = 2000;
// How long a connection may take to complete, and how long the simulator may take to answer the
// open call once it has it.
constexpr int kConnectTimeoutMs = 5000;
constexpr int kOpenAnswerTimeoutMs = 5000;
// After an attempt that failed or a session the simulator ended, the next connection starts
// no sooner than this after the last one started: a peer that ends every connection at once is
// not met again and again, and a simulator that comes back is still reached within a second.
constexpr int kRetrySpacingMs = 1000;
// Bytes read per dispatch call at most, so a flood cannot starve the caller.
constexpr std::size_t kMaxReadPerDispatch = 1024 * 1024;

// ---- The caller's open ------------------------------------------------------------------

// An open under way, kept between calls: a connection the network has not completed yet, or
// one that carries the open call and waits for the simulator's open message.
struct Attempt {
    int fd = -1;
    std::string address;
    std::uint16_t port = 0;
    bool openSent = false;
    Clock::time_point deadline{};
    // The open message as far as it has come; nothing past it is read here.
    std::vector<std::uint8_t> answer;
    std::uint64_t identity = 0;
};

// What one caller's opens carry from call to call: the attempt under way, the pace of its
// connections and why its last open failed or its last session was dropped.  Each thread that
// opens has its own (the bridge opens on its simulator worker only), so that the attempt ends
// with the thread that made it and one caller's failures never pace another's connections.
struct Opener {
    Attempt attempt;
    Clock::time_point lastStart{};
    // No connection starts before this.
    Clock::time_point nextStart{};
    std::string status;

    Opener() = default;
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;
    ~Opener() { endAttempt(); }

    void endAttempt() {
        if (attempt.fd >= 0) ::close(attempt.fd);
        attempt = Attempt{};
    }
    void paceNextConnection() {
        nextStart = lastStart + std::chrono::milliseconds(sky::waitLengthMs(kRetrySpacingMs));
    }
};

Opener& opener() {
    thread_local Opener own;
    return own;
}

// Every attempt of the process gets an identity of its own, whichever thread makes it.
std::atomic<std::uint64_t> attemptsMade{0};

void setStatus(std::string text) {
    opener().status = std::move(text);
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

void release(Session& s) {
    s.gone = true;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

// The simulator's side ended the session.
void drop(Session& s, const char* why = nullptr) {
    if (why != nullptr && !s.gone) setStatus(std::string("SimConnect: session dropped: ") + why);
    if (!s.gone) opener().paceNextConnection();
    release(s);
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

enum class Step { Done, UnderWay, Failed };

constexpr const char* kClosedEarly = "closed the connection before the simulator's open message";

std::string target(const sky::SimConnectEndpoint& e) {
    return e.address + ":" + std::to_string(e.port) + " (" + e.source + ")";
}

// The attempt ends without a session, for the reason `line` gives.
Step attemptFailed(std::string line) {
    Opener& o = opener();
    o.status = std::move(line);
    o.endAttempt();
    o.paceNextConnection();
    return Step::Failed;
}

Step cannotConnect(const sky::SimConnectEndpoint& e, const std::string& why) {
    return attemptFailed("SimConnect: cannot connect to " + target(e) + ": " + why);
}

// Something answers there, but it is not the simulator (or not yet one that takes clients).
Step notTheSimulator(const sky::SimConnectEndpoint& e, const std::string& why) {
    return attemptFailed("SimConnect: " + target(e) + ": " + why);
}

Step startConnect(const sky::SimConnectEndpoint& e) {
    Opener& o = opener();
    o.endAttempt();
    // The pace counts from the moment the connection request is out, or could not go out: a
    // caller held up before it cannot bring two requests closer together than the pace allows.
    const auto refused = [&](const std::string& why) {
        o.lastStart = Clock::now();
        return cannotConnect(e, why);
    };
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(e.port);
    if (::inet_pton(AF_INET, e.address.c_str(), &addr.sin_addr) != 1)
        return refused("not an IPv4 address");
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return refused(std::strerror(errno));
    const int error =
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
    if (error != 0 && error != EINPROGRESS) {
        ::close(fd);
        return refused(std::strerror(error));
    }
    o.lastStart = Clock::now();
    o.attempt.fd = fd;
    o.attempt.address = e.address;
    o.attempt.port = e.port;
    o.attempt.deadline =
        o.lastStart + std::chrono::milliseconds(sky::waitLengthMs(kConnectTimeoutMs));
    o.attempt.identity = ++attemptsMade;
    return Step::UnderWay;
}

// Looks whether the network has completed the connection, without waiting.
Step finishConnect(const sky::SimConnectEndpoint& e) {
    Attempt& attempt = opener().attempt;
    pollfd p{attempt.fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready == 0) {
        if (Clock::now() < attempt.deadline) return Step::UnderWay;
        return cannotConnect(e, "no answer");
    }
    int error = 0;
    socklen_t len = sizeof error;
    if (ready < 0 || ::getsockopt(attempt.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        error = errno;
    if (error != 0) return cannotConnect(e, std::strerror(error));
    const int on = 1;
    // Calls go out as they are made, or together at the end of a dispatch: no need to hold them.
    ::setsockopt(attempt.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return Step::Done;
}

Step sendOpenCall(const sky::SimConnectEndpoint& e, const char* name) {
    Attempt& attempt = opener().attempt;
    OpenCall call{};
    putName(call.name, name);
    std::memcpy(call.alias, kOpenAlias, sizeof call.alias);
    call.versionMajor = kOpenVersionMajor;
    call.versionMinor = kOpenVersionMinor;
    call.buildMajor = kOpenBuildMajor;
    call.buildMinor = kOpenBuildMinor;
    const std::vector<std::uint8_t> packet = encodeCall(Call::Open, 1, &call, sizeof call);
    // A new connection takes a few hundred bytes at once: taking less, it is already gone.
    const ssize_t n = ::send(attempt.fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n != static_cast<ssize_t>(packet.size())) return notTheSimulator(e, kClosedEarly);
    attempt.openSent = true;
    attempt.deadline =
        Clock::now() + std::chrono::milliseconds(sky::waitLengthMs(kOpenAnswerTimeoutMs));
    return Step::UnderWay;
}

std::uint32_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t w = 0;
    std::memcpy(&w, bytes.data() + at, sizeof w);
    return w;
}

// Why what has come so far cannot begin the simulator's open message, if it cannot.
std::optional<std::string> notAnOpenMessage(const std::vector<std::uint8_t>& answer) {
    if (answer.size() < sizeof(DWORD)) return std::nullopt;
    const std::uint32_t size = wordAt(answer, 0);
    if (size < kMinRecvFrame || size > kMaxFrame)
        return "a message of " + std::to_string(size) + " bytes";
    if (answer.size() < sizeof(SIMCONNECT_RECV)) return std::nullopt;
    const std::uint32_t id = wordAt(answer, offsetof(SIMCONNECT_RECV, dwID));
    if (id != SIMCONNECT_RECV_ID_OPEN) return "a first message of kind " + std::to_string(id);
    if (size < minRecvSize(id)) return "an open message of " + std::to_string(size) + " bytes";
    return std::nullopt;
}

// The size the open message will have once its header is in (the header's size before).
std::size_t answerWanted(const std::vector<std::uint8_t>& answer) {
    return answer.size() < sizeof(SIMCONNECT_RECV) ? sizeof(SIMCONNECT_RECV) : wordAt(answer, 0);
}

// Takes what has come of the open message, without waiting.
Step awaitOpenMessage(const sky::SimConnectEndpoint& e) {
    Attempt& attempt = opener().attempt;
    std::vector<std::uint8_t>& answer = attempt.answer;
    while (answer.size() < answerWanted(answer)) {
        const std::size_t had = answer.size();
        answer.resize(answerWanted(answer));
        const ssize_t n =
            ::recv(attempt.fd, answer.data() + had, answer.size() - had, MSG_DONTWAIT);
        answer.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() < attempt.deadline) return Step::UnderWay;
            return notTheSimulator(e, "no open message within " +
                                          std::to_string(kOpenAnswerTimeoutMs / 1000) + " s");
        }
        // An end of stream, a reset and a broken link say the same: the peer let go.
        if (n <= 0) return notTheSimulator(e, kClosedEarly);
        if (const auto why = notAnOpenMessage(answer))
            return notTheSimulator(e, "it does not speak the simulator's protocol (" + *why + ")");
    }
    return Step::Done;
}

// Takes the attempt under way for `e` as far as it has come, or starts one once the pace allows.
Step advance(const sky::SimConnectEndpoint& e, const char* name) {
    Opener& o = opener();
    if (o.attempt.fd >= 0 && (o.attempt.address != e.address || o.attempt.port != e.port))
        o.endAttempt(); // the configuration names another place now
    if (o.attempt.fd < 0) {
        if (Clock::now() < o.nextStart) return Step::UnderWay;
        if (startConnect(e) == Step::Failed) return Step::Failed;
    }
    if (!o.attempt.openSent) {
        if (const Step s = finishConnect(e); s != Step::Done) return s;
        if (sendOpenCall(e, name) == Step::Failed) return Step::Failed;
    }
    return awaitOpenMessage(e);
}

} // namespace

HRESULT SimConnect_Open(HANDLE* phSimConnect, const char* szName, HWND, DWORD, HANDLE,
                        DWORD ConfigIndex) {
    if (phSimConnect == nullptr) return SIMCONNECT_E_FAIL;
    *phSimConnect = nullptr;
    const sky::SimConnectConfig config = sky::findSimConnectConfig(ConfigIndex);
    Opener& o = opener();
    if (!config.endpoint) {
        o.endAttempt();
        o.status = "SimConnect: " + config.error;
        return SIMCONNECT_E_FAIL;
    }
    switch (advance(*config.endpoint, szName)) {
    case Step::Failed:
        return SIMCONNECT_E_FAIL;
    case Step::UnderWay:
        return E_PENDING;
    case Step::Done:
        break;
    }
    auto* s = new Session;
    s->fd = o.attempt.fd;
    s->sendId = 1; // the open call
    // The open message goes out with the first dispatch, before what followed it.
    s->decoder.feed(o.attempt.answer.data(), o.attempt.answer.size());
    o.attempt.fd = -1;
    o.endAttempt();
    o.status.clear();
    *phSimConnect = s;
    return SIMCONNECT_S_OK;
}

HRESULT SimConnect_Close(HANDLE hSimConnect) {
    Session* s = session(hSimConnect);
    if (s == nullptr) return SIMCONNECT_E_FAIL;
    release(*s);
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

SimConnectOpening simConnectOpening() {
    const Opener& o = opener();
    SimConnectOpening opening;
    const Clock::time_point now = Clock::now();
    const auto msUntil = [now](Clock::time_point t) {
        return t > now
                   ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(t - now).count())
                   : 0;
    };
    if (o.attempt.fd >= 0) {
        opening.fd = o.attempt.fd;
        opening.connecting = !o.attempt.openSent;
        opening.identity = o.attempt.identity;
        // Given up at its deadline: the call after it says so. At least 1 ms, so that a wait
        // for it still waits.
        opening.timeoutMs = std::max(1, msUntil(o.attempt.deadline));
    } else {
        opening.pauseMs = msUntil(o.nextStart);
    }
    return opening;
}

void resetSimConnectOpening() {
    Opener& o = opener();
    o.endAttempt();
    o.lastStart = {};
    o.nextStart = {};
    o.status.clear();
}

std::string simConnectStatus() {
    return opener().status;
}

} // namespace sky
