// The panel supervision worker against the panel emulator: the check keeping the panel, the
// re-scans of a lost panel, newer and other firmware, the build-date prompts with the
// uploader and the firmware page, and the release of the panel in the tray.
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "tests/bridge/app/https_server.h"
#include "tests/bridge/app/worker_fixture.h"

#include <QLabel>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using apptest::readFile;
using apptest::waitUntil;
using apptest::WorkerTest;
using sky::emu::Firmware;
using sky::emu::PanelEmulator;

namespace {

constexpr auto kLong = std::chrono::seconds(30);
const QString kFirmwareCaption = "Firmware update required";

void settle(std::chrono::milliseconds ms) {
    waitUntil([] { return false; }, ms);
}

// A program that writes where it ran and its arguments into "ran.txt" beside it.
void writeRecorder(const std::filesystem::path& file) {
    std::ofstream(file) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]' \"$a\"; done; "
                           "echo; } >> \"$(dirname \"$0\")/ran.txt\"\n";
    chmod(file.c_str(), 0755);
}

// How many descriptors of this process name the terminal `line`.
int holders(const std::filesystem::path& line) {
    int n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) == line) ++n;
    }
    return n;
}

class Supervision : public WorkerTest {
  protected:
    int countOf(const std::string& text) const {
        const auto texts = panelTexts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
};

TEST_F(Supervision, AnsweringPanelStaysGreenWithoutRescan) {
    panel->setBuildDate("20250101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    settle(std::chrono::milliseconds(2500));
    EXPECT_TRUE(form.lampGreen(Lamp::HardwareLED));
    EXPECT_TRUE(form.lampGreen(Lamp::EFIS_LED));
    EXPECT_LT(hardwarecheckfail, 2);
    EXPECT_GE(countOf("C,"), 3);
    EXPECT_EQ(countOf("N,"), 0);
    EXPECT_EQ(logCount("connected Port"), 0);
}

TEST_F(Supervision, UnpluggedPanelIsRescannedAtTwoSixNineTwelveAndFoundWhenPluggedBack) {
    panel->setBuildDate("20250101");
    // A port whose device answers nothing: every discovery's probe shows up there.
    PanelEmulator probe(env.root() / "ports", 7);
    probe.setFirmware(Firmware::Silent);
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));

    // Sampled inside each discovery: it waits through the replaceable wait while it holds the
    // silent port open, and the count stands still until the discovery is over, so every
    // re-scan is seen with its own count however late any thread runs.  A wait on another
    // thread counts only with the same count on both sides of its look at the port.
    struct Samples {
        std::mutex mutex;
        std::set<int> counts;
    };
    auto samples = std::make_shared<Samples>();
    const std::filesystem::path probeLine = std::filesystem::read_symlink(probe.entry());
    sky::ScopedSleep watch([samples, probeLine](int ms) {
        const int count = hardwarecheckfail;
        // Besides the emulator's own hold on the line, the discovery's.
        if (holders(probeLine) > 1 && hardwarecheckfail == count) {
            std::lock_guard lock(samples->mutex);
            samples->counts.insert(count);
        }
        apptest::shortWait(ms);
    });
    const auto rescanCounts = [&] {
        std::lock_guard lock(samples->mutex);
        return std::vector<int>(samples->counts.begin(), samples->counts.end());
    };
    panel->unplug();
    waitUntil([&] { return rescanCounts().size() >= 4; }, std::chrono::seconds(40));
    EXPECT_EQ(rescanCounts(), (std::vector<int>{2, 6, 9, 12}));
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED));
    EXPECT_FALSE(form.lampGreen(Lamp::EFIS_LED));
    EXPECT_EQ(hardwareconnected, 0);

    panel->replug();
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log();
    EXPECT_TRUE(waitUntil([] { return hardwareconnected == 1; }));
    EXPECT_TRUE(waitUntil([&] { return form.lampGreen(Lamp::HardwareLED); }));
    EXPECT_LT(hardwarecheckfail, 2);
}

struct OddFirmware {
    const char* name;
    Firmware firmware;
    const char* logLine;
    QString caption;
    QMessageBox::StandardButton answer;
};

class OddFirmwareScan : public Supervision, public ::testing::WithParamInterface<OddFirmware> {};

