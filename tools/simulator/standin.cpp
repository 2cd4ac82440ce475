/*
 * Plays the simulator's side of SimConnect for clients on the loopback address. One loop polls the
 * sockets, turns each client's calls into session state, and runs a frame whenever one is due.
 * Client events go through the scenario's rules, which change variables and add-on areas; the
 * frame then sends out what the sessions asked for. Call listen() first, then start() for a thread
 * of its own or run() on the caller's thread. mutex_ guards the shared state and is free while the
 * loop waits in poll, which lets the control methods be called from other threads.
 */
#include "tools/simulator/standin.h"

#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "platform/simconnect_wire.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {
namespace {

using namespace sky::simwire;
namespace cat = sky::catalogue;

// Messages queued for a client that does not read are dropped beyond this.
constexpr std::size_t kMaxQueued = 4 * 1024 * 1024;
// Beyond this count record() drops the oldest line held in memory; the record file keeps them all.
constexpr std::size_t kMaxRecords = 200000;
// Noon as seconds of the day: 12 * 3600 = 43200. Used when the scenario gives no ZULU TIME.
constexpr double kZuluStart = 43200.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr const char* kAppName = "SkyBridge simulator stand-in";

// rfind with position 0 can match only at the start of the name, so this is a prefix test that
// does not search the rest.
bool isAddonEvent(const std::string& name) {
    return name.rfind("Korventhal-", 0) == 0 || name.rfind("Velmora-", 0) == 0;
}

// The add-on knows its read-request events by name.
const std::set<std::string>& readRequestNames() {
    // Built on the first call and kept, since the catalogue's names do not change while the
    // program runs.
    static const std::set<std::string> names = [] {
        std::set<std::string> n;
        for (int area = 1; area <= cat::kAreaCount; ++area)
            n.emplace(cat::eventName(cat::readRequestEvent(area)));
        return n;
    }();
    return names;
}

// Numbers are printed with the stream's default of six significant digits, so 1234567 comes out as
// 1.23457e+06. That holds for record lines, "get" replies and numbers sent as string data.
std::string formatValue(const Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    std::ostringstream out;
    out << std::get<double>(v);
    return out.str();
}

// Text counts by its leading number: "12abc" gives 12, and text that starts with no number gives
// 0.
double toNumber(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    const auto& s = std::get<std::string>(v);
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    return end != s.c_str() ? d : 0.0;
}

// Numbers typed on the control channel; anything else is text.
Value parseValue(const std::string& text) {
    if (!text.empty()) {
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        // The whole text must be used up to count as a number: "12" becomes a number, "12abc"
        // stays text.
        if (end != text.c_str() && *end == '\0') return d;
    }
    return text;
}

// Converting a double outside the target's range is undefined behaviour, so the value is clamped
// first: 3e9 becomes 2147483647. NaN passes through clamp unchanged and therefore needs its own
// test. Fractions are cut toward zero, -1.7 to -1.
std::int32_t toInt32(double d) {
    if (std::isnan(d)) return 0;
    d = std::clamp(d, double(std::numeric_limits<std::int32_t>::min()),
                   double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(d);
}

// Copies the object's bytes in the machine's own order, so T must be trivially copyable. A char
// array is passed by reference and keeps its size, which is why the 256-byte text goes out whole.
template <typename T> void append(std::vector<std::uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// One datum's value in its wire form.
std::vector<std::uint8_t> encodeDatum(DWORD type, const Value& v) {
    std::vector<std::uint8_t> out;
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32:
        append(out, toInt32(toNumber(v)));
        break;
    case SIMCONNECT_DATATYPE_FLOAT64:
        append(out, toNumber(v));
        break;
    case SIMCONNECT_DATATYPE_STRING256: {
        // Zero-filled, and at most 255 bytes are copied in, so the text on the wire ends in a zero
        // byte. Longer text is cut.
        char text[256] = {};
        const std::string s = formatValue(v);
        std::memcpy(text, s.data(), std::min<std::size_t>(s.size(), sizeof text - 1));
        append(out, text);
        break;
    }
    default:
        append(out, static_cast<float>(toNumber(v)));
        break;
    }
    return out;
}

// Must agree with what encodeDatum() writes and decodeDatum() reads, because SetDataOnSimObject
// steps through its data by these sizes. The default covers both the 32-bit integer and the float,
// which is also the form for types not named here.
std::size_t datumSize(DWORD type) {
    switch (type) {
    case SIMCONNECT_DATATYPE_FLOAT64:
        return 8;
    case SIMCONNECT_DATATYPE_STRING256:
        return 256;
    default:
        return 4;
    }
}

Value decodeDatum(DWORD type, const std::uint8_t* p) {
    switch (type) {
    case SIMCONNECT_DATATYPE_INT32: {
        // memcpy, because the datum may lie at an address that is not aligned for its type, for
        // instance behind a string or a 4-byte value.
        std::int32_t i;
        std::memcpy(&i, p, sizeof i);
        return double(i);
    }
    case SIMCONNECT_DATATYPE_FLOAT64: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    case SIMCONNECT_DATATYPE_STRING256:
        // The length is bounded, so text that fills all 256 bytes without a terminator is read no
        // further than its own field.
        return std::string(reinterpret_cast<const char*>(p),
                           ::strnlen(reinterpret_cast<const char*>(p), 256));
    default: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return double(f);
    }
    }
}

// Builds a message from the first fixedSize bytes of the record followed by `tail`. A smaller
// fixedSize lets the tail begin inside the record's layout, where its data belongs: deliverArea()
// passes SIMCONNECT_DATA_OFFSET and an 8-byte tail, and dwSize becomes that offset plus 8. The
// record is taken by value, so filling in the header leaves the caller's copy alone.
template <typename Rec>
std::vector<std::uint8_t> message(Rec rec, DWORD id, std::size_t fixedSize = sizeof(Rec),
                                  const std::vector<std::uint8_t>& tail = {}) {
    rec.dwSize = static_cast<DWORD>(fixedSize + tail.size());
    rec.dwVersion = kProtocolVersion;
    rec.dwID = id;
    std::vector<std::uint8_t> out(fixedSize);
    std::memcpy(out.data(), &rec, fixedSize);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The tab is added only once the line has text, so an empty first field would leave no column.
// Callers begin with a fixed word; later fields may be empty and still keep their place.
std::string tabbed(std::initializer_list<std::string> fields) {
    std::string line;
    for (const auto& f : fields) {
        if (!line.empty()) line += '\t';
        line += f;
    }
    return line;
}

std::string str(DWORD v) {
    return std::to_string(v);
}

} // namespace

// One client's socket and output queue. The object outlives its socket: closeConn() only marks it
// closed, and it is removed once no loop is walking conns_.
struct Standin::Conn {
    int fd = -1;
    FrameDecoder decoder{kMinCallFrame};
    std::vector<std::uint8_t> out;
    // Bytes of `out` before this index are already sent; flush() moves it forward and empties the
    // buffer once everything has gone.
    std::size_t outStart = 0;
    // Index into sessions_, or -1 until the client's Open call is accepted.
    int session = -1;
    // Per data request: what was last sent of each datum, for the changed-only flag.
    std::map<DWORD, std::vector<std::vector<std::uint8_t>>> lastSent;
    // Requests with period ONCE that tick() has already answered; making the request again removes
    // its id.
    std::set<DWORD> sentOnce;
    bool closed = false;
    bool held = false; // holds output for the end of the next frame
};

Standin::Standin(Scenario scenario, std::uint16_t port, std::filesystem::path recordFile)
    : scenario_(std::move(scenario)), port_(port), recordPath_(std::move(recordFile)) {
    vars_ = scenario_.variables;
    // A ZULU TIME from the scenario wins; tick() needs a number there to move the clock.
    if (!vars_.count("ZULU TIME")) vars_["ZULU TIME"] = kZuluStart;
    areas_ = scenario_.areas;
    addonInstalled_ = scenario_.addonInstalled;
    simRate_ = scenario_.simRate;
    start_ = std::chrono::steady_clock::now();
    // The first frame is due at once, and its elapsed time is counted from here.
    nextTick_ = lastTick_ = start_;
    if (!recordPath_.empty()) recordFile_.open(recordPath_, std::ios::app);
    // If the pipe cannot be made, both ends are -1: wake() then does nothing and poll skips the
    // entry. The loop still notices a stop, as it waits no longer than 100 ms at a time.
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

// stop() has to come before the lock: the loop's thread takes mutex_ on its way out, so joining it
// with the lock held would never finish. The doQuit() here serves clients that are still connected
// when no loop has run to its end.
Standin::~Standin() {
    stop();
    std::lock_guard lock(mutex_);
    doQuit();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wakePipe_)
        if (fd >= 0) ::close(fd);
}

bool Standin::listen(std::string& error, bool shared) {
    std::lock_guard lock(mutex_);
    listenFd_ = listenLoopback(port_, shared);
    if (listenFd_ < 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port_) + ": " + std::strerror(errno);
        if (errno == EACCES && port_ < 1024) error += " (ports below 1024 need privileges)";
        return false;
    }
    // The port that boundPort() reports for the socket replaces the one asked for.
    port_ = boundPort(listenFd_);
    return true;
}

