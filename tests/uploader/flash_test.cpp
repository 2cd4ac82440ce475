// Flashing end to end: the window runs the real programmer, as the build put it beside
// fwloader, against the emulated board's boot loader on a pseudo-terminal.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/uploader/uploader_fixture.h"
#include "uploader/probes.h"
#include "uploader/programmer.h"

namespace {

using fwtest::UploaderTest;
using sky::emu::BootMode;
using sky::emu::Firmware;
using STOCKFIRMWAREUPDATER::UI;

// The two spaces around "upload" are non-breaking ones, so text typed with ordinary spaces would
// not match. The literal is compared through fromUtf8() for the same reason.
constexpr const char* kSuccess = "Firmware build 20241117\u00a0upload\u00a0SUCCESS";

// Searches the whole flash for the build text, so it does not matter where in the image the text
// lies.
bool carriesTheImage(const std::vector<std::uint8_t>& flash) {
    const std::string text = "Dorvik FCU firmware build 20241117";
    return std::search(flash.begin(), flash.end(), text.begin(), text.end()) != flash.end();
}

// Each test plugs in an old panel, sets how its boot loader behaves, opens the window and presses
// the button. The result is then read from several sides: the window's labels, the log, the
// failure count, the panel's flash and whether the bridge was started.
class Flash : public UploaderTest {
  protected:
    Flash() { useBuiltProgrammer(); }

    // An old panel of ours on COM3, found by the scan.
    sky::emu::PanelEmulator& oldPanel() {
        auto& panel = plug(3);
        // Older than the 20241117 of the image, so the date read back tells whether the flashing
        // took effect.
        panel.setBuildDate("20240101");
        return panel;
    }
};

TEST_F(Flash, NewBuildDateReadBackShowsSuccessAndHandsBackToTheBridge) {
    auto& panel = oldPanel();
    UI& form = window();
    form.show();
    bool closed = false;
    // Connected before the click, because the window closes while the click is still being
    // handled.
    QObject::connect(&form, &UI::closed, [&] { closed = true; });
    ASSERT_EQ(form.comboBox1->currentText(), "USB-SERIAL CH340 (COM3)");
    form.button1->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u) << log();
    EXPECT_EQ(shown[0].caption, QString::fromUtf8(kSuccess));
    EXPECT_EQ(shown[0].text, "Press OK to return to Velmora RWK.");
    EXPECT_EQ(form.label2->text(), QString::fromUtf8(kSuccess));
    EXPECT_EQ(form.label2->palette().color(QPalette::WindowText), QColor(173, 255, 47));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
    // The bridge's record may still be on its way, so the test waits for its closing bracket
    // before comparing the text.
    ASSERT_TRUE(fwtest::waitUntil([&] { return bridgeStarts().ends_with("]\n"); }));
    EXPECT_EQ(bridgeStarts(), std::filesystem::current_path().string() + "\n[ //b]\n");
    EXPECT_TRUE(carriesTheImage(panel.flash()));
    EXPECT_NE(log().find("bytes of flash verified"), std::string::npos) << log();
    EXPECT_EQ(fwloader::fail, 0);
}

TEST_F(Flash, BootLoaderRefusingProgramModeIsACountedFailure) {
    auto& panel = oldPanel();
    // Set before the click, so the programmer meets the refusal on its first attempt.
    panel.setBootMode(BootMode::RefuseProgramMode);
    UI& form = window();
    form.button1->click();
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(form.label2->text(), "Failed");
    EXPECT_EQ(form.label3->text(), "Please close Arduino IDE, serial monitors, and other software "
                                   "that may be blocking the port.");
    EXPECT_EQ(log().find("bytes of flash written"), std::string::npos) << log();
    EXPECT_NE(log().find("initialization failed"), std::string::npos) << log();
    EXPECT_EQ(fwloader::fail, 1);
    // Asks the panel again: the old date shows that its firmware was left as it was.
    EXPECT_EQ(fwloader::checkbuilddate(3), 20240101);
    EXPECT_EQ(bridgeStarts(), "");
}

TEST_F(Flash, ReadBackMismatchIsTheVerificationCaseNeverASuccess) {
    auto& panel = oldPanel();
    panel.setBootMode(BootMode::CorruptReadBack);
    UI& form = window();
    form.button1->click();
    EXPECT_TRUE(boxes.take().empty());
    EXPECT_EQ(form.label2->text(), "Failed");
    EXPECT_EQ(form.label3->text(),
              "Verification error. Please send the log file found in APPDATA/ROAMING");
    const std::string text = log();
    EXPECT_NE(text.find("bytes of flash written"), std::string::npos) << text;
    // The log says "mismatch" while the window says "Verification error", so the window's wording
    // cannot simply be the log's.
    EXPECT_NE(text.find("verification mismatch"), std::string::npos) << text;
    EXPECT_EQ(text.find("verification error"), std::string::npos) << text;
    // Unlike a refused program mode, this case leaves the failure count alone.
    EXPECT_EQ(fwloader::fail, 0);
    // The image did land, so the panel reports the new date: only the report tells.
    EXPECT_TRUE(carriesTheImage(panel.flash()));
    EXPECT_EQ(fwloader::checkbuilddate(3), 20241117);
    EXPECT_EQ(bridgeStarts(), "");
}

TEST_F(Flash, ProgrammerWhosePortGoesAwayIsStoppedAfterItsTimeOut) {
    auto& panel = oldPanel();
    // Shortens the wait for the test; the same 10 appears in the log line checked below.
    fwloader::programmerTimeout = std::chrono::seconds(10);
    UI& form = window();
    // The cable is pulled as soon as the programmer has signed on.
    const std::size_t probed = panel.handledBytes() + 2; // the press's own "C,"
    QTimer pull;
    QObject::connect(&pull, &QTimer::timeout, [&] {
        // The plugged() check keeps later ticks from pulling the cable again.
        if (panel.plugged() && panel.handledBytes() > probed) panel.unplug();
    });
    // The timer fires during click(), which does not return until the attempt is over, so the pull
    // lands in the middle of the run.
    pull.start(5);
    form.button1->click();
    pull.stop();
    // Shows that the cable really was pulled, so the failure below is not due to something else.
    EXPECT_FALSE(panel.plugged());
    EXPECT_EQ(form.label2->text(), "Failed");
    EXPECT_NE(log().find("had not ended after 10 s and was stopped"), std::string::npos) << log();
    EXPECT_EQ(fwloader::fail, 1);
}

} // namespace
