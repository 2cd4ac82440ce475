// The simulator worker against the panel emulator and the simulator stand-in: start without
// the simulator, the session coming and going, the panel vanishing and coming back, the
// companion add-on's presence check, and what ends the worker's wait between passes.
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/supervision.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "bridge/sim/dispatch_core.h"
#include "tests/bridge/app/worker_fixture.h"

#include <QPushButton>

#include <algorithm>
#include <csignal>
#include <optional>

using apptest::waitUntil;
using apptest::WorkerTest;

namespace {

constexpr auto kLong = std::chrono::seconds(20);

const std::vector<std::string> kUnsupportedSetup = {"7,", "%0,", "o,", "i,", "y,", "w,", "N,"};

// Whether `texts` holds `sequence` as consecutive commands.
bool holdsRun(const std::vector<std::string>& texts, const std::vector<std::string>& sequence) {
    return std::search(texts.begin(), texts.end(), sequence.begin(), sequence.end()) != texts.end();
}

bool isSetupCommand(const std::string& t) {
    return t == "7," || t == "8," || t.starts_with("%") || t.starts_with("Q");
}

class SimWorker : public WorkerTest {
  protected:
    ~SimWorker() override { killProgram(); }
    // The stand-in as its own program, so that it can die without a word.
    void startProgram() {
        auto started = standin::startStandinProgram(
            SIM_STANDIN_PATH, {std::string(SKY_SCENARIOS) + "/stock-a20n-2024.json"});
        ASSERT_TRUE(started);
        program = *started;
        // Each start takes a free port of its own: the worker finds it in its configuration.
        standin::writeSimConnectConfig(endpoint.folder(), program.port);
    }
    void killProgram() { standin::stopStandinProgram(program, SIGKILL); }
    standin::StandinProgram program;
};

TEST_F(SimWorker, WithoutTheSimulatorOneOffLineAndThePanelsAnswersAreHandled) {
    MyForm& form = start();
    // The supervision worker's "9," is answered; the simulator worker stores the date and the
    // supervision worker handles it.
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 1; }, kLong));
    // A few more supervision passes: the check answers keep the panel counted as present.
    waitUntil([] { return false; }, std::chrono::milliseconds(800));
    EXPECT_LT(hardwarecheckfail, 2);
    EXPECT_TRUE(form.lampGreen(Lamp::HardwareLED));
    EXPECT_EQ(logCount("\nMSFS OFF."), 1);
    EXPECT_EQ(logCount("connected Port"), 0);
    EXPECT_EQ(MSFSON, 0);
    const auto texts = panelTexts();
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), isSetupCommand));
}

TEST_F(SimWorker, SimulatorStartsGoesAndComesBack) {
    start();
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 1; }, kLong));
    panel->clearReceived();
    startSimulatorFile("stock-a20n-2024.json");
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 1; }, kLong));
    // The unsupported set-up first (no aircraft known yet), then the stock aircraft's.
    ASSERT_TRUE(waitUntil([&] { return logCount("\nSTOCK/LVFR") == 1; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([&] { return panelGot("8,"); }, kLong));
    EXPECT_TRUE(holdsRun(panelTexts(), kUnsupportedSetup));
    EXPECT_EQ(aircraft, 1);
    EXPECT_EQ(MSFSON, 1);

    stopSimulator(); // the simulator quits
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 2; }, kLong)) << log();
    EXPECT_EQ(aircraft, 0);

    startSimulatorFile("stock-a20n-2024.json");
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 2; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([&] { return sim->sessionCount() == 1 && MSFSON == 1; }, kLong));
}

TEST_F(SimWorker, KilledSimulatorEndsTheSessionByItsFailedDispatchesThenANewOneIsTaken) {
    start();
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return logCount("\nSTOCK/LVFR") >= 1 && MSFSON == 1; }, kLong))
        << log();
    killProgram(); // no quit message: only the failed dispatch calls tell
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 2; }, kLong)) << log();
    EXPECT_EQ(MSFSON, 0);
    EXPECT_EQ(aircraft, 0);
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 2 && MSFSON == 1; }, kLong))
        << log();
}