// Needs a socket from listen() to accept clients. Call it only when no thread is running, since
// assigning to a joinable std::thread ends the program. After stop() it may be called again, which
// is why the flag is reset.
void Standin::start() {
    stopThread_ = false;
    thread_ = std::thread([this] { loop(nullptr); });
}

// The flag is set before the wake-up so that the woken loop sees it. A second call finds no
// joinable thread and returns.
void Standin::stop() {
    if (!thread_.joinable()) return;
    stopThread_ = true;
    wake();
    thread_.join();
}

// Runs the loop on the caller's thread until *stopFlag is non-zero, "exit" arrives or stopThread_
// is set. A signal handler can set the flag without calling wake(): the loop looks at it at least
// every 100 ms or so. A descriptor of -1 turns that side of the control channel off.
void Standin::run(const volatile std::sig_atomic_t* stopFlag, int controlIn, int controlOut) {
    {
        std::lock_guard lock(mutex_);
        controlIn_ = controlIn;
        controlOut_ = controlOut;
    }
    loop(stopFlag);
}

// One byte in the pipe ends the poll in pollOnce(). The pipe does not block, so a full one just
// fails the write, and the bytes already in it wake the loop anyway.
void Standin::wake() {
    if (wakePipe_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &c, 1);
    }
}

std::int64_t Standin::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

