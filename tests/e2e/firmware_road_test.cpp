// The firmware road through an installed program folder, with real processes only: the
// folder installed by the build's own install and then moved; the panel emulator carrying old
// firmware; skybridge started from the folder; a scripted user (loaded into the programs
// through Qt's input-device plugins) answering the firmware prompt with Yes, pressing Upload
// and confirming the success box; fwloader started by the bridge, flashing with the real
// avrdude onto the emulated boot loader; and the bridge started again by fwloader, driving
// the now current panel.
#include "tests/support/program_folder.h"
#include "tests/support/road.h"

#include "bridge/profiles/kit/setup.h"
#include "tools/panel_emulator/boot_loader.h"
#include "tools/scripted_user/user_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/prctl.h>

#if !defined(SKY_SCRIPTED_USER_PLUGINS)
#error "the firmware road needs SKY_SCRIPTED_USER_PLUGINS"
#endif

namespace {

namespace fs = std::filesystem;
using sky::rig::waitFor;
using sky::user::Kind;
using sky::user::Seen;
using std::chrono::milliseconds;

constexpr milliseconds kLong = sky::test::kRoadLong;
// A scan, a probe, the whole flash written and verified, and the read-back.
constexpr milliseconds kFlash{180000};

constexpr const char* kOldBuild = "20240101";
constexpr const char* kFirmwareCaption = "Firmware update required";
constexpr const char* kFirmwareText =
    "This RWK version requires new firmware.\nRWK will now quit and proceed to the firmware "
    "installer, please click \u201cYes\u201d to proceed or \u201cNo\u201d\u00a0to\u00a0cancel. ";
constexpr const char* kSuccessCaption = "Firmware build 20241117\u00a0upload\u00a0SUCCESS";
constexpr const char* kSuccessText = "Press OK to return to Velmora RWK.";
constexpr const char* kRelaunch = " //b";

// The session-object files of each program's single-instance mutex.
constexpr const char* kBridgeLock = "mutex-Velmora_MSFS_RWK_2020_2024.lock";
constexpr const char* kUploaderLock = "mutex-Velmora_Firmware_Uploader_EMBEDED.lock";

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool names(const std::vector<fs::path>& files, const fs::path& file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

// The panel is dark: reset, with nothing shown since, and the link closed.
bool dark(const sky::emu::DisplayState& d) {
    sky::emu::DisplayState off;
    off.linkClosed = 1;
    return d == off;
}

class FirmwareRoad : public ::testing::Test {
  protected:
    FirmwareRoad() : root_(sky::test::makeTempFolder("sky-folder")) {
        // The programs the bridge and the uploader start outlive their parents: they become
        // this process's children, to be watched, waited for and, at the end, stopped.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        fs::create_directories(user_);
    }

    ~FirmwareRoad() override {
        // What a failed road left running.
        for (pid_t* pid : {&bridgeAgain_, &uploader_}) {
            if (*pid <= 0) continue;
            ::kill(*pid, SIGTERM);
            if (!sky::test::exitOf(*pid, std::chrono::seconds(10))) {
                ::kill(*pid, SIGKILL);
                sky::test::exitOf(*pid, std::chrono::seconds(10));
            }
        }
        rig_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Installs the program folder, moves it to a path of another name (with a space in it),
    // and makes the rig that starts the bridge there.
    void installMoveAndRig() {
        const fs::path installed = root_ / "installed";
        std::string output;
        ASSERT_TRUE(sky::test::installProgramFolder(installed, output)) << output;
        fs::rename(installed, folder_);

        sky::user::writeScript(user_, {
                                          {Kind::Answer, kFirmwareCaption, "Yes"},
                                          {Kind::Press, "fwloader", "Upload"},
                                          {Kind::Answer, kSuccessCaption, "OK"},
                                      });
        auto options =
            sky::test::roadOptions("stock-a20n-2024.json", sky::rig::setUpRun(stockSetup));
        options.skybridge = folder_ / "skybridge";
        options.startFolder = folder_;
        options.environment = sky::user::environment(SKY_SCRIPTED_USER_PLUGINS, user_);
        rig_.emplace(std::move(options));
        rig_->panel().setBuildDate(kOldBuild);
        rig_->panel().setChangeListener([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            panelLines_.push_back(line);
        });
    }

    bool panelSaid(const std::string& line) {
        std::lock_guard lock(mutex_);
        return std::find(panelLines_.begin(), panelLines_.end(), line) != panelLines_.end();
    }

    std::vector<Seen> seen() const { return sky::user::readNotes(user_); }

    // The box captioned `caption` that `program` showed, once it has been seen.
    std::optional<Seen> box(const std::string& program, const std::string& caption) const {
        for (const auto& s : seen())
            if (s.kind == Kind::Answer && s.program == program && s.window == caption) return s;
        return std::nullopt;
    }

    std::string uploaderLog() const {
        return sky::test::readFile(folder_ / "Velmora_Firmware_Update_log.txt");
    }

    std::string describe() const {
        std::string out = rig_->describe() + "\n-- the user saw:\n";
        for (const auto& s : seen())
            out += s.program + " " + std::to_string(s.pid) + " [" + s.window + "] " + s.text +
                   " -> " + s.button + "\n";
        return out + "-- fwloader's log:\n" + uploaderLog();
    }

    fs::path lockFile(const char* name) const { return rig_->folder() / "run" / name; }

    const fs::path root_;
    const fs::path folder_ = root_ / "Sky Bridge";
    const fs::path user_ = root_ / "user";
    std::optional<sky::rig::Rig> rig_;
    pid_t uploader_ = -1;
    pid_t bridgeAgain_ = -1;
    std::mutex mutex_;
    std::vector<std::string> panelLines_;
};

TEST_F(FirmwareRoad, OldFirmwareIsFlashedFromTheProgramFolderAndTheBridgeComesBackToThePanel) {
    installMoveAndRig();
    if (HasFatalFailure()) return;
    auto& rig = *rig_;

    // The bridge, started in its folder, finds the panel's old build date and asks.
    rig.startBridge();
    const pid_t bridge = rig.bridgePid();
    ASSERT_TRUE(waitFor([&] { return box("skybridge", kFirmwareCaption).has_value(); }, kLong))
        << describe();
    const Seen prompt = *box("skybridge", kFirmwareCaption);
    EXPECT_EQ(prompt.pid, bridge);
    EXPECT_EQ(prompt.text, kFirmwareText);
    EXPECT_EQ(prompt.button, "Yes");

    // Yes: it starts fwloader from its working directory with exactly " //b", and ends; the
    // panel goes dark.
    ASSERT_TRUE(waitFor(
        [&] { return (uploader_ = sky::test::runningProgram(folder_ / "fwloader")) > 0; }, kLong))
        << describe();
    EXPECT_EQ(sky::test::commandLine(uploader_),
              (std::vector<std::string>{(folder_ / "fwloader").string(), kRelaunch}));
    EXPECT_EQ(sky::test::workingDirectory(uploader_), folder_);
    ASSERT_EQ(rig.bridgeExit(kLong), std::optional<int>(0)) << describe();
    rig.markBridgeStart();
    // Read before fwloader, seconds later, starts the bridge that writes it anew.
    EXPECT_TRUE(holds(rig.bridgeLog(), std::string("\nBuild date: ") + kOldBuild + "\n"))
        << rig.bridgeLog();
    EXPECT_TRUE(waitFor([&] { return dark(rig.panel().display()); }, kLong)) << describe();
    // fwloader holds its own instance mutex, and nothing of the bridge's.
    ASSERT_TRUE(waitFor(
        [&] { return names(sky::test::openFiles(uploader_), lockFile(kUploaderLock)); }, kLong));
    EXPECT_FALSE(names(sky::test::openFiles(uploader_), lockFile(kBridgeLock)));

    // fwloader finds the panel, flashes the image with the real avrdude onto the emulated boot
    // loader, reads 20241117 back and says so.
    ASSERT_TRUE(waitFor([&] { return box("fwloader", kSuccessCaption).has_value(); }, kFlash))
        << describe();
    const Seen success = *box("fwloader", kSuccessCaption);
    EXPECT_EQ(success.pid, uploader_);
    EXPECT_EQ(success.text, kSuccessText);
    EXPECT_EQ(success.button, "OK");
    EXPECT_TRUE(holds(rig.bridgeOutput(), "scan: 3\n")) << describe();
    EXPECT_TRUE(panelSaid("flashed: firmware build 20241117")) << describe();
    EXPECT_EQ(sky::emu::buildDateIn(rig.panel().flash()), std::optional<std::string>("20241117"));
    const std::string report = uploaderLog();
    EXPECT_TRUE(holds(report, "avrdude")) << report;
    EXPECT_TRUE(holds(report, "bytes of flash written")) << report;
    EXPECT_TRUE(holds(report, "bytes of flash verified")) << report;

    // OK closes it, which starts skybridge from the folder again, with " //b"; fwloader ends.
    ASSERT_TRUE(waitFor(
        [&] { return (bridgeAgain_ = sky::test::runningProgram(folder_ / "skybridge")) > 0; },
        kLong))
        << describe();
    EXPECT_EQ(sky::test::commandLine(bridgeAgain_),
              (std::vector<std::string>{(folder_ / "skybridge").string(), kRelaunch}));
    EXPECT_EQ(sky::test::workingDirectory(bridgeAgain_), folder_);
    const pid_t uploader = uploader_;
    EXPECT_EQ(sky::test::exitOf(uploader_, kLong), std::optional<int>(0)) << describe();

    // The new bridge wins its single-instance check, takes nothing of fwloader's, finds the
    // panel, now current, and drives it.
    ASSERT_TRUE(rig.settle(kLong)) << describe();
    EXPECT_TRUE(waitFor([&] { return sky::test::showsStartValues(rig.panel().display()); }, kLong))
        << describe();
    const auto files = sky::test::openFiles(bridgeAgain_);
    EXPECT_TRUE(names(files, lockFile(kBridgeLock)));
    EXPECT_FALSE(names(files, lockFile(kUploaderLock)));
    EXPECT_TRUE(waitFor([&] { return holds(rig.bridgeLog(), "\nBuild date: 20241117\n"); }, kLong))
        << rig.bridgeLog();
    EXPECT_EQ(rig.sim().sessionCount(), 2U);
    // The user saw the prompt, pressed Upload and saw the success box; nothing else.
    const std::vector<Seen> expected{
        prompt,
        {"fwloader", uploader, Kind::Press, "fwloader", "", "Upload"},
        success,
    };
    EXPECT_EQ(seen(), expected) << describe();

    // Closed, it darkens the panel again.
    ::kill(bridgeAgain_, SIGTERM);
    EXPECT_EQ(sky::test::exitOf(bridgeAgain_, kLong), std::optional<int>(0)) << describe();
    const auto texts = rig.panelTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "<,");
    EXPECT_TRUE(dark(rig.panel().display()));
}

} // namespace