TEST_F(SimWorker, PanelUnpluggedAndFoundAgainGetsTheFullSetUp) {
    start();
    // The scenario's own SimStart comes at a fixed time, before or after the aircraft is known
    // as the machine's load has it: here it comes once the stock profile flies.
    std::string error;
    auto scenario =
        standin::loadScenario(std::filesystem::path(SKY_SCENARIOS) / "stock-a20n-2024.json", error);
    ASSERT_TRUE(scenario) << error;
    std::erase_if(scenario->timeline, [](const standin::TimedAction& a) {
        return a.kind == standin::TimedAction::Kind::SimStart;
    });
    startSimulator(*scenario);
    ASSERT_TRUE(
        waitUntil([&] { return logCount("\nSTOCK/LVFR") == 1 && old_aircraft == 1; }, kLong))
        << log();
    sim->simStart();
    // Settled: the stock profile set up again after the SimStart.
    ASSERT_TRUE(waitUntil([&] { return logCount("\nSTOCK/LVFR") == 2; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([&] { return old_aircraft == 1 && panelGot("H270,"); }, kLong));
    const int stockLines = logCount("\nSTOCK/LVFR");
    panel->unplug();
    ASSERT_TRUE(waitUntil([] { return hardwareconnected == 0; }, kLong));
    // Passes without the panel: the session goes on.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(MSFSON, 1);
    EXPECT_EQ(logCount("\nSTOCK/LVFR"), stockLines); // no change, no line
    panel->clearReceived();
    panel->replug();
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log();
    // The stock set-up again and the display refreshed from the simulator's values.
    ASSERT_TRUE(waitUntil([&] { return panelGot("8,") && panelGot("H270,"); }, kLong));
    EXPECT_TRUE(holdsRun(panelTexts(), {"8,", "Q990,", "K0,"}));
}

// A panel unplugged in the middle of a message leaves its start behind; the panel found again
// answers the next check with "901;956;".  Joined, the two would make the build date 20250901
// out of two panels' bytes; the new link's input starts afresh instead.
TEST_F(SimWorker, ARepluggedPanelsFirstAnswerIsItsOwn) {
    panel->setBuildDate("20250101");
    start();
    ASSERT_TRUE(waitUntil([] { return builddate == 1; }, kLong)) << log();
    EFIS_connected = 0;
    // One write: the worker reads the fragment with the report before it.
    ASSERT_TRUE(panel->send("956;20250"));
    ASSERT_TRUE(waitUntil([] { return EFIS_connected == 1; }, kLong));
    panel->unplug();
    ASSERT_TRUE(waitUntil([] { return hardwareconnected == 0; }, kLong));
    panel->clearReceived();
    panel->replug();
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log();
    // Each pass checks the panel, then handles a build date taken since the pass before: by the
    // fourth check the answers to the first ones have been read and any date they made handled.
    ASSERT_TRUE(
        waitUntil([&] { return std::ranges::count(panelTexts(), std::string("C,")) >= 4; }, kLong));
    EXPECT_EQ(logCount("\nBuild date: "), 1) << log();
    EXPECT_EQ(builddate, 1);
}

TEST_F(SimWorker, AddonMissingAnsweredNoIsLoggedOnceAndTheLampStaysDark) {
    MyForm& form = start();
    startSimulatorFile("stock-a20n-2024.json", false);
    ASSERT_TRUE(waitUntil([] { return MSFSON == 1; }, kLong));
    sim->simStart(); // a second SimStart arms the presence check
    ASSERT_TRUE(waitUntil([&] { return WASM_ignore == 1; }, kLong)) << log();
    EXPECT_EQ(boxes.count("Velmora WASM plugin not detected"), 1);
    EXPECT_EQ(boxes.shown().front().text,
              "Velmora WASM module is not detected.\n\nPlease restart MSFS after installing the "
              "WASM module.\n\nDo you want to select the community directory again?.");
    EXPECT_EQ(logCount("\nWASM NOTFOUND\nIGNORED WASM WARNING"), 1);
    EXPECT_EQ(SERIALstartloop, 1);

    sim->simStart(); // armed again: no second prompt in this run
    old_aircraft = 999;
    waitUntil([] { return old_aircraft != 999; }, kLong);
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(boxes.count("Velmora WASM plugin not detected"), 1);
    EXPECT_FALSE(form.lampGreen(Lamp::AddonLED));
}

// A flight that starts before the add-on's first presence answer (the add-on beats its heart,
// but the first burst has not gone out yet): the check waits for the answer instead of
// reporting the add-on missing.  Five frames a second keep the first burst 1.2 s away.
TEST_F(SimWorker, AnAddonThatAnswersAfterTheStartIsNotReported) {
    start();
    std::string scenario =
        apptest::readFile(std::filesystem::path(SKY_SCENARIOS) / "stock-a20n-2024.json");
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\"frame_hz\": 30,", "\"frame_hz\": 5,"},
          {"\"at_ms\": 500", "\"at_ms\": 3600000"}}) {
        const auto at = scenario.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        scenario.replace(at, from.size(), to);
    }
    ASSERT_NO_FATAL_FAILURE(startSimulator(scenario));
    const auto recorded = [&](const std::string& what) {
        const auto records = sim->records();
        return std::find_if(records.begin(), records.end(), [&](const std::string& r) {
                   return r.find(what) != std::string::npos;
               }) != records.end();
    };
    ASSERT_TRUE(waitUntil([&] { return recorded("\tsubscribe\t1\tSimStart"); }, kLong));
    sim->simStart();
    ASSERT_FALSE(recorded("\tanswer\tVelmora_PING\t")); // the start came first
    // Three answers after the start: two bursts have asked since the check was armed.
    const auto answersAfterStart = [&] {
        const auto records = sim->records();
        const auto started = std::find_if(records.begin(), records.end(), [](const auto& r) {
            return r.find("\tsimstart") != std::string::npos;
        });
        return std::count_if(started, records.end(), [](const auto& r) {
            return r.find("\tanswer\tVelmora_PING\t") != std::string::npos;
        });
    };
    ASSERT_TRUE(waitUntil([&] { return answersAfterStart() >= 3; }, kLong)) << log();
    EXPECT_EQ(WASM_detection, 1);
    EXPECT_EQ(WASM_notfound_prompt, 0);
    EXPECT_EQ(boxes.count("Velmora WASM plugin not detected"), 0);
    EXPECT_EQ(logCount("WASM NOTFOUND"), 0);
}