// Stamps the line with the milliseconds since construction, such as "1500", a tab and "simstart".
// Callers hold mutex_, and so does the listener while it runs, which keeps the loop waiting until
// it returns. The move into records_ comes last because the file and the listener still need the
// text.
void Standin::record(const std::string& line) {
    std::string full = std::to_string(nowMs()) + "\t" + line;
    if (recordFile_.is_open()) {
        recordFile_ << full << '\n';
        recordFile_.flush();
    }
    if (recordListener_) recordListener_(full);
    records_.push_back(std::move(full));
    if (records_.size() > kMaxRecords) records_.pop_front();
}

void Standin::setRecordListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(mutex_);
    recordListener_ = std::move(listener);
}

// For data sent within a frame, tick() calls the listener after flushing all clients, with the
// request's id and that frame's number.
void Standin::setDataSentListener(
    std::function<void(DWORD requestId, std::uint64_t frame)> listener) {
    std::lock_guard lock(mutex_);
    dataSentListener_ = std::move(listener);
}

void Standin::loop(const volatile std::sig_atomic_t* stopFlag) {
    while (!stopThread_ && !(stopFlag != nullptr && *stopFlag)) {
        int timeout;
        {
            std::lock_guard lock(mutex_);
            if (exitRequested_) break;
            // The wait is cut to whole milliseconds: 12.7 ms to go gives 12, and an overdue frame
            // gives 0 after the clamp. Waking slightly early does no harm, as pollOnce() ticks
            // only once nextTick_ is reached.
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                nextTick_ - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, 100));
        }
        pollOnce(timeout);
    }
    std::lock_guard lock(mutex_);
    doQuit();
}

// One pass: wait, then accept, control input, clients, and the frame if due. The entries are used
// by position below: 0 wake pipe, 1 listening socket, 2 control input, clients from 3 on. Poll
// ignores entries whose descriptor is negative.
void Standin::pollOnce(int timeoutMs) {
    std::vector<pollfd> fds;
    {
        std::lock_guard lock(mutex_);
        fds.push_back({wakePipe_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({controlIn_, POLLIN, 0});
        for (const auto& c : conns_) {
            short events = POLLIN;
            // Held output waits for the frame's end. Asking for POLLOUT meanwhile would make poll
            // return at once over and over.
            if (c->out.size() > c->outStart && !c->held) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
        }
    }
    ::poll(fds.data(), fds.size(), timeoutMs);

    // Another thread may have called quit() during the wait, and clients may just have been
    // accepted, so the results are matched to connections by descriptor and not by position in
    // conns_.
    std::lock_guard lock(mutex_);
    if (fds[0].revents & POLLIN) {
        char buf[64];
        while (::read(wakePipe_[0], buf, sizeof buf) > 0) {
        }
    }
    if (fds[1].revents & POLLIN) acceptClients();
    if (controlIn_ >= 0 && fds[2].revents & (POLLIN | POLLHUP | POLLERR)) readControl();
    for (std::size_t i = 3; i < fds.size(); ++i) {
        for (auto& c : conns_) {
            if (c->fd != fds[i].fd || c->closed) continue;
            if (fds[i].revents & POLLOUT) flush(*c);
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) readClient(*c);
        }
    }
    // Closed connections are removed here, after the loops, because closeConn() can run while they
    // walk conns_.
    std::erase_if(conns_, [](const auto& c) { return c->closed; });
    if (std::chrono::steady_clock::now() >= nextTick_) tick();
}

// Reads once per pass, since poll promised only one read that does not block. A partial line stays
// in controlPending_: from "get A" with its line end followed by "se", the first is carried out
// and "se" waits for the rest.
void Standin::readControl() {
    char buf[4096];
    ssize_t n = ::read(controlIn_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        controlIn_ = -1; // end of input: the stand-in keeps running
        return;
    }
    controlPending_.append(buf, static_cast<std::size_t>(n));
    std::size_t eol;
    while ((eol = controlPending_.find('\n')) != std::string::npos) {
        const std::string reply = controlLocked(controlPending_.substr(0, eol));
        controlPending_.erase(0, eol + 1);
        if (controlOut_ >= 0) [[maybe_unused]]
            auto w = ::write(controlOut_, reply.data(), reply.size());
    }
    if (controlPending_.size() > 65536) controlPending_.clear(); // no line end in sight
}

// Takes every waiting client until accept4 fails. That relies on a non-blocking listening socket;
// a blocking one would stop the loop here with mutex_ held.
void Standin::acceptClients() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // A frame's messages go out in one write already: nothing to gain by holding them.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        conns_.push_back(std::move(c));
    }
}

void Standin::readClient(Conn& c) {
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c.decoder.feed(buf, static_cast<std::size_t>(n));
            while (auto frame = c.decoder.next()) handleCall(c, *frame);
            // Tested after the inner loop, so frames the decoder still hands out are handled
            // before the connection is closed.
            if (c.decoder.broken()) {
                closeConn(c, "bad frame");
                return;
            }
            if (c.closed) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        closeConn(c, "client closed");
        return;
    }
}

// Calling it again does nothing, so callers need not check first. The SessionInfo stays in
// sessions_ with connected = false, which keeps indexes valid and lets session() report on it
// later. A client that never opened a session leaves no "close" line.
void Standin::closeConn(Conn& c, const char* why) {
    if (c.closed) return;
    c.closed = true;
    ::close(c.fd);
    if (c.session >= 0) {
        sessions_[static_cast<std::size_t>(c.session)].connected = false;
        record(tabbed({"close", std::to_string(c.session), why}));
    }
}

