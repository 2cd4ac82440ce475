// The dispatcher core through the simulator stand-in: a real session over a socket,
// the catalogues registered, and a routine that is the core with a test burst.
#include "bridge/sim/dispatch_core.h"

#include "bridge/display/display_records.h"
#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/identification.h"
#include "bridge/sim/session.h"
#include "bridge/sim/sim_clock.h"
#include "tests/support/sim_start_state.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

// The core state a test looks at, taken right after one message.
struct Snapshot {
    int acf;
    int aircraft;
    int old_aircraft;
    int MSFSON;
    int MSFS_started;
    int WASM_detection;
    int WASM_notfound_prompt;
    int Velmora_PING;
    bool displayRefreshed; // every shadow back on its sentinels
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    return {acf,
            aircraft,
            old_aircraft,
            MSFSON,
            MSFS_started,
            WASM_detection,
            WASM_notfound_prompt,
            Velmora_PING,
            old_output == outputSentinels && old_output_EFIS == efisSentinels &&
                old_blankLCDoutput == blankSentinels};
}

void resetCoreState() {
    sky::test::simStartState();
    refreshDisplayOnSimStart = resetDISPLAY; // as the simulator worker sets it
    MSFSON = 1;
}

// Shadows as after a pass that sent everything: nothing pending on the panel.
void markEverythingSent() {
    old_output = output;
    old_output_EFIS = output_EFIS;
    old_blankLCDoutput = blankLCDoutput;
}

// The routine under test: the core, then what the test wants to see.
struct Probe {
    DispatchCore core{};
    int heartbeats = 0;
    int maxHeartbeats = 1 << 30; // heartbeats after this are not handed to the core
    std::vector<int> burstArrivals;
    std::vector<Snapshot> afterSimStart;
    std::vector<Snapshot> afterQuit;
    std::vector<std::pair<int, double>> areas; // (area, value) as received
};
Probe* probe = nullptr;

void testRoutine(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    auto area = clientDataArea(pData, cbData);
    const bool heartbeat = area && area->id == sky::catalogue::kAreaHeartbeat;
    if (heartbeat && ++probe->heartbeats > probe->maxHeartbeats) return;
    dispatchRoutinecommon(pData, cbData, probe->core);
    if (heartbeat && delay_WASM == 0) probe->burstArrivals.push_back(probe->heartbeats);
    if (area) probe->areas.emplace_back(area->id, area->value);
    if (pData->dwID == SIMCONNECT_RECV_ID_QUIT) probe->afterQuit.push_back(snapshot());
    if (pData->dwID == SIMCONNECT_RECV_ID_EVENT &&
        reinterpret_cast<SIMCONNECT_RECV_EVENT*>(pData)->uEventID == 1)
        probe->afterSimStart.push_back(snapshot());
}

constexpr std::array<int, 7> kBurst{19, 46, 47, 48, 51, 118, 277};
static_assert(burstFits(unsupportShape, kBurst));
static_assert(!burstFits(stockShape, kBurst));

constexpr const char* kScenario = R"({"frame_hz": 250, "edition": "MSFS 2020",
    "atc_model": "A320", "title": "Some A320",
    "addon": {"areas": {"Korventhal-fbw": 1, "Velmora_FSL_STATE": 3,
                        "Velmora_FENIX_ALT_RETURN": 1500, "Velmora_A320v2_SPD": 0}}})";

class DispatchCoreSession : public ::testing::Test {
  protected:
    void SetUp() override {
        resetCoreState();
        p.core = dispatchCoreOf(unsupportShape, kBurst);
        probe = &p;
    }
    void TearDown() override {
        closeSession();
        sim.reset();
        probe = nullptr;
    }
    void start(const std::string& json = kScenario) {
        std::string error;
        auto s = standin::parseScenario(json, error);
        ASSERT_TRUE(s) << error;
        sim = std::make_unique<standin::Standin>(*s, endpoint.port());
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
    }
    void openSession(bool registerCatalogues = true) {
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        if (registerCatalogues) {
            initsimvar();
            initlvar();
            initcommands();
            ASSERT_TRUE(standin::awaitRegistrations(*sim));
        }
    }
    void closeSession() {
        if (hSimconnect != nullptr) SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
    }
    // Pumps the session through the test routine until `done` holds.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            SimConnect_CallDispatch(hSimconnect, testRoutine, nullptr);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    int recordCount(const std::string& needle) const {
        int n = 0;
        for (const auto& r : sim->records()) n += r.find(needle) != std::string::npos;
        return n;
    }
    bool areaArrived(int area, std::size_t after) {
        for (std::size_t i = after; i < p.areas.size(); ++i)
            if (p.areas[i].first == area) return true;
        return false;
    }

    Probe p;
    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;
};