TEST_F(SimWorker, AddonMissingAnsweredYesGoesBackToTheInstallPagePaused) {
    MyForm& form = start();
    boxes.setAnswer([](const QString&) { return QMessageBox::Yes; });
    startSimulatorFile("stock-a20n-2024.json", false);
    ASSERT_TRUE(waitUntil([] { return MSFSON == 1; }, kLong));
    sim->simStart();
    ASSERT_TRUE(waitUntil([] { return MSFSstartloop == 0; }, kLong)) << log();
    EXPECT_EQ(logCount("\nRE-INSTALL WASM FOLDER\nMSFS restart is NEEDED."), 1);
    ASSERT_TRUE(waitUntil([&] { return form.Install->isVisibleTo(&form); }));
    EXPECT_EQ(SERIALstartloop, 0);
}

// Whatever answers where the configuration points is not taken for the simulator until it has
// answered the open call as the simulator does.  Over thirty seconds of the test's clock (a
// tenth as long): the bridge connects at most once a second, the reason goes to the log once,
// the panel is served throughout; pointed at the simulator, it connects and flies.
struct OtherPeerCase {
    const char* what;
    standin::PeerKind kind;
    const char* reason; // what the log says, after "SimConnect: 127.0.0.1:PORT (...): "
};

void PrintTo(const OtherPeerCase& c, std::ostream* os) {
    *os << c.what;
}

class NotTheSimulator : public SimWorker, public ::testing::WithParamInterface<OtherPeerCase> {};

