// Helpers for tests that talk to the simulator stand-in through the SimConnect
// client layer: a loopback port of the test's own that the client layer of the process is
// pointed at, and a pump that keeps copies of every message received.  For one test thread.
#pragma once

#include "platform/simconnect.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace standin {

// A loopback port of one test, and the SimConnect layer of this process pointed at it (a
// SimConnect.cfg naming it, in a folder that stands in for the working directory and the home
// folder) for the object's life.  The creating thread's opens start afresh with it and end
// with it: no attempt, pause or status of another test is left over.  The port is held by a socket
// that never listens, so no other program takes it while the test runs: each stand-in the test
// starts on it (listen(error, true)) takes it over, and between two of them a connection is
// refused, as by a machine whose simulator is not running.
class TestEndpoint {
  public:
    TestEndpoint();
    ~TestEndpoint();
    TestEndpoint(const TestEndpoint&) = delete;
    TestEndpoint& operator=(const TestEndpoint&) = delete;

    std::uint16_t port() const { return port_; }
    // The folder that holds the SimConnect.cfg (a program the test starts there finds it).
    const std::filesystem::path& folder() const { return folder_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::filesystem::path folder_;
};

// Writes a SimConnect.cfg naming 127.0.0.1:`port` into `folder`.
void writeSimConnectConfig(const std::filesystem::path& folder, std::uint16_t port);

// The stand-in as its own program (so that it can die without a word), on any free port, its
// standard input and output on pipes of the caller's.
struct StandinProgram {
    pid_t pid = -1;
    int toProgram = -1;   // its control channel
    int fromProgram = -1; // its answers
    std::uint16_t port = 0;
};
// Starts `program` with "--port 0" and `args`, and reads the port it prints with "ready";
// nothing when it cannot be started or prints no port.
std::optional<StandinProgram> startStandinProgram(const std::string& program,
                                                  const std::vector<std::string>& args);
// Kills it with `signal`, waits for it and closes the pipes.
void stopStandinProgram(StandinProgram& program, int signal);
// One line it printed, without its line end ("" at the end of its output).
std::string readProgramLine(int fd);

// Opens a session as the bridge's worker does, calling again while the attempt is under way
// (the simulator's answer to the open call not in yet, or the pause after an attempt that
// failed): the result of the last call, after `timeoutMs` at the most.
HRESULT openWhenAnswered(HANDLE& h, int timeoutMs = 10000);

// The simulator's answer to an open call (`major`: the edition's version, 12 for 2024).
std::vector<std::uint8_t> openMessage(DWORD major = 12);

// What a peer that is not the simulator does with each connection, as met at a wrong port,
// behind a proxy or firewall that takes every connection, at another service, or at a simulator
// that turns clients away.
enum class PeerKind {
    ClosesAtOnce,          // takes the connection and closes it
    NeverAnswers,          // takes it and never sends a byte
    AnswersLikeAWebServer, // reads the open call, sends an HTTP error, closes
    OpensThenCloses,       // reads the open call, answers with the open message, closes
    // Answers the open call as the simulator does, and after its hold time sends a message
    // too large for the protocol, which ends the session with a reason of its own.
    OpensThenBreaksTheStream,
    // Takes the connections and says nothing until told (answerHeld), then answers each held
    // one as the simulator does and keeps it: a simulator still loading when the client came.
    AnswersWhenTold,
};

// Plays `kind` at 127.0.0.1:`port` on a thread of its own until destroyed, taking the port over
// from the test's held one (TestEndpoint).  Counts the connections it took and notes when it
// took each.  `hold`: how long OpensThenBreaksTheStream keeps a session going.
class OtherPeer {
  public:
    OtherPeer(PeerKind kind, std::uint16_t port,
              std::chrono::milliseconds hold = std::chrono::milliseconds(0));
    ~OtherPeer();
    OtherPeer(const OtherPeer&) = delete;
    OtherPeer& operator=(const OtherPeer&) = delete;
    std::size_t connections() const { return connections_; }
    std::vector<std::chrono::steady_clock::time_point> takenAt() const;
    // AnswersWhenTold: answers the connections held now and those still to come.
    void answerHeld() { answer_ = true; }

  private:
    void serve(int fd);
    void answerWhenTold();
    PeerKind kind_;
    std::chrono::milliseconds hold_;
    int listenFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> connections_{0};
    std::atomic<bool> answer_{false};
    mutable std::mutex takenLock_;
    std::vector<std::chrono::steady_clock::time_point> takenAt_;
    std::vector<int> held_;    // the peer thread's
    std::size_t answered_ = 0; // the peer thread's: how many of held_ it has answered
    std::thread thread_;
};

// A non-blocking socket whose connection to 127.0.0.1:`port` has been started (-1 when it
// could not be).
int connectLoopback(std::uint16_t port);

// A listener at 127.0.0.1:`port` (0: any free port) whose queue is full, as the simulator's
// machine looks to a client while it does not answer yet: the system drops every further
// connection request, so a client's connect stays in progress, its request sent again 1 s,
// 3 s, 7 s... after the first, until there is room.  A connection of its own that it never
// accepts fills the queue (backlog 0).  It shares the port as OtherPeer does, so a peer that
// listens there too takes the requests that come once this one is gone.
class StalledListener {
  public:
    explicit StalledListener(std::uint16_t port = 0);
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    std::uint16_t port() const { return port_; }
    // How many connections to the port are still being made (Linux's own table of them).
    std::size_t connectsInProgress() const;
    // Takes its own connection off the queue: the next request that comes is taken, and its
    // connection is made and left in the queue.
    void makeRoom();
    // A connection waiting in the queue, taken without waiting: its descriptor, or -1.
    int takeConnection();

  private:
    void closeAll();
    int listenFd_ = -1;
    int filler_ = -1;
    std::uint16_t port_ = 0;
};

struct Received {
    DWORD id = 0;
    std::vector<std::uint8_t> bytes;
    template <typename T> T as() const {
        T t{};
        std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
        return t;
    }
};

class Pump {
  public:
    explicit Pump(HANDLE h) : h_(h) {}
    // One dispatch call; its result.
    HRESULT once();
    // Dispatches (1 ms apart) until `done` holds or `timeoutMs` passed; whether it held.
    bool until(const std::function<bool()>& done, int timeoutMs = 5000);
    // Until a message of kind `id` (after the first `from` messages) has arrived.
    bool untilKind(DWORD id, int timeoutMs = 5000, std::size_t from = 0);
    std::vector<Received>& received() { return got_; }
    HRESULT last() const { return last_; }

  private:
    static void collect(SIMCONNECT_RECV* p, DWORD cb, void* ctx);
    HANDLE h_;
    HRESULT last_ = SIMCONNECT_S_OK;
    std::vector<Received> got_;
};

class Standin;

// Waits (1 ms apart) until session `index` of `sim` holds everything the bridge registers
// after an open (its initsimvar, initlvar and initcommands): the stand-in sends an area only
// when it is set, to the requests it holds then, so a value set before the session's requests
// have arrived reaches no one.  False if it still does not hold them all after `timeoutMs`.
bool awaitRegistrations(const Standin& sim, std::size_t index = 0, int timeoutMs = 5000);

// The tagged items of a simulator-object data message: (datum id, bytes of the value).
struct TaggedItem {
    DWORD datumId;
    float value;
    std::string text;
};
// Walks the items with the sizes the definition's types give (`isString` per datum id).
std::vector<TaggedItem> taggedItems(const Received& m, const std::function<bool(DWORD)>& isString);

} // namespace standin