TEST_F(DispatchCoreSession, SimStartSequenceAcrossAQuit) {
    start();
    openSession();
    ASSERT_TRUE(pumpUntil([] { return acf == 4; })); // identified from ATC MODEL
    aircraft = 4;
    markEverythingSent();

    // First SimStart after program start: arms the check, identification untouched,
    // the profile set up again and the display refreshed.
    sim->simStart();
    ASSERT_TRUE(pumpUntil([&] { return p.afterSimStart.size() == 1; }));
    EXPECT_EQ(p.afterSimStart[0],
              (Snapshot{4, 4, 999, 1, 2, 1, 0, p.afterSimStart[0].Velmora_PING, true}));

    markEverythingSent();
    sim->quit();
    ASSERT_TRUE(pumpUntil([&] { return p.afterQuit.size() == 1; }));
    EXPECT_EQ(p.afterQuit[0],
              (Snapshot{0, 0, 999, 0, 0, 0, 0, p.afterQuit[0].Velmora_PING, false}));

    // The simulator comes back: the first SimStart after the quit resets identification
    // and the presence answer and leaves the check disarmed.
    closeSession();
    MSFSON = 1;
    openSession();
    ASSERT_TRUE(pumpUntil([] { return acf == 4; }));
    aircraft = 4;
    old_aircraft = 4;
    Velmora_PING = 5;
    WASM_notfound_prompt = 1;
    markEverythingSent();
    sim->simStart();
    ASSERT_TRUE(pumpUntil([&] { return p.afterSimStart.size() == 2; }));
    EXPECT_EQ(p.afterSimStart[1], (Snapshot{0, 0, 999, 1, 1, 0, 0, 0, true}));

    // The next one arms it again.
    old_aircraft = 4;
    markEverythingSent();
    sim->simStart();
    ASSERT_TRUE(pumpUntil([&] { return p.afterSimStart.size() == 3; }));
    EXPECT_EQ(p.afterSimStart[2].WASM_detection, 1);
    EXPECT_EQ(p.afterSimStart[2].old_aircraft, 999);
    EXPECT_EQ(p.afterSimStart[2].MSFS_started, 1);
    EXPECT_TRUE(p.afterSimStart[2].displayRefreshed);
}