TEST_P(OddFirmwareScan, PromptsOnceAtTheFirstRescanThenNoMoreRescansUntilReset) {
    const OddFirmware& c = GetParam();
    panel->setFirmware(c.firmware);
    boxes.setAnswer([&c](const QString&) { return c.answer; });
    MyForm& form = start();
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED));
    ASSERT_TRUE(waitUntil([&] { return boxes.count(c.caption) == 1; }, kLong)) << log();
    ASSERT_TRUE(waitUntil([] { return hardwarecheckfail >= 9; }, kLong));
    EXPECT_EQ(boxes.count(c.caption), 1);
    EXPECT_EQ(logCount(c.logLine), 1);
    EXPECT_EQ(hardwareconnected, 0);
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED));

    hardwarecheckfail = 2; // RESET asks for a new discovery
    ASSERT_TRUE(waitUntil([&] { return logCount(c.logLine) == 2; }, kLong));
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, OddFirmwareScan,
    ::testing::Values(OddFirmware{"Newer", Firmware::Newer,
                                  "-Velmora - Newer Dorvik firmware detected - Port: 600 -\n",
                                  "RWK update required", QMessageBox::No},
                      OddFirmware{"Other", Firmware::Other,
                                  "-Velmora - SPAD.neXt firmware detected - Port: 700 -\n",
                                  "SPAD.neXt firmware detected", QMessageBox::Ok}),
    [](const ::testing::TestParamInfo<OddFirmware>& info) { return std::string(info.param.name); });

// A line gone wrong for a while at full speed, then sane again: the bridge must drive the
// panel again by itself, within its re-scan times.
struct Flood {
    const char* name;
    std::string (*chunk)(std::mt19937& random);
};

std::string randomBytes(std::mt19937& random) {
    std::string text(64, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xff);
    return text;
}
std::string noSeparators(std::mt19937&) {
    return std::string(64, 'x');
}
std::string endlessNumber(std::mt19937& random) {
    std::string text(64, '0');
    for (char& c : text) c = static_cast<char>('0' + random() % 10);
    return text;
}
std::string nulBytes(std::mt19937&) {
    return std::string(64, '\0');
}
// Well-formed messages (knob turns, position reports, a build date) among broken ones.  None
// reads as another firmware's answer where a probe's read begins, inside a part included: a
// first code from 902 to 999 is newer firmware, whatever follows it.
std::string mixed(std::mt19937& random) {
    static const char* const parts[] = {
        "950;", "963;",      "971;", "981;",    "956;", "3,250;",    "13,,;", "960;", "17,;",
        ";;",   "20241117;", "4",    "77777;x", ",,,",  "\x01\xff;", "63;",   "62;",  "957"};
    std::string text;
    for (int i = 0; i < 12; ++i) text += parts[random() % std::size(parts)];
    return text;
}

class FloodedLine : public Supervision, public ::testing::WithParamInterface<Flood> {};