TEST_P(NotTheSimulator, IsNeverTakenForItNorFloodsTheLog) {
    const OtherPeerCase& c = GetParam();
    standin::OtherPeer peer(c.kind, endpoint.port());
    const auto t0 = std::chrono::steady_clock::now();
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    waitUntil([] { return false; }, std::chrono::milliseconds(3000));
    const std::size_t made = peer.connections();
    const auto testSeconds =
        (std::chrono::steady_clock::now() - t0) / std::chrono::milliseconds(100);
    EXPECT_GE(made, 2u); // it keeps trying
    EXPECT_LE(made, static_cast<std::size_t>(testSeconds) + 1) << made << " connections";
    const bool opens = c.kind == standin::PeerKind::OpensThenCloses;
    EXPECT_EQ(logCount("\nMSFS ON."), opens ? 1 : 0) << log();
    EXPECT_LE(logCount("\nMSFS OFF."), 1) << log();
    if (opens) {
        EXPECT_LE(logCount("\nSimConnect: "), 1) << log();
    } else {
        EXPECT_EQ(logCount("\nSimConnect: "), 1) << log();
        EXPECT_EQ(logCount("): " + std::string(c.reason)), 1) << log();
        EXPECT_EQ(MSFSON, 0);
    }
    EXPECT_LT(hardwarecheckfail, 2);
    EXPECT_TRUE(form.lampGreen(Lamp::HardwareLED));

    startProgram(); // the configuration now names the simulator
    ASSERT_TRUE(waitUntil([&] { return logCount("\nSTOCK/LVFR") >= 1 && MSFSON == 1; }, kLong))
        << log();
    EXPECT_EQ(logCount("\nMSFS ON."), 1);
    EXPECT_EQ(aircraft, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, NotTheSimulator,
    ::testing::Values(
        OtherPeerCase{"ClosesAtOnce", standin::PeerKind::ClosesAtOnce,
                      "closed the connection before the simulator's open message"},
        OtherPeerCase{"NeverAnswers", standin::PeerKind::NeverAnswers,
                      "no open message within 5 s"},
        OtherPeerCase{"AnswersLikeAWebServer", standin::PeerKind::AnswersLikeAWebServer,
                      "it does not speak the simulator's protocol (a message of 1347703880 bytes)"},
        OtherPeerCase{"OpensThenCloses", standin::PeerKind::OpensThenCloses, ""}),
    [](const auto& info) { return std::string(info.param.what); });

// A session that breaks soon after it opens logs its reason once, however often it happens; a
// session that ran a while before it broke makes the same reason news again.  A session "runs a
// while" after five seconds, made here a minute (never reached) or 100 ms (always passed by
// the peer's 300 ms hold); the other waits are a tenth as long, as in the other worker tests.
struct LastingCase {
    const char* what;
    int lastingMs;
    std::chrono::milliseconds hold;
    bool loggedAgain;
};

void PrintTo(const LastingCase& c, std::ostream* os) {
    *os << c.what;
}

class BrokenSessions : public SimWorker, public ::testing::WithParamInterface<LastingCase> {};

TEST_P(BrokenSessions, LogTheirReasonAgainOnlyAfterASessionThatLasted) {
    const LastingCase& c = GetParam();
    sky::ScopedWaitLength lengths([&](int ms) {
        return ms == 5000 ? c.lastingMs : ms >= 10 ? ms / 10 : ms;
    });
    const std::string reason = "\nSimConnect: session dropped: the simulator sent a message of "
                               "65544 bytes, above the limit of 65536";
    standin::OtherPeer peer(standin::PeerKind::OpensThenBreaksTheStream, endpoint.port(), c.hold);
    start();
    ASSERT_TRUE(waitUntil([&] { return peer.connections() >= 4; }, kLong)) << log();
    // The fourth connection has come: three sessions have broken before it.
    if (c.loggedAgain) {
        EXPECT_GE(logCount(reason), 2) << log();
    } else {
        EXPECT_EQ(logCount(reason), 1) << log();
    }
    EXPECT_EQ(logCount("\nSimConnect: "), logCount(reason)) << log();
    EXPECT_EQ(logCount("\nMSFS ON."), 1) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, BrokenSessions,
    ::testing::Values(LastingCase{"BrokenAtOnce", 60000, std::chrono::milliseconds(0), false},
                      LastingCase{"RanAWhile", 100, std::chrono::milliseconds(300), true}),
    [](const auto& info) { return std::string(info.param.what); });

// The worker's wait with every cap an hour long (the supervision worker's periods too, so it
// asks the panel once and then keeps still): whatever the worker does after its first passes
// shows that something woke it.  With such caps the open is not tried again once it has
// failed, so the tests that need the simulator start it first.
class PassWait : public WorkerTest {
  protected:
    // A stand-in whose simulation does not run: no frames, no data, only what a call sends.
    void startStillSimulator() {
        std::string error;
        auto scenario = standin::parseScenario("{}", error);
        ASSERT_TRUE(scenario) << error;
        scenario->frameHz = 1e-4;
        sim = std::make_unique<standin::Standin>(*scenario, endpoint.port());
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
    }
    // Runs the window until the worker has taken everything the panel sent on the first
    // supervision pass (the check answer, the EFIS module report, the build date).
    void startQuietly() {
        panel->setBuildDate("20250101");
        start();
        ASSERT_TRUE(waitUntil([] { return builddate == 20250101; }, kLong));
    }

    sky::ScopedWaitLength hourLong{[](int ms) { return ms >= 50 ? 3600 * 1000 : ms; }};
};

TEST_F(PassWait, PanelMessagesEndTheWaitAndASecondBufferedOneDoesNotWait) {
    ASSERT_NO_FATAL_FAILURE(startQuietly());
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 1; }, kLong));
    hardwarecheckfail = 5;
    EFIS_connected = 0;
    ASSERT_TRUE(panel->send("956;901;"));
    // The check answer brings the count down from 5; the supervision worker's first pass may
    // still be ending meanwhile, and its count of the check it sent adds one.
    EXPECT_TRUE(waitUntil([] { return EFIS_connected == 1 && hardwarecheckfail <= 1; }, kLong))
        << "EFIS_connected " << EFIS_connected << ", hardwarecheckfail " << hardwarecheckfail
        << "\n"
        << log();
}

