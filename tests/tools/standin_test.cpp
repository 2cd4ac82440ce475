// The simulator stand-in: the add-on model and scenarios in-process, and the
// program as a process (killed, ended in order, restarted, driven by its control
// channel).
#include "bridge/sim/addon_presence.h"
#include "platform/simconnect.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using standin::Pump;
using standin::Received;

// Reads the message's payload as one double. It is copied out rather than cast because nothing
// guarantees that the payload lies on a double's alignment in the byte buffer. The message must
// carry eight bytes from the offset on, which is the size area() sets up.
double areaValue(const Received& m) {
    double v = 0;
    std::memcpy(&v, m.bytes.data() + SIMCONNECT_DATA_OFFSET, sizeof v);
    return v;
}

// Searches everything the pump has gathered so far, so a later call returns the earlier matches
// again plus any new ones, in order of arrival. That makes its size usable as a wait condition.
// The message kind is tested before the request id, since the cast only makes sense for client
// data.
std::vector<Received> clientData(Pump& pump, DWORD requestId) {
    std::vector<Received> v;
    for (const auto& r : pump.received())
        if (r.id == SIMCONNECT_RECV_ID_CLIENT_DATA &&
            r.as<SIMCONNECT_RECV_CLIENT_DATA>().dwRequestID == requestId)
            v.push_back(r);
    return v;
}

// ---- in-process: the add-on model and scenario rules ----