// Queues a whole message or drops it whole, so the byte stream never holds part of one. Inside a
// frame the output is held; outside, it is flushed at once, unless earlier output is held, in
// which case it queues behind that to keep the order.
void Standin::send(Conn& c, const std::vector<std::uint8_t>& msg) {
    if (c.closed) return;
    if (c.out.size() - c.outStart + msg.size() > kMaxQueued) return; // client not reading
    c.out.insert(c.out.end(), msg.begin(), msg.end());
    if (framing_) {
        c.held = true;
    } else if (!c.held) {
        flush(c);
    }
}

void Standin::flush(Conn& c) {
    while (!c.closed && c.outStart < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process. After a partial write the loop goes on from outStart; when the
        // socket is full, the rest waits for POLLOUT.
        ssize_t n = ::send(c.fd, c.out.data() + c.outStart, c.out.size() - c.outStart,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.outStart += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closeConn(c, "send failed");
        return;
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        c.outStart = 0;
    }
}

// Checks size and state before any case reads its record, then stores the call in the session. A
// refused call is recorded and answered with an exception carrying its sendId, which lets the
// client match it to the call.
void Standin::handleCall(Conn& c, const std::vector<std::uint8_t>& frame) {
    PacketHeader header;
    std::memcpy(&header, frame.data(), sizeof header);
    const std::optional<Call> kind = callOfType(header.type);
    const auto expected = kind ? callRecordSize(*kind) : std::nullopt;
    const std::size_t body = frame.size() - sizeof header;
    const std::uint8_t* p = frame.data() + sizeof header;
    const bool sizeOk =
        expected && (callHasVariableTail(*kind) ? body >= *expected : body == *expected);
    const bool opened = c.session >= 0;
    auto refuse = [&](const char* why) {
        record(tabbed({"refused", str(header.type & ~kCallTypeMark), str(frame.size()), why}));
        SIMCONNECT_RECV_EXCEPTION e{};
        e.dwException = 1;
        e.dwSendID = header.sendId;
        send(c, message(e, SIMCONNECT_RECV_ID_EXCEPTION));
    };
    if (!sizeOk) return refuse(expected ? "wrong size" : "unknown call");
    if (!opened && *kind != Call::Open) return refuse("not open");
    if (opened && *kind == Call::Open) return refuse("already open");
    auto read = [&](auto& rec) { std::memcpy(&rec, p, sizeof rec); };
    // Null only for Open: the checks above turn away any other call on a connection without a
    // session.
    SessionInfo* s = opened ? &sessions_[static_cast<std::size_t>(c.session)] : nullptr;

    switch (*kind) {
    case Call::Open: {
        // The 2020 edition knows protocol versions up to its own, 5; the 2024 edition also its
        // own, 6.  A client that speaks a newer one is turned away.
        const std::uint32_t newest = scenario_.applicationMajor >= 12 ? 6 : 5;
        // Versions below 2 are turned away as well. No exception is sent here, and as there is no
        // session yet, closeConn() adds no line of its own.
        if (header.version < 2 || header.version > newest) {
            record(tabbed({"refused", "open", str(header.version), "protocol version"}));
            closeConn(c, "protocol version");
            return;
        }
        OpenCall call;
        read(call);
        auto name = getName(call.name);
        if (!name) return refuse("bad name");
        c.session = static_cast<int>(sessions_.size());
        sessions_.push_back(SessionInfo{});
        sessions_.back().clientName = *name;
        sessions_.back().connected = true;
        sessions_.back().protocolVersion = header.version;
        ++sessionsOpened_;
        // Only the first session starts the timeline's clock; later ones join it as it runs.
        if (firstOpenMs_ < 0) firstOpenMs_ = nowMs();
        record(tabbed({"open", std::to_string(c.session), *name, str(header.version)}));
        SIMCONNECT_RECV_OPEN o{};
        std::strncpy(o.szApplicationName, kAppName, sizeof o.szApplicationName - 1);
        o.dwApplicationVersionMajor = static_cast<DWORD>(scenario_.applicationMajor);
        o.dwSimConnectVersionMajor = static_cast<DWORD>(scenario_.applicationMajor);
        send(c, message(o, SIMCONNECT_RECV_ID_OPEN));
        return;
    }
    case Call::SubscribeToSystemEvent: {
        SubscribeCall call;
        read(call);
        auto name = getName(call.name);
        if (!name) return refuse("bad name");
        s->systemEvents[call.eventId] = *name;
        record(tabbed({"subscribe", str(call.eventId), *name}));
        return;
    }
    case Call::AddToDataDefinition: {
        AddToDataDefinitionCall call;
        read(call);
        auto name = getName(call.datumName);
        auto unit = getName(call.unitsName);
        if (!name || !unit) return refuse("bad name");
        // The order of these calls is the order of the values on the wire, both in deliverData()
        // and in SetDataOnSimObject.
        s->dataDefinitions[call.defineId].push_back(
            {*name, *unit, call.datumType, call.epsilon, call.datumId});
        record(tabbed(
            {"define", str(call.defineId), str(call.datumId), *name, *unit, str(call.datumType)}));
        return;
    }
    case Call::SetNotificationGroupPriority: {
        GroupPriorityCall call;
        read(call);
        s->groupPriorities[call.groupId] = call.priority;
        record(tabbed({"group-priority", str(call.groupId), str(call.priority)}));
        return;
    }
    case Call::RequestDataOnSimObject: {
        RequestDataCall call;
        read(call);
        // A request made again starts afresh. Otherwise a changed-only request would keep quiet
        // about values sent under the old one, and a repeated ONCE request would not be answered.
        c.lastSent.erase(call.requestId);
        c.sentOnce.erase(call.requestId);
        if (call.period == SIMCONNECT_PERIOD_NEVER)
            s->dataRequests.erase(call.requestId);
        else
            s->dataRequests[call.requestId] = {call.requestId, call.defineId, call.objectId,
                                               call.period, call.flags};
        record(tabbed({"request", str(call.requestId), str(call.defineId), str(call.period),
                       str(call.flags)}));
        return;
    }
    case Call::MapClientDataNameToID: {
        MapClientDataNameCall call;
        read(call);
        auto name = getName(call.name);
        if (!name) return refuse("bad name");
        // Sets the name alone, as CreateClientData sets the rest, so the two calls may come in
        // either order.
        s->areas[call.clientDataId].name = *name;
        record(tabbed({"map-area", str(call.clientDataId), *name}));
        return;
    }
    case Call::AddToClientDataDefinition: {
        AddToClientDataDefinitionCall call;
        read(call);
        s->clientDefinitions[call.defineId].push_back(
            {call.offset, call.sizeOrType, call.epsilon, call.datumId});
        record(tabbed({"area-define", str(call.defineId), str(call.offset), str(call.sizeOrType)}));
        return;
    }
    case Call::CreateClientData: {
        CreateClientDataCall call;
        read(call);
        auto& a = s->areas[call.clientDataId];
        a.size = call.size;
        a.flags = call.flags;
        a.created = true;
        record(tabbed({"area-create", str(call.clientDataId), str(call.size), str(call.flags)}));
        return;
    }
    case Call::RequestClientData: {
        RequestClientDataCall call;
        read(call);
        ClientRequest r{call.clientDataId, call.requestId, call.defineId, call.period, call.flags};
        if (call.period == SIMCONNECT_CLIENT_DATA_PERIOD_NEVER)
            s->clientRequests.erase(call.requestId);
        else
            s->clientRequests[call.requestId] = r;
        record(tabbed({"area-request", str(call.clientDataId), str(call.requestId),
                       str(call.defineId), str(call.period), str(call.flags)}));
        // ONCE is answered here and matches neither tick() nor writeArea(), so the stored request
        // is not answered twice.
        if (call.period == SIMCONNECT_CLIENT_DATA_PERIOD_ONCE) deliverArea(c, r);
        return;
    }
    case Call::MapClientEventToSimEvent: {
        MapClientEventCall call;
        read(call);
        auto name = getName(call.name);
        if (!name) return refuse("bad name");
        s->events[call.eventId].name = *name;
        record(tabbed({"map-event", str(call.eventId), *name}));
        return;
    }
    case Call::AddClientEventToNotificationGroup: {
        AddClientEventToGroupCall call;
        read(call);
        auto& e = s->events[call.eventId];
        e.group = call.groupId;
        e.maskable = call.maskable != 0;
        record(tabbed({"event-group", str(call.eventId), str(call.groupId), str(call.maskable)}));
        return;
    }
    case Call::TransmitClientEvent: {
        TransmitClientEventCall call;
        read(call);
        auto it = s->events.find(call.eventId);
        const std::string name =
            it != s->events.end() ? it->second.name : "#" + std::to_string(call.eventId);
        // The data word is recorded unsigned and signed: 4294967295 is followed by -1. An id the
        // session does not know appears as "#" and its number.
        record(tabbed({"event", name, str(call.data),
                       std::to_string(static_cast<std::int32_t>(call.data)), str(call.groupId),
                       str(call.flags)}));
        handleEvent(c, call.eventId, call.data);
        return;
    }
    case Call::SetDataOnSimObject: {
        SetDataCall call;
        read(call);
        auto def = s->dataDefinitions.find(call.defineId);
        if (def == s->dataDefinitions.end()) return refuse("unknown definition");
        // The values follow the fixed record, packed in definition order. For a FLOAT64 and then
        // an INT32, the second lies 8 bytes after the first, and the body needs 12 bytes beyond
        // the record.
        std::size_t offset = sizeof call;
        for (const auto& d : def->second) {
            const std::size_t n = datumSize(d.type);
            if (offset + n > body) return refuse("short data");
            Value v = decodeDatum(d.type, p + offset);
            offset += n;
            vars_[d.name] = v;
            record(tabbed({"write", d.name, formatValue(v)}));
        }
        return;
    }
    }
}

void Standin::handleEvent(Conn& c, DWORD eventId, DWORD data) {
    const auto& s = sessions_[static_cast<std::size_t>(c.session)];
    auto it = s.events.find(eventId);
    if (it == s.events.end()) return;
    // Events are carried out inside the simulator's frame, the add-on's among them: what they
    // send back reaches the clients with the next frame's messages.
    const bool wasFraming = framing_;
    framing_ = true;
    // The simulator hands an event back to the client that added it to a notification group
    // (the bridge's self-addressed LOC and APPR requests come back this way).
    if (it->second.group != SIMCONNECT_UNUSED) {
        SIMCONNECT_RECV_EVENT e{};
        e.uGroupID = it->second.group;
        e.uEventID = eventId;
        e.dwData = data;
        send(c, message(e, SIMCONNECT_RECV_ID_EVENT));
    }
    // Rules run in scenario order and each reads its target afresh: two that add 1 to a variable
    // at 5 leave it at 7, if no limit applies.
    const std::string& name = it->second.name;
    const bool addonEvent = isAddonEvent(name);
    if (!(addonEvent && !addonInstalled_)) { // without the add-on, nothing answers
        if (addonEvent && readRequestNames().count(name)) answerReadRequest(data);
        for (const auto& r : scenario_.rules)
            if (r.event == name) applyRule(r, data);
    }
    framing_ = wasFraming;
}

void Standin::applyRule(const Rule& r, DWORD data) {
    const bool area = r.target == Rule::Target::Area;
    const double current = area ? (areas_.count(r.name) ? areas_[r.name] : 0.0) : numberOf(r.name);
    // The cast makes the data word signed, so 4294967295 reaches the rule as -1. An unset target
    // counts as 0. A rule on an area must yield a number, since std::get throws on text.
    const auto v = ruleResult(r, static_cast<std::int32_t>(data), current);
    if (!v) return;
    if (area)
        writeArea(r.name, std::get<double>(*v));
    else
        vars_[r.name] = *v;
}

void Standin::answerReadRequest(DWORD slot) {
    const int area = cat::areaForSlot(static_cast<int>(slot));
    if (area == 0) return;
    const std::string name(cat::areaName(area));
    // An area's value comes from the scenario or a later write; area 48 has a fallback, and any
    // other area without a value gets no answer.
    auto it = areas_.find(name);
    double value;
    if (it != areas_.end())
        value = it->second;
    else if (area == 48)
        value = kAddonPresenceValue;
    else
        return; // the add-on has no value for this area
    record(tabbed({"answer", name, formatValue(value)}));
    writeArea(name, value);
}

// areas_ holds the value in any case, while written_, which clients read, changes only with the
// add-on installed. A value set while it is off stays unseen until it is written again. ON_SET
// requests are served on each write, even if the value is the same.
void Standin::writeArea(const std::string& name, double value) {
    areas_[name] = value;
    if (!addonInstalled_) return;
    written_[name] = value;
    for (auto& c : conns_) {
        if (c->session < 0 || c->closed) continue;
        const auto& s = sessions_[static_cast<std::size_t>(c->session)];
        for (const auto& [id, area] : s.areas) {
            if (area.name != name) continue;
            for (const auto& [rid, r] : s.clientRequests)
                if (r.areaId == id && r.period == SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET)
                    deliverArea(*c, r);
        }
    }
}

void Standin::deliverArea(Conn& c, const ClientRequest& r) {
    const auto& s = sessions_[static_cast<std::size_t>(c.session)];
    auto area = s.areas.find(r.areaId);
    // Sends 0 for an area that the client has not mapped or that was never written. The value goes
    // out as one 8-byte double.
    double value = 0.0;
    if (area != s.areas.end()) {
        auto v = written_.find(area->second.name);
        if (v != written_.end()) value = v->second;
    }
    SIMCONNECT_RECV_CLIENT_DATA m{};
    m.dwRequestID = r.requestId;
    m.dwDefineID = r.defineId;
    m.dwentrynumber = 1;
    m.dwoutof = 1;
    m.dwDefineCount = 1;
    std::vector<std::uint8_t> data;
    append(data, value);
    send(c, message(m, SIMCONNECT_RECV_ID_CLIENT_DATA, SIMCONNECT_DATA_OFFSET, data));
}

// Encodes all values and compares their bytes with the last ones sent. Say one of three FLOAT64
// values changed in a changed-only request: tagged, it sends that one with its id, 12 bytes and a
// count of 1; untagged, it sends all three, 24 bytes and a count of 3. `force` ignores the changed
// flag.
void Standin::deliverData(Conn& c, DataRequest& r, bool force) {
    const auto& s = sessions_[static_cast<std::size_t>(c.session)];
    auto def = s.dataDefinitions.find(r.defineId);
    if (def == s.dataDefinitions.end()) return;
    const bool tagged = r.flags & SIMCONNECT_DATA_REQUEST_FLAG_TAGGED;
    const bool changedOnly = (r.flags & SIMCONNECT_DATA_REQUEST_FLAG_CHANGED) && !force;
    auto& last = c.lastSent[r.requestId];
    // New entries are empty and so differ from any encoded value: the first delivery counts as
    // changed, and so does a datum added to the definition later.
    last.resize(def->second.size());
    std::vector<std::uint8_t> data;
    DWORD count = 0;
    bool anyChanged = false;
    std::vector<std::vector<std::uint8_t>> now;
    for (const auto& d : def->second) {
        auto v = vars_.find(d.name);
        now.push_back(encodeDatum(d.type, v != vars_.end() ? v->second : Value(0.0)));
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        const bool changed = now[i] != last[i];
        anyChanged = anyChanged || changed;
        if (!tagged) continue;
        if (changedOnly && !changed) continue;
        const DWORD datumId = def->second[i].datumId == SIMCONNECT_UNUSED ? static_cast<DWORD>(i)
                                                                          : def->second[i].datumId;
        append(data, datumId);
        data.insert(data.end(), now[i].begin(), now[i].end());
        ++count;
    }
    if (changedOnly && !anyChanged) return;
    if (!tagged) {
        for (const auto& bytes : now) data.insert(data.end(), bytes.begin(), bytes.end());
        count = static_cast<DWORD>(now.size());
    }
    // Stored only when a message is made; the early return above happens only if the bytes are
    // equal, so no change is lost.
    last = std::move(now);
    SIMCONNECT_RECV_SIMOBJECT_DATA m{};
    m.dwRequestID = r.requestId;
    m.dwObjectID = r.objectId;
    m.dwDefineID = r.defineId;
    m.dwFlags = r.flags;
    m.dwentrynumber = 1;
    m.dwoutof = 1;
    m.dwDefineCount = count;
    send(c, message(m, SIMCONNECT_RECV_ID_SIMOBJECT_DATA, SIMCONNECT_DATA_OFFSET, data));
    if (framing_) {
        framedRequests_.push_back(r.requestId);
    } else if (dataSentListener_) {
        dataSentListener_(r.requestId, frames_);
    }
}

void Standin::sendSystemEvent(const std::string& name) {
    for (auto& c : conns_) {
        if (c->session < 0 || c->closed) continue;
        for (const auto& [id, n] : sessions_[static_cast<std::size_t>(c->session)].systemEvents) {
            if (n != name) continue;
            SIMCONNECT_RECV_EVENT e{};
            e.uGroupID = SIMCONNECT_UNUSED;
            e.uEventID = id;
            send(*c, message(e, SIMCONNECT_RECV_ID_EVENT));
        }
    }
}

double Standin::numberOf(const std::string& name) const {
    auto it = vars_.find(name);
    return it != vars_.end() ? toNumber(it->second) : 0.0;
}

// Relies on the timeline being ordered by time; timelineNext_ only moves forward, so each action
// runs once. With the first session opened at 1500 ms, an action at 2000 runs in the first frame
// from 3500 ms on.
void Standin::runTimeline() {
    if (firstOpenMs_ < 0) return;
    const std::int64_t t = nowMs() - firstOpenMs_;
    while (timelineNext_ < scenario_.timeline.size() &&
           scenario_.timeline[timelineNext_].atMs <= t) {
        const auto a = scenario_.timeline[timelineNext_++];
        switch (a.kind) {
        case TimedAction::Kind::SimStart:
            record("simstart");
            sendSystemEvent(std::string(cat::kSimStartName));
            break;
        case TimedAction::Kind::Quit:
            doQuit();
            break;
        case TimedAction::Kind::SetVariable:
            vars_[a.name] = a.value;
            break;
        case TimedAction::Kind::SetArea:
            writeArea(a.name, std::get<double>(a.value));
            break;
        case TimedAction::Kind::Addon:
            addonInstalled_ = std::get<double>(a.value) != 0;
            break;
        case TimedAction::Kind::SimRate:
            simRate_ = std::get<double>(a.value);
            break;
        }
    }
}

// One frame: timed actions, clock, heartbeat, then each client's events and data, and last the
// flush. frameHz must be above zero, as the period is its inverse.
void Standin::tick() {
    const auto now = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / scenario_.frameHz));
    const double dt = std::chrono::duration<double>(now - lastTick_).count();
    lastTick_ = now;
    // Counted from the time the frame was due, not from now, so small delays do not add up: at 30
    // Hz, a frame 5 ms late is followed by the next about 28 ms later.
    nextTick_ += period;
    if (nextTick_ < now) nextTick_ = now + period; // fell behind: do not catch up in a burst

    // Runs before framing_ is set and before the loops over conns_, because a Quit action sends at
    // once and removes connections. Variables it sets go out in this same frame.
    runTimeline();
    ++frames_;
    framing_ = true;
    // Moves by real elapsed time times the rate and wraps at midnight: 86399.5 plus 0.25 s at rate
    // 4 gives 0.5. If the variable was set to text, it is left as it is.
    if (auto* zulu = std::get_if<double>(&vars_["ZULU TIME"]))
        *zulu = std::fmod(*zulu + dt * simRate_, kSecondsPerDay);

    if (addonInstalled_) {
        const std::string heartbeat(cat::areaName(cat::kAreaHeartbeat));
        areas_.try_emplace(heartbeat, 0.0);
        // Writing the same value again is the point: ON_SET requests get a message each frame for
        // as long as the add-on is installed.
        writeArea(heartbeat, areas_[heartbeat]);
    }
    // True when a whole second has begun since the last frame: at 5010 ms with 33 ms elapsed, 5
    // differs from 4.
    const bool newSecond = nowMs() / 1000 != (nowMs() - std::int64_t(dt * 1000)) / 1000;
    for (auto& c : conns_) {
        if (c->session < 0 || c->closed) continue;
        auto& s = sessions_[static_cast<std::size_t>(c->session)];
        for (const auto& [id, n] : s.systemEvents) {
            if (n != cat::kFrameName) continue;
            SIMCONNECT_RECV_EVENT_FRAME f{};
            f.uGroupID = SIMCONNECT_UNUSED;
            f.uEventID = id;
            f.fFrameRate = static_cast<float>(scenario_.frameHz);
            f.fSimSpeed = static_cast<float>(simRate_);
            send(*c, message(f, SIMCONNECT_RECV_ID_EVENT_FRAME));
        }
        for (auto& [rid, r] : s.dataRequests) {
            const bool due = r.period == SIMCONNECT_PERIOD_SIM_FRAME ||
                             r.period == SIMCONNECT_PERIOD_VISUAL_FRAME ||
                             (r.period == SIMCONNECT_PERIOD_SECOND && newSecond) ||
                             (r.period == SIMCONNECT_PERIOD_ONCE && !c->sentOnce.count(rid));
            if (!due) continue;
            if (r.period == SIMCONNECT_PERIOD_ONCE) c->sentOnce.insert(rid);
            deliverData(*c, r, r.period == SIMCONNECT_PERIOD_ONCE);
        }
        for (const auto& [rid, r] : s.clientRequests)
            if (r.period == SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME ||
                (r.period == SIMCONNECT_CLIENT_DATA_PERIOD_SECOND && newSecond))
                deliverArea(*c, r);
    }
    // Cleared before the flush, which sends everything held for the frame, including replies to
    // events that came in since the last one.
    framing_ = false;
    for (auto& c : conns_) {
        c->held = false;
        flush(*c);
    }
    if (dataSentListener_)
        for (const DWORD id : framedRequests_) dataSentListener_(id, frames_);
    framedRequests_.clear();
}

