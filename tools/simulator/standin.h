// The simulator stand-in: listens on TCP, on the loopback address only, for SimConnect client
// sessions in the simulator's network protocol and answers them as the simulator and its
// companion add-on would,
// following a scenario.  It records every registration, event and variable write
// (in memory and, when given, one line each appended to a record file).
//
// One thread runs the loop (start() on a thread of its own, or run() in a
// program); every public call is safe from any other thread.
#pragma once

#include "platform/simconnect.h"
#include "tools/simulator/scenario.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// What one client registered, as the stand-in holds it.
struct DatumDef {
    std::string name;
    std::string unit;
    DWORD type = 0;
    float epsilon = 0;
    DWORD datumId = SIMCONNECT_UNUSED;
};
struct DataRequest {
    DWORD requestId = 0;
    DWORD defineId = 0;
    DWORD objectId = 0;
    DWORD period = 0;
    DWORD flags = 0;
};
struct AreaReg {
    std::string name;
    DWORD size = 0; // 0 until created
    DWORD flags = 0;
    bool created = false;
};
struct ClientDatum {
    DWORD offset = 0;
    DWORD size = 0;
    float epsilon = 0;
    DWORD datumId = SIMCONNECT_UNUSED;
};
struct ClientRequest {
    DWORD areaId = 0;
    DWORD requestId = 0;
    DWORD defineId = 0;
    DWORD period = 0;
    DWORD flags = 0;
};
struct EventReg {
    std::string name;
    DWORD group = SIMCONNECT_UNUSED;
    bool maskable = false;
};
struct SessionInfo {
    std::string clientName;
    std::uint32_t protocolVersion = 0;
    bool connected = false;
    std::map<DWORD, std::string> systemEvents;
    std::map<DWORD, std::vector<DatumDef>> dataDefinitions;
    std::map<DWORD, DWORD> groupPriorities;
    std::map<DWORD, DataRequest> dataRequests; // by request id
    std::map<DWORD, AreaReg> areas;            // by area id
    std::map<DWORD, std::vector<ClientDatum>> clientDefinitions;
    std::map<DWORD, ClientRequest> clientRequests; // by request id
    std::map<DWORD, EventReg> events;
};

class Standin {
  public:
    // Listens at `port` on 127.0.0.1 once listen() is called; 0 takes any free port.
    Standin(Scenario scenario, std::uint16_t port, std::filesystem::path recordFile = {});
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // Binds the socket; false (with `error`) when that fails.  `shared`: the port is held by a
    // socket of this process that never listens (a test's port kept across simulator starts).
    bool listen(std::string& error, bool shared = false);
    // Runs the loop on a thread of its own until stop().
    void start();
    // Orderly end: every session gets a quit message, then the socket closes.
    void stop();
    // Runs the loop on the calling thread until `*stopFlag` is set or the control
    // channel says "exit"; control lines are read from `controlIn` (or not, with -1)
    // and answered on `controlOut`.  Ends in the orderly way.
    void run(const volatile std::sig_atomic_t* stopFlag, int controlIn, int controlOut);

    // The control channel: one command line in, its answer out (see SCENARIOS.md).
    std::string control(const std::string& line);
    void simStart();
    void quit(); // quit message to every session, then each connection closes
    // Returns the number of frames made before the change: every later frame carries it.
    std::uint64_t setVariable(const std::string& name, const Value& value);
    void setArea(const std::string& name, double value); // written by the add-on, if installed
    void setAddonInstalled(bool installed);
    void setSimRate(double rate);

    Value variable(const std::string& name) const;
    std::vector<std::string> records() const; // "<ms>\t<kind>\t<fields...>" each
    std::size_t sessionCount() const;         // sessions opened so far
    // Called with every record line as it is made, on the stand-in's loop thread while the
    // stand-in is locked: the listener must not call back into it.
    void setRecordListener(std::function<void(const std::string&)> listener);
    // Called with the request id and the frame's number (from 1) each time a simulator-object
    // data message has been handed to a client's socket, on the stand-in's loop thread while it
    // is locked (the same rule).
    void setDataSentListener(std::function<void(DWORD requestId, std::uint64_t frame)> listener);
    SessionInfo session(std::size_t index) const;
    // The port it listens on (known once listen() succeeded).
    std::uint16_t port() const { return port_; }

  private:
    struct Conn;
    void loop(const volatile std::sig_atomic_t* stopFlag);
    void pollOnce(int timeoutMs);
    void readControl();
    void acceptClients();
    void readClient(Conn& c);
    void handleCall(Conn& c, const std::vector<std::uint8_t>& frame);
    void handleEvent(Conn& c, DWORD eventId, DWORD data);
    void applyRule(const Rule& r, DWORD data);
    void tick();
    void runTimeline();
    void deliverData(Conn& c, DataRequest& r, bool force);
    void deliverArea(Conn& c, const ClientRequest& r);
    void writeArea(const std::string& name, double value);
    void answerReadRequest(DWORD slot);
    void sendSystemEvent(const std::string& name);
    void doQuit();
    void send(Conn& c, const std::vector<std::uint8_t>& message);
    void flush(Conn& c);
    void closeConn(Conn& c, const char* why);
    void record(const std::string& line);
    std::string controlLocked(const std::string& line);
    void wake();
    double numberOf(const std::string& name) const;
    std::int64_t nowMs() const;

    Scenario scenario_;
    std::uint16_t port_;
    std::filesystem::path recordPath_;
    std::ofstream recordFile_;
    mutable std::mutex mutex_;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::vector<std::unique_ptr<Conn>> conns_;
    std::vector<SessionInfo> sessions_; // every session opened, in order
    std::map<std::string, Value> vars_;
    std::map<std::string, double> areas_;   // the values the add-on knows
    std::map<std::string, double> written_; // what it has written into the areas
    bool addonInstalled_ = true;
    double simRate_ = 1.0;
    std::deque<std::string> records_;
    std::function<void(const std::string&)> recordListener_;
    std::function<void(DWORD, std::uint64_t)> dataSentListener_;
    std::uint64_t frames_ = 0; // frames made so far
    // While a frame is being made, messages queue up and go out together at its end, as a
    // simulator hands a frame's worth to its clients; the data-sent notices wait with them.
    bool framing_ = false;
    std::vector<DWORD> framedRequests_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point nextTick_;
    std::chrono::steady_clock::time_point lastTick_;
    std::int64_t firstOpenMs_ = -1;
    std::size_t timelineNext_ = 0;
    std::size_t sessionsOpened_ = 0;
    bool exitRequested_ = false;
    int controlIn_ = -1;
    int controlOut_ = -1;
    std::string controlPending_;
    std::atomic<bool> stopThread_{false};
    std::thread thread_;
};

} // namespace standin