TEST_F(DispatchCoreSession, BurstsOnTheSixthAndTwelfthHeartbeatOrTheEleventh) {
    struct Case {
        const RoutineShape* shape;
        std::vector<int> arrivals;
    };
    for (const auto& c : {Case{&unsupportShape, {6, 12}}, Case{&iniShape, {11}}}) {
        SCOPED_TRACE(c.shape->burstEvery);
        resetCoreState();
        p = Probe{};
        p.core = dispatchCoreOf(*c.shape, kBurst);
        p.maxHeartbeats = 12;
        start();
        openSession();
        ASSERT_TRUE(pumpUntil([&] { return p.heartbeats > 12; }));
        EXPECT_EQ(p.burstArrivals, c.arrivals);
        // Every burst reached the add-on model as read requests with the area's slot.
        const int bursts = static_cast<int>(c.arrivals.size());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (recordCount("\tevent\tVelmora-lvar_access.FSL_STATE\t277\t") < bursts &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(recordCount("\tevent\t"), bursts * static_cast<int>(kBurst.size()));
        EXPECT_EQ(recordCount("\tevent\tKorventhal-lvar_access.fbwreturn\t19\t19\t1\t16"), bursts);
        EXPECT_EQ(recordCount("\tevent\tKorventhal-lvar_access.fenix\t46\t"), bursts);
        EXPECT_EQ(recordCount("\tevent\tVelmora-lvar_access.PING\t74\t74\t1\t16"), bursts);
        EXPECT_EQ(recordCount("\tevent\tVelmora-lvar_access.FENIX_ALT_RETURN\t77\t"), bursts);
        EXPECT_EQ(recordCount("\tevent\tVelmora-lvar_access.INI\t118\t"), bursts);
        closeSession();
        sim.reset();
    }
}

TEST_F(DispatchCoreSession, BurstAnswersComeBackAndAreStored) {
    start();
    openSession();
    ASSERT_TRUE(pumpUntil([] { return Velmora_PING != 0 && FSL_STATE != 0 && FENIX_ALT != 0; }));
    EXPECT_EQ(Velmora_PING, kAddonPresenceValue);
    EXPECT_EQ(FSL_STATE, 3);
    EXPECT_EQ(FENIX_ALT, 1500.0f);
    EXPECT_EQ(atc_fnx_or_lvfr, 1);
    EXPECT_EQ(fbwlvar, 1);
    // The answers arrived under request id = area + 100.
    for (int area : {48, 51, 277}) EXPECT_TRUE(areaArrived(area, 0)) << area;
    // The add-on answered each presence request once; a second burst may have gone out before
    // the first one's answers were stored, when the test's pumping fell behind.  One look at
    // the record, which holds each request with its answer.
    int asked = 0, answered = 0;
    for (const auto& r : sim->records()) {
        asked += r.find("\tevent\tVelmora-lvar_access.PING\t74\t74\t1\t16") != std::string::npos;
        answered += r.find("\tanswer\tVelmora_PING\t" + std::to_string(kAddonPresenceValue)) !=
                    std::string::npos;
    }
    EXPECT_GE(asked, 1);
    EXPECT_EQ(answered, asked);
}

TEST_F(DispatchCoreSession, AreaValuesConvertByTruncationAndRounding) {
    start();
    openSession();
    struct Case {
        const char* area;
        int id;
        double value;
        int fenixOrLvfr; // -1: not area 51
        int fslState;    // -1: not area 277
    };
    const Case cases[] = {
        {"Velmora_FENIX_ALT_RETURN", 51, 1500, 1, -1},
        {"Velmora_FENIX_ALT_RETURN", 51, 0, 0, -1},
        {"Velmora_FENIX_ALT_RETURN", 51, 1500, 1, -1},
        {"Velmora_FENIX_ALT_RETURN", 51, -5, 0, -1},
        {"Velmora_FENIX_ALT_RETURN", 51, 1500, 1, -1},
        {"Velmora_FENIX_ALT_RETURN", 51, std::nan(""), 0, -1},
        {"Velmora_FSL_STATE", 277, 3.0, -1, 3},
        {"Velmora_FSL_STATE", 277, 2.9, -1, 2},
        {"Velmora_FSL_STATE", 277, -2.9, -1, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.value));
        const std::size_t before = p.areas.size();
        sim->setArea(c.area, c.value);
        ASSERT_TRUE(pumpUntil([&] {
            for (std::size_t i = before; i < p.areas.size(); ++i)
                if (p.areas[i].first == c.id &&
                    (p.areas[i].second == c.value ||
                     (std::isnan(c.value) && std::isnan(p.areas[i].second))))
                    return true;
            return false;
        }));
        if (c.fenixOrLvfr >= 0) {
            EXPECT_EQ(atc_fnx_or_lvfr, c.fenixOrLvfr);
        }
        if (c.fslState != -1) {
            EXPECT_EQ(FSL_STATE, c.fslState);
        }
    }
}

TEST_F(DispatchCoreSession, AreaFiftySevenOnlyForTheRoutinesThatStoreIt) {
    start();
    openSession();
    for (const auto* shape : {&unsupportShape, &stockShape}) {
        p.core = dispatchCoreOf(*shape, kBurst);
        A320v2_SPD = 0;
        inibuilds_a320 = 0;
        const std::size_t before = p.areas.size();
        sim->setArea("Velmora_A320v2_SPD", 280.4);
        ASSERT_TRUE(pumpUntil([&] { return areaArrived(57, before); }));
        EXPECT_EQ(A320v2_SPD, shape->storesA320v2 ? 280.4f : 0.0f);
        EXPECT_EQ(inibuilds_a320, shape->storesA320v2 ? 1 : 0);
    }
}