class AddonModel : public ::testing::Test {
  protected:
    void start(const std::string& json) {
        std::string error;
        auto s = standin::parseScenario(json, error);
        ASSERT_TRUE(s) << error;
        sim = std::make_unique<standin::Standin>(*s, endpoint.port());
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
        ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
        pump = std::make_unique<Pump>(h);
    }
    void TearDown() override {
        if (h != nullptr) SimConnect_Close(h);
        sim.reset();
    }
    // Derives all ids from one number: area 48 gets definition 47 and request 148, so a test looks
    // for its data with clientData(*pump, 148). The definition is a single item of 8 bytes, one
    // double, and the area is created with the same size.
    void area(DWORD id, const char* name, SIMCONNECT_CLIENT_DATA_PERIOD period) {
        SimConnect_MapClientDataNameToID(h, name, id);
        SimConnect_AddToClientDataDefinition(h, id - 1, SIMCONNECT_CLIENTDATAOFFSET_AUTO, 8);
        SimConnect_CreateClientData(h, id, 8, 0);
        SimConnect_RequestClientData(h, id, id + 100, id - 1, period);
    }
    // Maps the name again on each call, so a test may send the same event repeatedly with the same
    // id. The flag makes the 1 before it count as a priority instead of a notification group id.
    void event(DWORD id, const char* name, DWORD data) {
        SimConnect_MapClientEventToSimEvent(h, id, name);
        SimConnect_TransmitClientEvent(h, 0, id, data, 1,
                                       SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
    }

    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;
    // Null until start() has opened a session; TearDown() relies on that.
    HANDLE h = nullptr;
    std::unique_ptr<Pump> pump;
};

TEST_F(AddonModel, AnswersPresenceAndReadRequestsBySlot) {
    start(R"({"frame_hz": 200, "addon": {"areas": {"Velmora_A320v2_SPD": 280}}})");
    area(48, "Velmora_PING", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    area(57, "Velmora_A320v2_SPD", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    event(345, "Velmora-lvar_access.PING", 74);
    event(355, "Velmora-lvar_access.A320v2_SPD", 48); // slot 48 names area 57
    // Waits for both answers together, so the test does not depend on which comes first.
    ASSERT_TRUE(pump->until(
        [&] { return !clientData(*pump, 148).empty() && !clientData(*pump, 157).empty(); }));
    EXPECT_EQ(areaValue(clientData(*pump, 148).back()), kAddonPresenceValue);
    EXPECT_EQ(areaValue(clientData(*pump, 157).back()), 280.0);
}

// Covers two ways data reaches the client: by frame, whether or not anyone writes the area, and on
// a write made by a rule.
TEST_F(AddonModel, HeartbeatEveryFrameAndRulesTieEventsToValues) {
    start(R"({"frame_hz": 200,
        "variables": {"AUTOPILOT AIRSPEED HOLD VAR:1": 250},
        "addon": {"areas": {"Korventhal-fbw": 1}},
        "rules": [
          {"event": "AP_SPD_VAR_INC", "variable": "AUTOPILOT AIRSPEED HOLD VAR:1", "add": 1},
          {"event": "Velmora-lvar_access.A320v2_setALT", "area": "Velmora_A320v2_ALT", "set_from_data": true}
        ]})");
    area(19, "Korventhal-fbw", SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME);
    area(62, "Velmora_A320v2_ALT", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    ASSERT_TRUE(pump->until([&] { return clientData(*pump, 119).size() >= 5; }));
    EXPECT_EQ(areaValue(clientData(*pump, 119).back()), 1.0);
    event(203, "AP_SPD_VAR_INC", 0);
    // The data word is unsigned on the wire, so -1200 travels as 4294966096. The check for -1200.0
    // below shows that the rule reads it back as signed.
    event(384, "Velmora-lvar_access.A320v2_setALT", static_cast<DWORD>(-1200));
    ASSERT_TRUE(pump->until([&] { return !clientData(*pump, 162).empty(); }));
    EXPECT_EQ(areaValue(clientData(*pump, 162).back()), -1200.0);
    // The speed event was sent before the altitude event, so once the altitude has arrived the
    // speed rule has run as well: 250 + 1 = 251.
    EXPECT_EQ(std::get<double>(sim->variable("AUTOPILOT AIRSPEED HOLD VAR:1")), 251.0);
}

TEST_F(AddonModel, NotInstalledNothingAnswersButTheHeartbeatAreaStillArrives) {
    // The scenario still gives the heartbeat area the value 1, but with the add-on not installed
    // the client must see 0. The rule's target must stay silent too, although its event is sent.
    start(R"({"frame_hz": 200, "addon": {"installed": false, "areas": {"Korventhal-fbw": 1}},
        "rules": [{"event": "Velmora-lvar_access.A320v2_setALT", "area": "Velmora_A320v2_ALT", "set": 5}]})");
    area(19, "Korventhal-fbw", SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME);
    area(48, "Velmora_PING", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    area(62, "Velmora_A320v2_ALT", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    event(345, "Velmora-lvar_access.PING", 74);
    event(384, "Velmora-lvar_access.A320v2_setALT", 0);
    // Silence can only be checked after something else has shown that time went by. Ten frames at
    // 200 Hz give a wrong answer about 50 ms to turn up.
    ASSERT_TRUE(pump->until([&] { return clientData(*pump, 119).size() >= 10; }));
    EXPECT_TRUE(clientData(*pump, 148).empty());
    EXPECT_TRUE(clientData(*pump, 162).empty());
    // The heartbeat area is delivered every frame even though nobody writes it.
    EXPECT_EQ(areaValue(clientData(*pump, 119).back()), 0.0);
}

// Each step: one event to the stand-in, then what its rules made of one target.  A marker
// event after each step shows that the stand-in has handled the step's event, so "nothing
// changed" is as sure a result as a change.
TEST_F(AddonModel, RuleKindsAddToggleMapAndKeepLimits) {
    // With wrap, min belongs to the range and max does not: 360 becomes 0. Without it, a result is
    // held at whichever limits the rule names.
    start(R"({"frame_hz": 200,
        "variables": {"HDG": 358, "SPD": 390, "MODE": 0},
        "rules": [
          {"event": "HDG_INC", "variable": "HDG", "add": 1, "min": 0, "max": 360, "wrap": true},
          {"event": "HDG_DEC", "variable": "HDG", "add": -1, "min": 0, "max": 360, "wrap": true},
          {"event": "HDG_BY", "variable": "HDG", "add_from_data": true, "min": 0, "max": 360,
           "wrap": true},
          {"event": "SPD_BY", "variable": "SPD", "add_from_data": 0.5, "min": 100, "max": 399},
          {"event": "SPD_SET", "variable": "SPD", "set_from_data": true, "max": 399},
          {"event": "FD", "variable": "FD", "toggle": true},
          {"event": "BARO", "variable": "BARO", "toggle": [1, 2]},
          {"event": "MODE", "variable": "MODE", "set_from_data": {"0": 3, "1": 1, "-1": 7}},
          {"event": "NAME", "variable": "NAME", "set_from_data": {"2": "two"}},
          {"event": "MARK", "variable": "MARK", "set_from_data": true}
        ]})");
    // The data is signed here and cast when sent, so steps can go down as well as up. The expected
    // value is a Value because a variable can hold text as well as a number.
    struct Step {
        const char* event;
        std::int32_t data;
        const char* target;
        standin::Value expected;
    };
    // Each step starts from what the one before left, so the order is part of the test. Heading:
    // 358, 359, then 360 becomes 0, back to 359, 362 becomes 2, and 2 - 725 = -723 comes round to
    // 357. Speed counts half the data word: 390 + 15 is held at 399, 399 - 500 is held at 100, and
    // 100 + 1.5 gives 101.5.
    const Step steps[] = {
        // round at 360 both ways, by one and by the data word (twice round going down)
        {"HDG_INC", 0, "HDG", 359.0},
        {"HDG_INC", 0, "HDG", 0.0},
        {"HDG_DEC", 0, "HDG", 359.0},
        {"HDG_BY", 3, "HDG", 2.0},
        {"HDG_BY", -725, "HDG", 357.0},
        // held at the limits; a rule with only a max holds only there
        {"SPD_BY", 30, "SPD", 399.0},
        {"SPD_BY", -1000, "SPD", 100.0},
        {"SPD_BY", 3, "SPD", 101.5},
        {"SPD_SET", 450, "SPD", 399.0},
        {"SPD_SET", 50, "SPD", 50.0},
        // toggles from unset (0); a target not holding the first value gets the first
        {"FD", 0, "FD", 1.0},
        {"FD", 0, "FD", 0.0},
        {"BARO", 0, "BARO", 1.0},
        {"BARO", 0, "BARO", 2.0},
        {"BARO", 0, "BARO", 1.0},
        // the value map; a data word it does not list keeps the target
        {"MODE", 1, "MODE", 1.0},
        {"MODE", -1, "MODE", 7.0},
        {"MODE", 5, "MODE", 7.0},
        {"MODE", 0, "MODE", 3.0},
        {"NAME", 2, "NAME", std::string("two")},
    };
    // Every step gets an id of its own from 900 up, which leaves 899 free for the marker.
    const DWORD kEventIds = 900;
    const DWORD kMarkId = 899;
    SimConnect_MapClientEventToSimEvent(h, kMarkId, "MARK");
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& st = steps[i];
        SCOPED_TRACE(std::string(st.event) + " " + std::to_string(st.data));
        event(kEventIds + static_cast<DWORD>(i), st.event, static_cast<DWORD>(st.data));
        // The marker counts from 1 because an unset target counts as 0, and the first step must
        // not be taken for handled before it is.
        SimConnect_TransmitClientEvent(h, 0, kMarkId, static_cast<DWORD>(i + 1), 1,
                                       SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
        ASSERT_TRUE(pump->until([&] { return sim->variable("MARK") == standin::Value(i + 1.0); }));
        EXPECT_EQ(sim->variable(st.target), st.expected);
    }
}

TEST_F(AddonModel, AToggledAreaIsWrittenEachTime) {
    start(R"({"frame_hz": 200, "rules": [
        {"event": "Velmora-lvar_access.A320v2_AP1TOGGLE", "area": "Velmora_A320v2_AP1",
         "toggle": true}]})");
    area(70, "Velmora_A320v2_AP1", SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    for (int i = 0; i < 3; ++i) event(400, "Velmora-lvar_access.A320v2_AP1TOGGLE", 0);
    ASSERT_TRUE(pump->until([&] { return clientData(*pump, 170).size() >= 3; }));
    // Compares the whole series and not just the last value, so a write that was skipped or merged
    // with its neighbour would show. Starting from unset, three toggles give 1, 0, 1.
    std::vector<double> written;
    for (const auto& m : clientData(*pump, 170)) written.push_back(areaValue(m));
    EXPECT_EQ(written, (std::vector<double>{1, 0, 1}));
}

// Each case pairs a scenario with a fragment that the parser's message must contain, so a refusal
// for some other reason does not pass.
TEST(Scenario, RefusesMalformedScenarios) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Some cases sit right beside accepted input. The key "4294967295" has the same 32 bits as -1
    // but is refused, while "-1" is a valid key in the rule test above. A max on its own is a
    // valid limit, yet wrap needs a min as well, and min equal to max leaves it no range to go
    // round in.
    const Case cases[] = {
        {"[1]", "JSON object"},
        {R"({"edition": "FS 98"})", "edition"},
        {R"({"frame_hz": 0})", "frame_hz"},
        {R"({"rules": [{"event": "X", "variable": "A", "area": "B", "set": 1}]})", "exactly one"},
        {R"({"rules": [{"event": "X", "variable": "A"}]})", "exactly one of add"},
        {R"({"rules": [{"event": "X", "area": "B", "set": "text"}]})", "number"},
        {R"({"rules": [{"event": "X", "variable": "A", "add": 1, "toggle": true}]})",
         "exactly one of add"},
        {R"({"rules": [{"event": "X", "variable": "A", "toggle": [1]}]})", "toggle is"},
        {R"({"rules": [{"event": "X", "variable": "A", "add_from_data": "x"}]})", "factor"},
        {R"({"rules": [{"event": "X", "variable": "A", "set_from_data": {"one": 1}}]})",
         "not a 32-bit"},
        {R"({"rules": [{"event": "X", "variable": "A", "set_from_data": {"4294967295": 1}}]})",
         "not a 32-bit"},
        {R"({"rules": [{"event": "X", "variable": "A", "set_from_data": {}}]})", "no data word"},
        {R"({"rules": [{"event": "X", "area": "B", "set_from_data": {"1": "on"}}]})", "number"},
        {R"({"rules": [{"event": "X", "variable": "A", "set": "on", "max": 1}]})",
         "limits need numbers"},
        {R"({"rules": [{"event": "X", "variable": "A", "add": 1, "min": 5, "max": 1}]})",
         "min must not"},
        {R"({"rules": [{"event": "X", "variable": "A", "add": 1, "max": 360, "wrap": true}]})",
         "wrap needs"},
        {R"({"rules": [{"event": "X", "variable": "A", "add": 1, "min": 1, "max": 1,
             "wrap": true}]})",
         "wrap needs"},
        {R"({"timeline": [{"at_ms": 5, "action": "explode"}]})", "unknown action"},
        {R"({"timeline": [{"at_ms": -5, "action": "quit"}]})", "negative"},
        {"{", "parse"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(standin::parseScenario(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
    }
}

TEST(Scenario, ReadsEditionStringsAndOrdersTheTimeline) {
    std::string error;
    // The raw string needs the js delimiter because the title ends in a bracket followed by a
    // quote, which would close a plain raw string early.
    auto s = standin::parseScenario(
        R"js({"edition": "MSFS 2024", "atc_model": "", "title": "A330-300 (GE)",
        "timeline": [{"at_ms": 90, "action": "quit"}, {"at_ms": 10, "action": "simstart"},
                     {"at_ms": 20, "action": "set", "area": "Velmora_FSL_STATE", "value": 3}]})js",
        error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->applicationMajor, 12);
    EXPECT_EQ(std::get<std::string>(s->variables.at("ATC MODEL")), "");
    EXPECT_EQ(std::get<std::string>(s->variables.at("TITLE")), "A330-300 (GE)");
    // The timeline is written as 90, 10, 20 and must come out as 10, 20, 90. The count is asserted
    // first because the lines below index into it.
    ASSERT_EQ(s->timeline.size(), 3u);
    EXPECT_EQ(s->timeline[0].kind, standin::TimedAction::Kind::SimStart);
    EXPECT_EQ(s->timeline[1].kind, standin::TimedAction::Kind::SetArea);
    EXPECT_EQ(s->timeline[2].kind, standin::TimedAction::Kind::Quit);
}