TEST_P(FloodedLine, BridgeDrivesThePanelAgainOnceTheLineIsSane) {
    panel->setBuildDate("20250101");
    start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));

    // Long enough for the checks to go unanswered (lost in the noise: the panel answers
    // none meanwhile) and for re-scans to run during it, whose probes then meet what piled
    // up while the port was closed.
    panel->setFirmware(Firmware::Silent);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        std::mt19937 random(7);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < end) panel->send(GetParam().chunk(random));
        flooding = false;
    });
    waitUntil([&] { return !flooding.load(); }, kLong);
    flood.join();
    panel->setFirmware(Firmware::Current);
    const int atEnd = hardwarecheckfail;
    std::atomic<int> highest{atEnd};
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling && !(hardwareconnected == 1 && hardwarecheckfail == 0)) {
            highest = std::max(highest.load(), hardwarecheckfail.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    // Driven again: a check sent after the flood is answered, on the panel's own port.
    panel->clearReceived();
    ASSERT_TRUE(waitUntil([&] { return panelGot("C,"); }, kLong)) << log();
    EXPECT_TRUE(waitUntil(
        [] { return hardwareconnected == 1 && hardwarecheckfail == 0 && connectedPort == 3; },
        kLong))
        << log();
    sampling = false;
    sampler.join();
    // Re-scans run in the passes that find the count at 2, 6, 9, 12, ...: found again by the
    // second re-scan after the flood at the latest (the first may meet its last bytes).
    std::vector<int> rescans{2};
    while (rescans.size() < 3 || rescans[rescans.size() - 3] < atEnd)
        rescans.push_back(rescans.back() < 6 ? 6 : rescans.back() + 3);
    EXPECT_LE(highest, rescans.back()) << "lost at count " << atEnd << "\n" << log();
    EXPECT_EQ(logCount("Newer Dorvik firmware"), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Floods, FloodedLine,
    ::testing::Values(Flood{"RandomBytes", randomBytes}, Flood{"NoSeparators", noSeparators},
                      Flood{"EndlessNumber", endlessNumber}, Flood{"NulBytes", nulBytes},
                      Flood{"MixedValidAndInvalid", mixed}),
    [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

TEST_F(Supervision, PanelThatStopsReadingIsDrivenAgainOnceItReads) {
    panel->setBuildDate("20250101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));

    // The panel stops reading with the line full (of bytes it passes over): every write
    // into it can only time out, the workers' and the re-scans' probes alike.
    panel->setReading(false);
    const int line = open(panel->entry().c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(line, 0);
    const std::string filler(512, ',');
    while (write(line, filler.data(), filler.size()) > 0) {
    }
    close(line);
    // The workers go on: the panel counts as lost and the re-scans keep coming.
    ASSERT_TRUE(waitUntil([] { return hardwarecheckfail >= 7; }, kLong)) << log();
    EXPECT_FALSE(form.lampGreen(Lamp::HardwareLED));

    panel->setReading(true);
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log();
    EXPECT_TRUE(waitUntil([] { return hardwareconnected == 1 && hardwarecheckfail == 0; }, kLong));
    EXPECT_TRUE(waitUntil([&] { return form.lampGreen(Lamp::HardwareLED); }));
}

TEST_F(Supervision, OldBuildDateAnsweredNoPromptsOnce) {
    panel->setBuildDate("20240101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 1; }, kLong));
    EXPECT_EQ(logCount("\nBuild date: 20240101\n"), 1);
    EXPECT_TRUE(form.firmwareversion->isVisibleTo(&form));
    EXPECT_EQ(form.firmwareversion->text(), "FCU firmware build date:20240101");
    settle(std::chrono::milliseconds(1500));
    ASSERT_EQ(boxes.count(kFirmwareCaption), 1);
    EXPECT_EQ(boxes.shown().front().text,
              "This RWK version requires new firmware.\nRWK will now quit and proceed to the "
              "firmware installer, please click \u201cYes\u201d to proceed or "
              "\u201cNo\u201d\u00a0to\u00a0cancel. ");
    EXPECT_EQ(countOf("9,"), 1);
}

TEST_F(Supervision, OldBuildDateAnsweredYesStartsTheUploaderAndEndsTheBridge) {
    const auto workDir = env.root() / "work";
    std::filesystem::create_directories(workDir);
    writeRecorder(workDir / "fwloader");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(workDir);
    panel->setBuildDate("20240101");
    boxes.setAnswer([](const QString&) { return QMessageBox::Yes; });
    bool closed = false;
    MyForm& form = start();
    QObject::connect(&form, &MyForm::closed, [&] { closed = true; });
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(workDir / "ran.txt"); }, kLong));
    ASSERT_TRUE(waitUntil([&] { return closed; }, kLong));
    std::filesystem::current_path(previous);
    EXPECT_TRUE(waitUntil([&] {
        return readFile(workDir / "ran.txt") == workDir.string() + "\n[ //b]\n";
    })) << readFile(workDir / "ran.txt");
    EXPECT_TRUE(waitUntil([&] { return panelGot("g,") && panelGot("<,"); }));
    EXPECT_EQ(hardwareconnected, 0);
}

class SupervisionSwitch : public Supervision {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start("trusted"));
        setenv("SKYBRIDGE_CA_FILE", server.trustedCertificate().c_str(), 1);
        writeRecorder(env.root() / "opener");
        setenv("SKYBRIDGE_URL_OPENER", (env.root() / "opener").c_str(), 1);
        setenv("SKYBRIDGE_FIRMWARE_URL", "https://firmware.example/page?a=1&b=$(x)", 1);
        panel->setBuildDate("20241117");
    }
    void TearDown() override {
        unsetenv("SKYBRIDGE_CA_FILE");
        unsetenv("SKYBRIDGE_FIRMWARE_URL");
    }
    apptest::HttpsServer server;
};

TEST_F(SupervisionSwitch, YOpensTheFirmwarePageAndEndsTheBridge) {
    setenv("SKYBRIDGE_FIRMWARE_SWITCH_URL", server.url("/Y").c_str(), 1);
    boxes.setAnswer([](const QString&) { return QMessageBox::Yes; });
    bool closed = false;
    MyForm& form = start();
    QObject::connect(&form, &MyForm::closed, [&] { closed = true; });
    ASSERT_TRUE(waitUntil([&] { return closed; }, kLong)) << log();
    ASSERT_EQ(boxes.count(kFirmwareCaption), 1);
    EXPECT_EQ(boxes.shown().front().text,
              "This RWK version requires new firmware.\nRWK will now quit to download the "
              "installer, please click \u201cYes\u201d to proceed or "
              "\u201cNo\u201d\u00a0to\u00a0cancel. ");
    const auto ran = env.root() / "ran.txt";
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(ran); }, kLong));
    // The address reaches the opener as one argument, untouched by any shell.
    EXPECT_TRUE(waitUntil([&] {
        return readFile(ran).ends_with("[https://firmware.example/page?a=1&b=$(x)]\n");
    })) << readFile(ran);
}