TEST_F(DispatchCoreSession, OpenEditionFrameRateAndZuluTime) {
    start(R"({"frame_hz": 250, "edition": "MSFS 2024", "sim_rate": 4,
              "variables": {"ZULU TIME": 1000}})");
    p.core = dispatchCoreOf(stockShape, kBurst);
    openSession();
    ASSERT_TRUE(pumpUntil([] { return MSFS2024 == 1 && LHY1 == 4.0f && delta_time > 1000; }));
    // The unsupported routine does not keep the clock.
    p.core = dispatchCoreOf(unsupportShape, kBurst);
    p.core.zuluTime = false;
    delta_time = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pumpUntil([] { return false; }, 30);
    EXPECT_EQ(delta_time, 0.0f);
}

// A tagged message holding several items: only the item whose datum id is the
// request id counts.
TEST_F(DispatchCoreSession, TaggedItemsCountOnlyWhenTheirDatumIsTheRequest) {
    start(R"({"frame_hz": 250, "atc_model": "A320", "title": "A20N",
              "variables": {"ATC TYPE": "A350-900", "ZULU TIME": 1234.5,
                            "AUTOPILOT AIRSPEED HOLD VAR:1": 250}, "sim_rate": 0})");
    p.core = dispatchCoreOf(stockShape, kBurst);
    openSession(false);
    SimConnect_AddToDataDefinition(hSimconnect, 50, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRING256,
                                   0, 51);
    SimConnect_AddToDataDefinition(hSimconnect, 50, "ATC MODEL", nullptr,
                                   SIMCONNECT_DATATYPE_STRING256, 0, 50);
    SimConnect_AddToDataDefinition(hSimconnect, 50, "ATC TYPE", nullptr,
                                   SIMCONNECT_DATATYPE_STRING256, 0, 47);
    SimConnect_AddToDataDefinition(hSimconnect, 66, "AUTOPILOT AIRSPEED HOLD VAR:1", "knot",
                                   SIMCONNECT_DATATYPE_FLOAT32, 0, 52);
    SimConnect_AddToDataDefinition(hSimconnect, 66, "ZULU TIME", "Seconds",
                                   SIMCONNECT_DATATYPE_FLOAT32, 0, 66);
    for (DWORD id : {50u, 66u})
        SimConnect_RequestDataOnSimObject(hSimconnect, id, id, SIMCONNECT_OBJECT_ID_USER,
                                          SIMCONNECT_PERIOD_SIM_FRAME,
                                          SIMCONNECT_DATA_REQUEST_FLAG_TAGGED);
    ASSERT_TRUE(pumpUntil([] { return acf != 0 && delta_time != 0; }));
    EXPECT_EQ(acf, 4);
    EXPECT_EQ(delta_time, 1234.5f);
}

TEST_F(DispatchCoreSession, TitleTestOnlyWhereTheRoutineRunsIt) {
    start(R"js({"frame_hz": 250, "edition": "MSFS 2024", "atc_model": "",
              "title": "A330-300 (GE)"})js");
    openSession();
    ASSERT_TRUE(pumpUntil([] { return INI_RR == 1 && acf == 1; }));
    p.core = dispatchCoreOf(fslShape, kBurst);
    acf = 6;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(acf, 6);
}