// Tells clients with a session to quit, then closes every connection. Each may take up to 50 waits
// of 10 ms, about half a second, with mutex_ held. As it erases from conns_, it must not be called
// from a loop over them.
void Standin::doQuit() {
    bool any = false;
    for (auto& c : conns_) {
        if (c->closed) continue;
        c->held = false; // the quit goes out now, after whatever waited for the frame
        if (c->session >= 0) {
            SIMCONNECT_RECV q{};
            send(*c, message(q, SIMCONNECT_RECV_ID_QUIT));
            any = true;
        }
        // Give the client a moment to take what is queued, the quit message last.
        for (int i = 0; i < 50 && !c->closed && c->outStart < c->out.size(); ++i) {
            pollfd p{c->fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
            flush(*c);
        }
        if (!c->closed) {
            ::shutdown(c->fd, SHUT_RDWR);
            closeConn(*c, "quit");
        }
    }
    if (any) record("quit");
    std::erase_if(conns_, [](const auto& c) { return c->closed; });
}

// ---- control ----

void Standin::simStart() {
    std::lock_guard lock(mutex_);
    record("simstart");
    sendSystemEvent(std::string(cat::kSimStartName));
}

void Standin::quit() {
    std::lock_guard lock(mutex_);
    doQuit();
}

std::uint64_t Standin::setVariable(const std::string& name, const Value& value) {
    std::lock_guard lock(mutex_);
    vars_[name] = value;
    // The last frame begun. A later frame number given to the data listener therefore means data
    // that was encoded after this change.
    return frames_;
}

void Standin::setArea(const std::string& name, double value) {
    std::lock_guard lock(mutex_);
    writeArea(name, value);
}

void Standin::setAddonInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    // Turning the add-on off leaves written_ alone, so periodic area requests go on delivering the
    // last values; the heartbeat and the answers stop.
    addonInstalled_ = installed;
}