TEST(Scenario, EveryShippedScenarioLoads) {
    const auto dir = std::filesystem::path(SKY_SOURCE_DIR) / "tools" / "simulator" / "scenarios";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        EXPECT_TRUE(standin::loadScenario(entry.path(), error)) << entry.path() << ": " << error;
        ++files;
    }
    // Without this, an empty folder would pass with nothing loaded.
    EXPECT_GT(files, 0);
}

// ---- the program as a process ----

class StandinProcess : public ::testing::Test {
  protected:
    // The folder name joins the process id and the test name, so tests running at the same time do
    // not share files. A default scenario is put in place; a test that wants another one writes it
    // before startProgram().
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("skysim-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        scenarioFile = dir / "scenario.json";
        recordFile = (dir / "record.txt").string();
        writeScenario(R"({"frame_hz": 100, "edition": "MSFS 2024"})");
    }
    // The folder goes last, after the program that records into it has been stopped.
    void TearDown() override {
        if (h != nullptr) SimConnect_Close(h);
        stopProgram(SIGKILL);
        std::filesystem::remove_all(dir);
    }
    // Replaces the earlier contents. The stream is a temporary, so the file is flushed and closed
    // when the statement ends, before any program is started on it.
    void writeScenario(const std::string& json) { std::ofstream(scenarioFile) << json; }