// Hand-made messages whose counts or sizes lie: the core reads nothing beyond them.
TEST(DispatchCoreMessages, ShortAndOvercountedMessagesAreReadSafely) {
    resetCoreState();
    const DispatchCore core = dispatchCoreOf(unsupportShape, kBurst);
    // A tagged ATC MODEL message claiming five items but holding one (and a string
    // that fills its whole field).
    std::vector<std::uint8_t> m(SIMCONNECT_DATA_OFFSET + 260, 'A');
    SIMCONNECT_RECV_SIMOBJECT_DATA h{};
    h.dwSize = static_cast<DWORD>(m.size());
    h.dwID = SIMCONNECT_RECV_ID_SIMOBJECT_DATA;
    h.dwRequestID = 50;
    h.dwDefineCount = 5;
    std::memcpy(m.data(), &h, SIMCONNECT_DATA_OFFSET);
    const DWORD datum = 50;
    std::memcpy(m.data() + SIMCONNECT_DATA_OFFSET, &datum, 4);
    acf = 3;
    dispatchRoutinecommon(reinterpret_cast<SIMCONNECT_RECV*>(m.data()),
                          static_cast<DWORD>(m.size()), core);
    EXPECT_EQ(acf, 0); // 256 letters: no model of the table
    // A client-data message without its value, and one of an unknown area.
    SIMCONNECT_RECV_CLIENT_DATA cd{};
    cd.dwID = SIMCONNECT_RECV_ID_CLIENT_DATA;
    cd.dwRequestID = 148;
    Velmora_PING = 9;
    dispatchRoutinecommon(&cd, SIMCONNECT_DATA_OFFSET, core);
    EXPECT_EQ(Velmora_PING, 9);
    cd.dwRequestID = 999;
    dispatchRoutinecommon(&cd, sizeof cd, core);
    // An open message cut short is ignored.
    SIMCONNECT_RECV_OPEN open{};
    open.dwID = SIMCONNECT_RECV_ID_OPEN;
    open.dwApplicationVersionMajor = 12;
    dispatchRoutinecommon(&open, sizeof(SIMCONNECT_RECV), core);
    EXPECT_EQ(MSFS2024, 0);
    dispatchRoutinecommon(&open, sizeof open, core);
    EXPECT_EQ(MSFS2024, 1);
}

// A message the core takes from the simulator, made here: the simulation start, a frame, and
// the add-on's heartbeat.
void deliver(SIMCONNECT_RECV& message, DWORD size, const DispatchCore& core) {
    message.dwSize = size;
    dispatchRoutinecommon(&message, size, core);
}
void simStartMessage(const DispatchCore& core) {
    SIMCONNECT_RECV_EVENT e{};
    e.dwID = SIMCONNECT_RECV_ID_EVENT;
    e.uEventID = sky::catalogue::kEventSimStart;
    deliver(e, sizeof e, core);
}
void frameMessage(const DispatchCore& core) {
    SIMCONNECT_RECV_EVENT_FRAME f{};
    f.dwID = SIMCONNECT_RECV_ID_EVENT_FRAME;
    f.uEventID = sky::catalogue::kEventFrame;
    f.fSimSpeed = 1;
    deliver(f, sizeof f, core);
}
void heartbeatMessage(const DispatchCore& core) {
    alignas(SIMCONNECT_RECV_CLIENT_DATA) std::uint8_t m[SIMCONNECT_DATA_OFFSET + 8]{};
    SIMCONNECT_RECV_CLIENT_DATA h{};
    h.dwID = SIMCONNECT_RECV_ID_CLIENT_DATA;
    h.dwRequestID = sky::catalogue::kAreaHeartbeat + 100;
    h.dwSize = sizeof m;
    std::memcpy(m, &h, SIMCONNECT_DATA_OFFSET);
    const double value = 0;
    std::memcpy(m + SIMCONNECT_DATA_OFFSET, &value, sizeof value);
    dispatchRoutinecommon(reinterpret_cast<SIMCONNECT_RECV*>(m), sizeof m, core);
}

// Frames with the add-on's heartbeat, one per dispatch as when the worker keeps up: the armed
// check becomes due with the second burst they send, not before.
void expectDueAtTheSecondLiveBurst(const DispatchCore& core) {
    int bursts = 0;
    for (int frame = 1; frame <= 40 && bursts < 2; ++frame) {
        frameMessage(core);
        heartbeatMessage(core);
        presenceDispatchEnded();
        if (delay_WASM == 0) ++bursts;
        EXPECT_EQ(presenceCheckDue(), bursts == 2) << frame;
    }
    EXPECT_EQ(bursts, 2);
}