TEST_F(PassWait, ASimulatorMessageEndsTheWaitAndIsActedOnAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startStillSimulator());
    ASSERT_NO_FATAL_FAILURE(startQuietly());
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 1; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([] { return old_aircraft == 0; }, kLong)); // set up once
    panel->clearReceived();
    sim->simStart(); // re-initialises the profile: its set-up goes to the panel again
    EXPECT_TRUE(waitUntil([&] { return holdsRun(panelTexts(), kUnsupportedSetup); }, kLong));
}

TEST_F(PassWait, APostedRequestEndsTheWait) {
    ASSERT_NO_FATAL_FAILURE(startStillSimulator());
    ASSERT_NO_FATAL_FAILURE(startQuietly());
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 1; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([] { return old_aircraft == 0; }, kLong));
    panel->clearReceived();
    old_aircraft = 999; // as the supervision worker asks after finding the panel again
    wakeWorker(Worker::MSFSworker);
    EXPECT_TRUE(waitUntil([&] { return holdsRun(panelTexts(), kUnsupportedSetup); }, kLong));
}

// A peer that takes the connection and never answers holds the open attempt for its whole time,
// here 19 s: a little less than a thousand open calls that each waited 20 ms for the answer
// would take.  The panel's messages are handled meanwhile as they come, one a pass: all of a
// thousand sent at once are handled within that one attempt.
TEST_F(PassWait, PanelInputKeepsItsPaceWhileASilentPeerHoldsTheOpen) {
    sky::ScopedWaitLength lengths([](int ms) {
        return ms == 5000 ? 19000 : ms >= 50 ? 3600 * 1000 : ms;
    });
    standin::OtherPeer peer(standin::PeerKind::NeverAnswers, endpoint.port());
    ASSERT_NO_FATAL_FAILURE(startQuietly());
    ASSERT_TRUE(waitUntil([&] { return peer.connections() == 1; }, kLong));
    EFIS_connected = 0;
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += "1;";
    ASSERT_TRUE(panel->send(burst + "956;")); // the module's report comes last
    ASSERT_TRUE(waitUntil([] { return EFIS_connected == 1; }, std::chrono::seconds(60))) << log();
    EXPECT_EQ(peer.connections(), 1u);
    EXPECT_EQ(logCount("no open message"), 0) << log();
}