TEST_F(SupervisionSwitch, YWithALineEndIsNoNewerFirmware) {
    setenv("SKYBRIDGE_FIRMWARE_SWITCH_URL", server.url("/Yn").c_str(), 1);
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 1; }, kLong));
    EXPECT_EQ(boxes.count(kFirmwareCaption), 0);
    EXPECT_EQ(form.firmwareversion->text(), "FCU firmware build date:20241117");
}

TEST_F(Supervision, NewerBuildDateShowsOnlyTheLabel) {
    panel->setBuildDate("20250301");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 1; }, kLong));
    EXPECT_EQ(form.firmwareversion->text(), "FCU firmware build date:20250301");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Supervision, DateFromTheFarFutureIsLeftAloneAndNotAskedAgain) {
    panel->setBuildDate("21000000");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 21000000; }, kLong));
    settle(std::chrono::milliseconds(2000));
    EXPECT_EQ(builddate, 21000000);
    EXPECT_EQ(buildateupdated, 0);
    EXPECT_FALSE(form.firmwareversion->isVisibleTo(&form));
    EXPECT_EQ(countOf("9,"), 1);
    EXPECT_GE(countOf("C,"), 3);
    EXPECT_EQ(logCount("Build date"), 0);
}

// The worker sleeps its period in one wait: with every period an hour long, pressing RESET
// still brings the next pass at once (it handles the build date the panel has reported since
// the first), and closing the window still ends the worker.
TEST_F(Supervision, ResetWakesTheWorkerFromItsPeriod) {
    sky::ScopedWaitLength hourLong{[](int ms) { return ms >= 100 ? 3600 * 1000 : ms; }};
    panel->setBuildDate("20250101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 20250101; }, kLong)); // asked in the first pass
    form.Reset->pressed();
    form.Reset->released();
    EXPECT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    EXPECT_EQ(logCount("\nBuild date: 20250101\n"), 1);
}

// RESET's new discovery is not lost to a check's answer handled before the worker's next pass
// (the answer counts the panel as answering again).
TEST_F(Supervision, ResetRescansEvenWhenACheckIsAnsweredBeforeTheNextPass) {
    sky::ScopedWaitLength hourLong{[](int ms) { return ms >= 100 ? 3600 * 1000 : ms; }};
    panel->setBuildDate("20250101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return builddate == 20250101; }, kLong)); // asked in the first pass
    {
        // The woken worker waits for the link while the answer comes.
        std::lock_guard link(panelLinkLock);
        form.Reset->pressed();
        form.Reset->released();
        hardwarecheckfail = 0; // what the panel's answer to a check does
    }
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log() << ::testing::PrintToString(panelTexts());
    EXPECT_TRUE(waitUntil([] { return hardwareconnected == 1; }));
}

TEST_F(Supervision, TrayWithAutoStartReleasesThePanelUntilTheSimulatorRuns) {
    panel->setBuildDate("20250101");
    MyForm& form = start();
    ASSERT_TRUE(waitUntil([] { return buildateupdated == 1; }, kLong));
    autostart = 1;
    form.hideToTray();
    ASSERT_TRUE(waitUntil([&] { return panelGot("<,"); }, kLong));
    const auto texts = panelTexts();
    const auto close = std::find(texts.begin(), texts.end(), "<,");
    ASSERT_NE(close, texts.begin());
    EXPECT_EQ(*(close - 1), "N,");
    EXPECT_EQ(hardwareconnected, 0);

    startSimulatorFile("stock-a20n-2024.json");
    ASSERT_TRUE(waitUntil([&] { return logCount("-Velmora - connected Port: 3 -\n") == 1; }, kLong))
        << log();
    EXPECT_TRUE(waitUntil([] { return hardwareconnected == 1; }));
    EXPECT_EQ(MSFSON, 1);
}

} // namespace
