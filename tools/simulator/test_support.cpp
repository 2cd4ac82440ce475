#include "tools/simulator/test_support.h"

#include "bridge/sim/catalogues.h"
#include "tools/simulator/standin.h"

#include "platform/simconnect_config.h"
#include "platform/simconnect_wire.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace standin {

// The socket is bound but not put into listening here; it keeps the port number reserved while
// listeners are started and stopped on it. The configuration file is written before its folder is
// announced to the client code.
TestEndpoint::TestEndpoint() {
    fd_ = sky::simwire::bindLoopback(0, true);
    if (fd_ < 0) throw std::runtime_error(std::string("no loopback port: ") + std::strerror(errno));
    port_ = sky::simwire::boundPort(fd_);
    std::string pattern = (std::filesystem::temp_directory_path() / "skysim-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards the pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("no folder: ") + std::strerror(errno));
    folder_ = pattern;
    writeSimConnectConfig(folder_, port_);
    sky::setSimConnectConfigFolders({folder_});
    sky::resetSimConnectOpening();
}

TestEndpoint::~TestEndpoint() {
    sky::resetSimConnectOpening();
    sky::setSimConnectConfigFolders({});
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    if (fd_ >= 0) ::close(fd_);
}

// Only E_PENDING is retried; success or another failure returns at once. At least one attempt is
// made even with a timeout of 0, and on expiry the caller gets E_PENDING back.
HRESULT openWhenAnswered(HANDLE& h, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const HRESULT result = SimConnect_Open(&h, "Velmora", nullptr, 0, nullptr, 0);
        if (result != E_PENDING || std::chrono::steady_clock::now() >= deadline) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void writeSimConnectConfig(const std::filesystem::path& folder, std::uint16_t port) {
    // The temporary stream closes at the end of the statement, so the file is written out before
    // the function returns.
    std::ofstream(folder / sky::kSimConnectConfigName)
        << "[SimConnect]\nProtocol=IPv4\nAddress=127.0.0.1\nPort=" << port << "\n";
}

// Starts the program with a pipe on its standard input and one on its output, then waits for its
// first line, which must carry the port. The caller ends a returned program with
// stopStandinProgram.
std::optional<StandinProgram> startStandinProgram(const std::string& program,
                                                  const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec keeps the pipe's original descriptors out of the child. Otherwise the child
    // would hold a write end of its own input and never see it close.
    if (::pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return std::nullopt;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The duplicated descriptors don't inherit close-on-exec, so these two survive into the
    // program.
    posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
    std::vector<std::string> all = {program, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of `all`, which must not change until the spawn is done.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    StandinProgram p;
    const int spawned = posix_spawn(&p.pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    p.toProgram = in[1];
    p.fromProgram = out[0];
    // posix_spawn returns its error instead of setting errno, and the pid is not dependable after
    // a failure. With -1 the stop call signals nobody and just closes the pipes.
    if (spawned != 0) {
        p.pid = -1;
        stopStandinProgram(p, SIGKILL);
        return std::nullopt;
    }
    // This blocks without a timeout. The parent has closed its copy of the write end, so a program
    // that exits early gives end of file and an empty line, which fails the port check.
    const std::string ready = readProgramLine(p.fromProgram);
    // For "ready 5123" the number starts at index 6, giving 5123; another line or text that is no
    // number gives 0 and is refused.
    const int port = ready.starts_with("ready ") ? std::atoi(ready.c_str() + 6) : 0;
    if (port <= 0 || port > 65535) {
        stopStandinProgram(p, SIGKILL);
        return std::nullopt;
    }
    p.port = static_cast<std::uint16_t>(port);
    return p;
}

// waitpid blocks until the child has ended, so the signal must be one that ends it. The handle is
// reset last, so that it no longer names a reaped process or closed descriptors.
void stopStandinProgram(StandinProgram& program, int signal) {
    if (program.pid > 0) {
        ::kill(program.pid, signal);
        ::waitpid(program.pid, nullptr, 0);
    }
    for (int fd : {program.toProgram, program.fromProgram})
        if (fd >= 0) ::close(fd);
    program = StandinProgram{};
}

// Reads one byte at a time so that nothing after the newline is taken from the next caller. End of
// file or an error also ends the line, so an empty result can mean either a blank line or a closed
// pipe.
std::string readProgramLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

std::vector<std::uint8_t> openMessage(DWORD major) {
    SIMCONNECT_RECV_OPEN o{};
    o.dwSize = sizeof o;
    o.dwVersion = sky::simwire::kProtocolVersion;
    o.dwID = SIMCONNECT_RECV_ID_OPEN;
    // The structure starts zeroed and one byte is left out of the copy, so the name stays
    // terminated.
    std::strncpy(o.szApplicationName, "KittyHawk", sizeof o.szApplicationName - 1);
    o.dwApplicationVersionMajor = major;
    o.dwSimConnectVersionMajor = major;
    std::vector<std::uint8_t> bytes(sizeof o);
    std::memcpy(bytes.data(), &o, sizeof o);
    return bytes;
}

OtherPeer::OtherPeer(PeerKind kind, std::uint16_t port, std::chrono::milliseconds hold)
    : kind_(kind), hold_(hold) {
    listenFd_ = sky::simwire::listenLoopback(port, true);
    if (listenFd_ < 0)
        throw std::runtime_error(std::string("no listener: ") + std::strerror(errno));
    thread_ = std::thread([this] {
        // The poll waits at most 10 ms, so a stop or a permission to answer is noticed even when
        // nobody connects.
        while (!stop_) {
            answerWhenTold();
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            {
                std::lock_guard lock(takenLock_);
                takenAt_.push_back(std::chrono::steady_clock::now());
            }
            ++connections_;
            serve(fd);
        }
    });
}

std::vector<std::chrono::steady_clock::time_point> OtherPeer::takenAt() const {
    std::lock_guard lock(takenLock_);
    return takenAt_;
}

// Runs on the peer's own thread, as serve does, so held_ needs no lock. answered_ counts the held
// connections already served: with 3 held and 2 answered, just the third gets an open message now.
void OtherPeer::answerWhenTold() {
    if (kind_ != PeerKind::AnswersWhenTold || !answer_) return;
    const std::vector<std::uint8_t> open = openMessage();
    for (; answered_ < held_.size(); ++answered_)
        (void)::send(held_[answered_], open.data(), open.size(), MSG_NOSIGNAL);
}

OtherPeer::~OtherPeer() {
    // The thread must be joined before the descriptors are closed, since until then it may still
    // accept or add to held_.
    stop_ = true;
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listenFd_);
}

// Serves one connection to its end before the next is accepted, so the waits below also delay the
// destructor. Each branch either closes the descriptor or hands it to held_.
void OtherPeer::serve(int fd) {
    if (kind_ == PeerKind::NeverAnswers || kind_ == PeerKind::AnswersWhenTold) {
        held_.push_back(fd);
        return;
    }
    if (kind_ == PeerKind::ClosesAtOnce) {
        ::close(fd);
        return;
    }
    // The open call is read first, so that closing afterwards is an orderly end.
    pollfd p{fd, POLLIN, 0};
    char call[1024];
    if (::poll(&p, 1, 2000) == 1) (void)::recv(fd, call, sizeof call, MSG_DONTWAIT);
    const auto say = [fd](const std::vector<std::uint8_t>& bytes) {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    };
    if (kind_ == PeerKind::AnswersLikeAWebServer) {
        const std::string http = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
        say(std::vector<std::uint8_t>(http.begin(), http.end()));
        ::close(fd);
        return;
    }
    say(openMessage());
    if (kind_ == PeerKind::OpensThenCloses) {
        ::close(fd);
        return;
    }
    std::this_thread::sleep_for(hold_);
    // Kept open: the client ends the session on the size alone, before any close could race it.
    const SIMCONNECT_RECV oversized{sky::simwire::kMaxFrame + 8, sky::simwire::kProtocolVersion,
                                    SIMCONNECT_RECV_ID_EVENT};
    // Just the header is sent; its size field announces 8 bytes more than the largest frame, and
    // no body follows.
    std::vector<std::uint8_t> bytes(sizeof oversized);
    std::memcpy(bytes.data(), &oversized, sizeof oversized);
    say(bytes);
    held_.push_back(fd);
}

StalledListener::StalledListener(std::uint16_t port) {
    listenFd_ = sky::simwire::bindLoopback(port, true);
    // On Linux a backlog of 0 still leaves room for one finished connection. The filler takes that
    // place, and the poll confirms it has arrived, so later connects stay unanswered.
    if (listenFd_ >= 0 && ::listen(listenFd_, 0) == 0) {
        port_ = sky::simwire::boundPort(listenFd_);
        filler_ = connectLoopback(port_);
        pollfd queued{listenFd_, POLLIN, 0};
        if (filler_ >= 0 && ::poll(&queued, 1, 10000) == 1) return;
    }
    // The reason is saved before closeAll, whose close calls may change errno. The cleanup is
    // explicit because a constructor that throws gets no destructor call.
    const std::string why = std::strerror(errno);
    closeAll();
    throw std::runtime_error("no listener with a full queue: " + why);
}

StalledListener::~StalledListener() {
    closeAll();
}

void StalledListener::closeAll() {
    for (int* fd : {&filler_, &listenFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Counts the clients still waiting for an answer from this port, using the kernel's table of IPv4
// sockets. The filler is already established and so isn't counted.
std::size_t StalledListener::connectsInProgress() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    std::size_t count = 0;
    while (std::getline(table, line)) {
        unsigned address = 0, remotePort = 0, state = 0;
        // The fields are hexadecimal: "0: 0100007F:D431 0100007F:1F90 02" gives the remote address
        // 0100007F, port 8080 and state 2, SYN_SENT. The address is printed as the raw
        // network-order word, hence the comparison with htonl, while the port is already in host
        // order.
        if (std::sscanf(line.c_str(), "%*u: %*x:%*x %x:%x %x", &address, &remotePort, &state) ==
                3 &&
            address == htonl(INADDR_LOOPBACK) && remotePort == port_ && state == TCP_SYN_SENT)
            ++count;
    }
    return count;
}

// Accepting the filler's connection frees the one place in the queue, so a waiting client can get
// in when its connect request is sent again.
void StalledListener::makeRoom() {
    const int queued = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (queued >= 0) ::close(queued);
    ::close(filler_);
    filler_ = -1;
}

// Doesn't wait: -1 means that no connection is queued. The caller owns the descriptor returned.
int StalledListener::takeConnection() {
    pollfd queued{listenFd_, POLLIN, 0};
    if (::poll(&queued, 1, 0) != 1) return -1;
    return ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
}

int connectLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is non-blocking, so EINPROGRESS counts as success and the descriptor may come
    // back before the connection is made.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
        errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void Pump::collect(SIMCONNECT_RECV* p, DWORD cb, void* ctx) {
    auto* self = static_cast<Pump*>(ctx);
    Received r;
    r.id = p->dwID;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
    // The bytes are copied because the message belongs to the dispatch call and may be gone after
    // the callback.
    r.bytes.assign(bytes, bytes + cb);
    self->got_.push_back(std::move(r));
}

HRESULT Pump::once() {
    last_ = SimConnect_CallDispatch(h_, &Pump::collect, this);
    return last_;
}

// Dispatches before each test of the condition, so messages already waiting count even with a
// timeout of 0. A failed dispatch doesn't end the wait; its result stays in last_.
bool Pump::until(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        once();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool Pump::untilKind(DWORD id, int timeoutMs, std::size_t from) {
    return until(
        [&] {
            // The start is clamped to the messages received so far: with 5 received and `from` at
            // 7 the range is empty, and the eighth message is the first one looked at.
            return std::any_of(got_.begin() +
                                   static_cast<std::ptrdiff_t>(std::min(from, got_.size())),
                               got_.end(), [&](const Received& r) { return r.id == id; });
        },
        timeoutMs);
}

bool awaitRegistrations(const Standin& sim, std::size_t index, int timeoutMs) {
    namespace cat = sky::catalogue;
    const auto holdsAll = [](const SessionInfo& s) {
        if (!s.systemEvents.count(cat::kEventSimStart) || !s.systemEvents.count(cat::kEventFrame))
            return false;
        for (int id = cat::kSimvarFirst; id <= cat::kSimvarLast; ++id)
            if (!s.dataRequests.count(static_cast<DWORD>(id))) return false;
        for (int area = 1; area <= cat::kAreaCount; ++area) {
            // Having a request under the area's id isn't enough; it must also point at that same
            // area.
            const auto r = s.clientRequests.find(static_cast<DWORD>(cat::requestIdForArea(area)));
            if (r == s.clientRequests.end() || r->second.areaId != static_cast<DWORD>(area))
                return false;
        }
        for (int event = cat::kEventFirst; event <= cat::kEventLast; ++event) {
            const auto e = s.events.find(static_cast<DWORD>(event));
            // A mapped event has no group until it is added to one, so the mapping alone doesn't
            // count.
            if (e == s.events.end() || e->second.group == SIMCONNECT_UNUSED) return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!holdsAll(sim.session(index))) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads items packed as a 4-byte datum id followed by its value: a number takes 8 bytes in all, a
// string 260. The walk stops at the announced count or where the bytes run out, and an item cut
// short is dropped.
std::vector<TaggedItem> taggedItems(const Received& m, const std::function<bool(DWORD)>& isString) {
    std::vector<TaggedItem> items;
    auto header = m.as<SIMCONNECT_RECV_SIMOBJECT_DATA>();
    std::size_t off = SIMCONNECT_DATA_OFFSET;
    for (DWORD i = 0; i < header.dwDefineCount && off + 4 <= m.bytes.size(); ++i) {
        TaggedItem item{};
        std::memcpy(&item.datumId, m.bytes.data() + off, 4);
        off += 4;
        if (isString(item.datumId)) {
            if (off + 256 > m.bytes.size()) break;
            const char* s = reinterpret_cast<const char*>(m.bytes.data() + off);
            // A text that fills all 256 bytes has no terminator, so the length is bounded.
            item.text.assign(s, ::strnlen(s, 256));
            off += 256;
        } else {
            if (off + 4 > m.bytes.size()) break;
            std::memcpy(&item.value, m.bytes.data() + off, 4);
            off += 4;
        }
        items.push_back(item);
    }
    return items;
}

} // namespace standin