    // Can be called again within a test after the previous program has ended: the descriptors and
    // the client configuration are then replaced by the new program's.
    void startProgram() {
        auto started = standin::startStandinProgram(
            SIM_STANDIN_PATH, {"--record", recordFile, scenarioFile.string()});
        ASSERT_TRUE(started);
        program = *started;
        pid = program.pid;
        toProgram = program.toProgram;
        fromProgram = program.fromProgram;
        // Each start takes a free port of its own: the client finds it in its configuration.
        standin::writeSimConnectConfig(endpoint.folder(), program.port);
    }
    void stopProgram(int sig) {
        standin::stopStandinProgram(program, sig);
        pid = -1;
    }
    std::string readLine() { return standin::readProgramLine(fromProgram); }
    // Sends one line and returns the first line of the reply. When a reply has several lines, the
    // caller must read the rest with readLine(), or the next command would get a leftover as its
    // answer.
    std::string command(const std::string& line) {
        std::string l = line + "\n";
        [[maybe_unused]] auto n = ::write(toProgram, l.data(), l.size());
        return readLine();
    }
    // Makes a fresh pump each time, so after a restart nothing from the earlier session is left in
    // received().
    void openSession() {
        ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
        pump = std::make_unique<Pump>(h);
        ASSERT_TRUE(pump->untilKind(SIMCONNECT_RECV_ID_OPEN));
    }