// A simulator on another machine, whose connection the network is still making when the
// worker begins to wait (a listener's full queue holds it back): the worker watches the
// connection being made, and the session comes with it, not an hour later.  Once the stand-in
// listens there and the full listener is gone, the connection is made at the worker's next
// request; those come 1 s, 3 s, 7 s... after the first, so the next one is at most a second
// further from the take-over than the take-over was from the start.
TEST_F(PassWait, AConnectionStillBeingMadeIsWatchedAndTheSessionComesWithIt) {
    std::optional<standin::StalledListener> stalled(std::in_place, endpoint.port());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(startQuietly());
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 1; }, kLong)) << log();
    // The worker waits, the panel quiet, with its connection still being made.
    ASSERT_EQ(stalled->connectsInProgress(), 1u);
    ASSERT_NO_FATAL_FAILURE(startStillSimulator());
    stalled.reset();
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    EXPECT_TRUE(
        waitUntil([&] { return logCount("\nMSFS ON.") == 1 && MSFSON == 1; }, kLong + sinceStart))
        << log();
    EXPECT_EQ(sim->sessionCount(), 1u);
}

// In the tray with auto start the attempts come 5 s apart (here an hour), but the one under way
// is watched: a simulator still loading when the bridge came, which answers later, gets its
// session on its answer.
TEST_F(SimWorker, InTheTrayASimulatorThatAnswersLateGetsItsSessionOnItsAnswer) {
    sky::ScopedWaitLength lengths([](int ms) {
        return ms == 5000 ? 3600 * 1000 : ms >= 10 ? ms / 10 : ms;
    });
    standin::OtherPeer peer(standin::PeerKind::AnswersWhenTold, endpoint.port());
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    ASSERT_TRUE(waitUntil([&] { return peer.connections() == 1; }, kLong));
    autostart = 1;
    form.hideToTray();
    ASSERT_TRUE(waitUntil([&] { return panelGot("<,"); }, kLong)); // the panel is let go
    peer.answerHeld();
    EXPECT_TRUE(waitUntil([] { return MSFSON == 1; }, kLong)) << log();
    EXPECT_EQ(logCount("\nMSFS ON."), 1) << log();
    EXPECT_EQ(peer.connections(), 1u);
}

// A bridge that starts in the tray with auto start, while its simulator cannot be reached,
// says why in its log, as the window shown does: once for each reason, however many attempts
// fail for it.  First nothing listens at the simulator's port, then a peer takes each
// connection and never answers.
TEST_F(SimWorker, InTheTrayTheLogSaysWhyTheSimulatorCannotBeReached) {
    apptest::writeFile(auto_path_s, "1");
    minimized = 1; // in the tray from the worker's first attempt on
    start();
    const std::string refused =
        "\nSimConnect: cannot connect to 127.0.0.1:" + std::to_string(endpoint.port()) + " (";
    ASSERT_TRUE(waitUntil([&] { return logCount(refused) == 1; }, kLong)) << log();
    standin::OtherPeer peer(standin::PeerKind::NeverAnswers, endpoint.port());
    // The third connection comes after two attempts have run out unanswered.
    ASSERT_TRUE(waitUntil([&] { return peer.connections() >= 3; }, kLong)) << log();
    EXPECT_EQ(logCount(refused), 1) << log();
    EXPECT_EQ(logCount("): no open message within 5 s"), 1) << log();
    EXPECT_EQ(logCount("\nSimConnect: "), 2) << log();
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(MSFSON, 0);
}

// Nothing tells a client that a simulator has started listening: the open is tried again
// each time the worker's wait ends, at the latest when its cap passes.
TEST_F(SimWorker, ASimulatorStartedLaterIsFoundByTheRetry) {
    start();
    ASSERT_TRUE(waitUntil([&] { return logCount("\nMSFS OFF.") == 1; }, kLong));
    std::string error;
    auto scenario = standin::parseScenario("{}", error);
    ASSERT_TRUE(scenario) << error;
    sim = std::make_unique<standin::Standin>(*scenario, endpoint.port());
    ASSERT_TRUE(sim->listen(error, true)) << error;
    sim->start();
    EXPECT_TRUE(waitUntil([&] { return logCount("\nMSFS ON.") == 1 && MSFSON == 1; }, kLong))
        << log();
}

} // namespace