// The armed presence check waits until the add-on has had a burst to answer: a second burst
// since the arming while its heartbeat comes, or 22 frames while nothing of it comes.
TEST(DispatchCoreMessages, PresenceCheckIsDueOnceTheAddonHadABurstToAnswer) {
    resetCoreState();
    hSimconnect = nullptr; // the bursts' read requests go nowhere
    const DispatchCore core = dispatchCoreOf(unsupportShape, kBurst);

    simStartMessage(core); // the first start after program start arms the check
    ASSERT_EQ(WASM_detection, 1);
    for (int frame = 1; frame < 22; ++frame) {
        frameMessage(core);
        ASSERT_FALSE(presenceCheckDue()) << frame;
    }
    frameMessage(core);
    EXPECT_TRUE(presenceCheckDue()); // nothing of the add-on came: judged

    simStartMessage(core); // armed again; now the heartbeat comes with every frame
    EXPECT_FALSE(presenceCheckDue());
    expectDueAtTheSecondLiveBurst(core);
}

// A worker that starts pumping late reads a backlog of frames in one dispatch, the start and
// several bursts among them: the add-on has not seen those bursts yet, so the check waits for
// two bursts sent once the worker keeps up.
TEST(DispatchCoreMessages, BurstsSentWhileCatchingUpDoNotMakeThePresenceCheckDue) {
    resetCoreState();
    hSimconnect = nullptr;
    const DispatchCore core = dispatchCoreOf(unsupportShape, kBurst);
    simStartMessage(core);
    for (int frame = 0; frame < 30; ++frame) { // 30 frames, 5 bursts, in one dispatch
        frameMessage(core);
        heartbeatMessage(core);
    }
    presenceDispatchEnded();
    EXPECT_FALSE(presenceCheckDue());
    expectDueAtTheSecondLiveBurst(core);
}

TEST(DispatchCoreMessages, ConversionsAvoidUndefinedCasts) {
    EXPECT_EQ(toInt32Truncated(2.9), 2);
    EXPECT_EQ(toInt32Truncated(-2.9), -2);
    EXPECT_EQ(toInt32Truncated(std::nan("")), 0);
    EXPECT_EQ(toInt32Truncated(1e12), 2147483647);
    EXPECT_EQ(toInt32Truncated(-1e12), -2147483647 - 1);
    EXPECT_EQ(toFloatRounded(1e300), INFINITY);
    EXPECT_EQ(toFloatRounded(0.1), 0.1f);
}

// The shipped scenarios end to end: a session identifies each one's aircraft and
// gets the presence answer exactly when its add-on is installed.
TEST(ShippedScenarios, SessionIdentifiesTheAircraftAndHearsTheAddon) {
    struct Case {
        const char* file;
        int acf;
        bool addon;
    };
    const Case cases[] = {
        {"a20n-2024.json", 1, true},       {"fbw-a20n-2020.json", 1, true},
        {"fenix-a320-2024.json", 3, true}, {"fsl-a321-2020.json", 3, true},
        {"ini-a350-2024.json", 6, true},   {"no-addon-a20n-2024.json", 1, false},
    };
    const auto dir = std::filesystem::path(SKY_SOURCE_DIR) / "tools" / "simulator" / "scenarios";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        resetCoreState();
        Probe p;
        p.core = dispatchCoreOf(unsupportShape, kBurst);
        probe = &p;
        std::string error;
        auto scenario = standin::loadScenario(dir / c.file, error);
        ASSERT_TRUE(scenario) << error;
        standin::TestEndpoint endpoint;
        standin::Standin sim(*scenario, endpoint.port());
        ASSERT_TRUE(sim.listen(error, true)) << error;
        sim.start();
        ASSERT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        initsimvar();
        initlvar();
        initcommands();
        // Long enough for two bursts at the scenario's frame rate.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(c.addon ? 5000 : 800);
        while (std::chrono::steady_clock::now() < end &&
               !(acf == c.acf && Velmora_PING == kAddonPresenceValue && p.heartbeats > 12)) {
            SimConnect_CallDispatch(hSimconnect, testRoutine, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(acf, c.acf);
        EXPECT_EQ(MSFS2024, std::string(c.file).find("2024") != std::string::npos ? 1 : 0);
        EXPECT_EQ(Velmora_PING, c.addon ? kAddonPresenceValue : 0);
        EXPECT_GT(p.heartbeats, 0);
        SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
        probe = nullptr;
    }
}

} // namespace