void Standin::setSimRate(double rate) {
    std::lock_guard lock(mutex_);
    simRate_ = rate;
}

Value Standin::variable(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = vars_.find(name);
    return it != vars_.end() ? it->second : Value(0.0);
}

std::vector<std::string> Standin::records() const {
    std::lock_guard lock(mutex_);
    return {records_.begin(), records_.end()};
}

std::size_t Standin::sessionCount() const {
    std::lock_guard lock(mutex_);
    return sessionsOpened_;
}

SessionInfo Standin::session(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // Sessions are numbered from 0 in the order they opened and stay after closing; an index
    // beyond them gives an empty SessionInfo.
    return index < sessions_.size() ? sessions_[index] : SessionInfo{};
}

std::string Standin::control(const std::string& line) {
    std::lock_guard lock(mutex_);
    return controlLocked(line);
}

// Needs mutex_ held, as both control() and readControl() do. The command ends at the first space
// and a name at the first '=', so "set ZULU TIME=100" sets the variable "ZULU TIME", spaces
// included.
std::string Standin::controlLocked(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const auto space = line.find(' ');
    const std::string cmd = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const auto eq = rest.find('=');
    if (cmd.empty()) return "";
    if (cmd == "simstart") {
        record("simstart");
        sendSystemEvent(std::string(cat::kSimStartName));
    } else if (cmd == "quit") {
        doQuit();
    } else if (cmd == "exit") {
        // Only asks for the exit: the loop checks the flag on its next pass, so the "ok" reply is
        // written before the clients are told to quit.
        exitRequested_ = true;
        wake();
    } else if (cmd == "set" && eq != std::string::npos) {
        vars_[rest.substr(0, eq)] = parseValue(rest.substr(eq + 1));
    } else if (cmd == "area" && eq != std::string::npos) {
        // Text that is not a number sets the area to 0.
        writeArea(rest.substr(0, eq), std::strtod(rest.substr(eq + 1).c_str(), nullptr));
    } else if (cmd == "get" && !rest.empty()) {
        auto it = vars_.find(rest);
        return (it != vars_.end() ? formatValue(it->second) : "0") + "\n";
    } else if (cmd == "addon" && (rest == "on" || rest == "off")) {
        addonInstalled_ = rest == "on";
    } else if (cmd == "rate" && !rest.empty()) {
        simRate_ = std::strtod(rest.c_str(), nullptr);
    } else if (cmd == "records") {
        std::string out;
        for (const auto& r : records_) out += r + "\n";
        // The closing "end" line tells the reader where the list stops, as its length is not
        // given.
        return out + "end\n";
    } else {
        // A known command with an unusable argument ends up here too, such as "set X" without '='
        // or "addon maybe".
        return "error: unknown command: " + line + "\n";
    }
    return "ok\n";
}

} // namespace standin