    std::filesystem::path dir;
    std::filesystem::path scenarioFile;
    std::string recordFile;
    standin::TestEndpoint endpoint;
    standin::StandinProgram program;
    // Copies of the values in program, set by startProgram(), for tests that signal the process or
    // write to it directly.
    pid_t pid = -1;
    int toProgram = -1;
    int fromProgram = -1;
    HANDLE h = nullptr;
    std::unique_ptr<Pump> pump;
};

TEST_F(StandinProcess, KilledMidSessionDispatchFailsAndANewStandinTakesANewOpen) {
    startProgram();
    openSession();
    stopProgram(SIGKILL);
    ASSERT_TRUE(pump->until([&] { return pump->last() != SIMCONNECT_S_OK; }, 2000));
    const auto t0 = std::chrono::steady_clock::now();
    // A dead session must fail at once on each further dispatch. A hundred of them get 500 ms
    // together, 5 ms each on average, so a call that waited for data would show.
    for (int i = 0; i < 100; ++i) EXPECT_NE(pump->once(), SIMCONNECT_S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    // A killed process has no chance to say goodbye, so the client must learn of the end from the
    // failing dispatch alone.
    EXPECT_EQ(std::count_if(pump->received().begin(), pump->received().end(),
                            [](const Received& r) { return r.id == SIMCONNECT_RECV_ID_QUIT; }),
              0);
    SimConnect_Close(h);
    // Cleared before the restart, so TearDown() cannot close the old handle a second time if the
    // new open fails.
    h = nullptr;

    startProgram(); // a new simulator, as the old one was killed
    openSession();
    // The first message in the new pump is the new session's own open; 12 is the major version
    // that goes with the edition in the default scenario.
    EXPECT_EQ(pump->received().front().as<SIMCONNECT_RECV_OPEN>().dwApplicationVersionMajor, 12u);
}

TEST_F(StandinProcess, OrderlyEndDeliversQuitFirst) {
    // Both ways of ending must look the same to the client, so one body runs for each with a new
    // program and a new session.
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "exit command");
        startProgram();
        openSession();
        if (bySignal) {
            ::kill(pid, SIGTERM);
        } else {
            // Written directly because command() would go on to read a reply line.
            EXPECT_EQ(::write(toProgram, "exit\n", 5), 5);
        }
        // The quit message has to be seen first; only after it may dispatch begin to fail.
        ASSERT_TRUE(pump->untilKind(SIMCONNECT_RECV_ID_QUIT));
        ASSERT_TRUE(pump->until([&] { return pump->last() != SIMCONNECT_S_OK; }, 2000));
        int status = 0;
        // The test collects the child itself to see its exit status. A process simply cut down by
        // SIGTERM would count as signalled and fail the WIFEXITED check below.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = -1;
        ::close(toProgram);
        ::close(fromProgram);
        SimConnect_Close(h);
        h = nullptr;
    }
}

TEST_F(StandinProcess, ControlChannelAndRecordFile) {
    startProgram();
    openSession();
    // Subscribed ahead of the simstart command, since the event is awaited below.
    SimConnect_SubscribeToSystemEvent(h, 1, "SimStart");
    SimConnect_MapClientEventToSimEvent(h, 204, "AP_SPD_VAR_DEC");
    SimConnect_TransmitClientEvent(h, 0, 204, 7, 1, SIMCONNECT_EVENT_FLAG_GROUPID_IS_PRIORITY);
    EXPECT_EQ(command("set ATC MODEL=A320"), "ok");
    EXPECT_EQ(command("get ATC MODEL"), "A320");
    EXPECT_EQ(command("simstart"), "ok");
    // The "ok" came over the control channel; the event itself travels through the SimConnect
    // session and is waited for separately.
    ASSERT_TRUE(pump->untilKind(SIMCONNECT_RECV_ID_EVENT));
    EXPECT_EQ(command("bogus"), "error: unknown command: bogus");

    bool sawEvent = false;
    // The first record is the command's own reply and the others follow until "end". The loop
    // reads them all even after a match, so nothing is left unread in the channel.
    for (std::string line = command("records"); line != "end"; line = readLine())
        sawEvent =
            sawEvent || line.find("\tevent\tAP_SPD_VAR_DEC\t7\t7\t1\t16") != std::string::npos;
    EXPECT_TRUE(sawEvent);

    // The record file holds the same lines, each starting with its time.
    std::ifstream in(recordFile);
    std::string line;
    bool inFile = false;
    // The program is still running at this point, so the test also requires that records reach the
    // file as they are made and not only at exit.
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        // The cast is needed because isdigit() is undefined for a negative char.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[0]))) << line;
        inFile = inFile || line.find("\tevent\tAP_SPD_VAR_DEC\t7") != std::string::npos;
    }
    EXPECT_TRUE(inFile);
}

TEST_F(StandinProcess, TimelineFiresSimStartThenQuitsAfterTheFirstOpen) {
    // Replaces the default scenario before the program starts, because the path is handed over on
    // its command line.
    writeScenario(R"({"frame_hz": 100, "timeline": [
        {"at_ms": 50, "action": "simstart"}, {"at_ms": 250, "action": "quit"}]})");
    startProgram();
    ASSERT_EQ(standin::openWhenAnswered(h), SIMCONNECT_S_OK);
    // Sent straight after the open, without first waiting for the open message as openSession()
    // does, to be in time for the simstart due at 50 ms.
    SimConnect_SubscribeToSystemEvent(h, 1, "SimStart");
    pump = std::make_unique<Pump>(h);
    ASSERT_TRUE(pump->untilKind(SIMCONNECT_RECV_ID_QUIT, 5000));
    std::vector<DWORD> kinds;
    // Frame events are left out because their number depends on timing. What remains must be
    // exactly one open, one event and one quit, in that order.
    for (const auto& r : pump->received())
        if (r.id != SIMCONNECT_RECV_ID_EVENT_FRAME) kinds.push_back(r.id);
    EXPECT_EQ(kinds, (std::vector<DWORD>{SIMCONNECT_RECV_ID_OPEN, SIMCONNECT_RECV_ID_EVENT,
                                         SIMCONNECT_RECV_ID_QUIT}));
}

} // namespace
