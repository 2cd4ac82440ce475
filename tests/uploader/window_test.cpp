// The uploader's window under Qt's offscreen platform: its controls, the scan and list, the
// Upload ladder and the judgement of the programmer's report (with programmers played by
// scripts), and the hand-back to the bridge.
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/uploader/uploader_fixture.h"
#include "uploader/probes.h"
#include "uploader/programmer.h"

namespace {

using fwtest::UploaderTest;
using sky::emu::Firmware;
using STOCKFIRMWAREUPDATER::UI;

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

// Stands beside a scan that found nothing, and is the hint after a refused press.
constexpr const char* kCloseMonitors =
    "Please close serial monitors, and other software that may be blocking the port.";
// The hint after a flash that failed, except when the count of failures reaches three.
constexpr const char* kCloseIde =
    "Please close Arduino IDE, serial monitors, and other software that may be blocking the port.";
// The hint after the third failed flash, and after No to the offer made at fail count 3 / 3.
constexpr const char* kSendLog =
    "Please send the log file found in APPDATA/ROAMING if you need further assistance.";
constexpr const char* kLadderCaption = "No supported firmware found";

// A programmer that fails at once, as avrdude does on a port it cannot use.
constexpr const char* kFailingProgrammer =
    "echo \"avrdude: ser_open(): can't open device \\\"$5\\\"\" >&2; exit 1";

QStringList items(const UI& form) {
    QStringList list;
    for (int i = 0; i < form.comboBox1->count(); ++i) list << form.comboBox1->itemText(i);
    return list;
}

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// What the press left on the window: the result label, the hint (empty when hidden), and
// the controls back.
void expectResult(const UI& form, const QString& result, const QColor& colour,
                  const QString& hint) {
    // isVisibleTo tells whether the control would show if the form did. isVisible would be false
    // throughout in the tests that never show the window.
    EXPECT_TRUE(form.label2->isVisibleTo(&form));
    EXPECT_EQ(form.label2->text(), result);
    EXPECT_EQ(textColour(form.label2), colour);
    EXPECT_EQ(form.label3->isVisibleTo(&form) ? form.label3->text() : QString(), hint);
    EXPECT_FALSE(form.progressBar1->isVisibleTo(&form));
    EXPECT_TRUE(form.button1->isEnabled());
    EXPECT_TRUE(form.button2->isEnabled());
    EXPECT_TRUE(form.comboBox1->isEnabled());
}

class Window : public UploaderTest {};

TEST_F(Window, ControlsStandAtTheirPlacesWithUploadEnabledBeforeTheWindowShows) {
    UI& form = window();
    EXPECT_EQ(form.windowTitle(), "fwloader");
    EXPECT_EQ(form.size(), QSize(682, 273));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(8, 180, 252));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Place {
        QWidget* control;
        QRect geometry;
        // In points; -1 leaves the font unchecked.
        double points;
        bool shown;
    };
    // The progress bar (216 to 250) lies over the foot of label2 (188 to 226) and most of label3
    // (226 to 257), so the bar and the hint start hidden and a finished press must hide the bar
    // again.
    const std::vector<Place> places{
        {form.label1, {10, 33, 63, 25}, 12, true},
        {form.comboBox1, {79, 25, 469, 33}, 12, true},
        {form.button2, {576, 25, 94, 33}, -1, true},
        {form.label4, {0, 61, 680, 32}, 10.8, true}, // the scan's result
        {form.label5, {0, 93, 680, 32}, 9, true},
        {form.button1, {115, 125, 450, 52}, 13.8, true},
        {form.label2, {0, 188, 680, 38}, 18, true},
        {form.progressBar1, {115, 216, 450, 34}, -1, false},
        {form.label3, {0, 226, 680, 31}, 9, false},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.control->geometry(), p.geometry) << p.control->metaObject()->className();
        if (p.points > 0) {
            EXPECT_DOUBLE_EQ(p.control->font().pointSizeF(), p.points);
        }
        EXPECT_EQ(p.control->isVisibleTo(&form), p.shown) << p.geometry.y();
    }
    EXPECT_EQ(form.label1->text(), "Port : ");
    EXPECT_EQ(form.button1->text(), "Upload");
    EXPECT_EQ(form.button2->text(), "Search");
    EXPECT_EQ(form.label2->text(), "fwloader");
    EXPECT_EQ(textColour(form.label2), QColor(255, 255, 255));
    EXPECT_EQ(textColour(form.label5), kRed);
    EXPECT_EQ(form.label4->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(form.comboBox1->isEditable());
    EXPECT_TRUE(form.button1->isEnabled());
    // The tab order of the controls that take the focus (labels and the bar never do).
    const std::vector<QWidget*> order{form.button1, form.comboBox1, form.button2};
    std::vector<QWidget*> met;
    QWidget* w = form.button1;
    // The focus chain is a ring that also holds other widgets, so only the first meeting with each
    // of the three is noted. The limit of 100 steps ends the walk if one of them is not in it.
    for (int i = 0; i < 100 && met.size() < order.size(); ++i, w = w->nextInFocusChain())
        if (std::find(order.begin(), order.end(), w) != order.end() &&
            std::find(met.begin(), met.end(), w) == met.end())
            met.push_back(w);
    EXPECT_EQ(met, order);
}

TEST_F(Window, FoundScanListsTheCaptionsThatNameThePortAndSelectsTheLast) {
    plug(1);
    plug(10, Firmware::Silent).setDescription("Communications Port");
    plug(12, Firmware::Silent).setDescription("");
    plug(3, Firmware::Silent);
    UI& form = window();
    // COM1 is inside COM10 and COM12: the plain substring test of the scan's list.
    EXPECT_EQ(items(form),
              (QStringList{"USB-SERIAL CH340 (COM1)", "Communications Port (COM10)", "COM12"}));
    // COM3 is not listed, since its caption lacks COM1, yet it still counts: COM1 and COM3 both
    // read CH340.
    EXPECT_EQ(fwloader::number_CH340, 2);
    // The last entry with a caption is selected; the bare COM12 behind it is passed over.
    EXPECT_EQ(form.comboBox1->currentText(), "Communications Port (COM10)");
    EXPECT_EQ(form.label4->text(), "Velmora firmware is found on COM1");
    EXPECT_FALSE(form.label5->isVisibleTo(&form));
    // The scan stopped at COM1.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(panels[static_cast<std::size_t>(i)].received(), "");
}

TEST_F(Window, OtherFirmwareScanNamesItsPort) {
    plug(4, Firmware::Other, 805);
    plug(6, Firmware::Silent).setDescription("");
    UI& form = window();
    // initSerial gives 704 here, so the label must show that number less 700. COM6 is not listed
    // because its name does not contain COM4.
    EXPECT_EQ(form.label4->text(), "SPAD.neXt firmware is found on COM4");
    EXPECT_EQ(items(form), QStringList{"USB-SERIAL CH340 (COM4)"});
    EXPECT_EQ(form.comboBox1->currentText(), "USB-SERIAL CH340 (COM4)");
}

TEST_F(Window, NotFoundScanListsEveryCaptionThenTheBareNamesAndSearchScansAgain) {
    plug(2, Firmware::Silent);
    plug(3, Firmware::Silent).setDescription("Communications Port");
    plug(7, Firmware::Silent).setDescription("");
    plug(8, Firmware::Silent);
    UI& form = window();
    // Entries with a caption come first in port order, and COM7, which has no description, goes to
    // the end as a bare name.
    const QStringList expected{"USB-SERIAL CH340 (COM2)", "Communications Port (COM3)",
                               "USB-SERIAL CH340 (COM8)", "COM7"};
    EXPECT_EQ(items(form), expected);
    EXPECT_EQ(fwloader::number_CH340, 2);
    EXPECT_EQ(form.comboBox1->currentIndex(), -1);
    EXPECT_EQ(form.comboBox1->currentText(), "");
    EXPECT_EQ(form.label4->text(), "No supported firmware found.");
    EXPECT_EQ(form.label5->text(), kCloseMonitors);
    EXPECT_TRUE(form.label5->isVisibleTo(&form));
    EXPECT_TRUE(form.label2->isVisibleTo(&form));

    // Search repeats the scan over the same ports, so the list and the count must come out equal,
    // not doubled to eight entries and a count of 4. It also hides label2, which the first scan
    // left showing.
    form.button2->click();
    EXPECT_EQ(items(form), expected);
    EXPECT_EQ(fwloader::number_CH340, 2); // counted afresh
    EXPECT_FALSE(form.label2->isVisibleTo(&form));
    EXPECT_TRUE(form.label4->isVisibleTo(&form));
    EXPECT_TRUE(form.button1->isEnabled());
}

TEST_F(Window, UploadWithoutAPortFailsAtOnceAndEmptiesTheLog) {
    auto& panel = plug(5, Firmware::Silent);
    // writeScript is used only to make a file that is not empty; the press must leave nothing of
    // it.
    fwtest::writeScript(logFile(), "old report");
    UI& form = window();
    // Drops the bytes from the window's own scan, so the empty record at the end shows that the
    // press probed no port.
    panel.clearReceived();
    upload("");
    expectResult(form, "Failed", kRed, "Please select the port");
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(panel.received(), "");
}

TEST_F(Window, SilentPortWithNoCaptionsClimbsTheLadderWithYesAndNo) {
    // Without a description the port has no CH340 in its caption. The count stays 0, which selects
    // the ladder that failcasenoCH counts.
    plug(5, Firmware::Silent).setDescription("");
    useScriptProgrammer(kFailingProgrammer);
    UI& form = window();
    ASSERT_EQ(fwloader::number_CH340, 0);
    const auto refusal = [](int count) {
        return QString("Warning - No supported firmware found and chip identification "
                       "failed.\n\nUnable to flash.\n\nNo CH340 chip found\n\n **Please make sure "
                       "you have disconnected all other devices except mouse and keyboard.\n\nFail "
                       "count: %1 / 3")
            .arg(count);
    };
    const QString offer =
        "Warning - No supported firmware found and chip identification failed.\n\nNo CH340 chip "
        "found\n\nConfirm you flash Velmora firmware 20241117 to COM 5.\n\n**Please make sure you "
        "have disconnected all other devices except mouse and keyboard.\n\nFail count: 3 / 3";
    struct Press {
        QString box;
        QMessageBox::StandardButton answer;
        QString result;
        QString hint;
        // The value of failcasenoCH after the press.
        int counter;
    };
    // The first two presses are refused at counts 1 and 2, and the third brings the offer. Yes
    // flashes and sets the counter back to 1, so the next press is already refusal 2. No leaves it
    // at 3, so the following press brings the offer again.
    const std::vector<Press> presses{
        {refusal(1), QMessageBox::Ok, "Failed", kCloseMonitors, 1},
        {refusal(2), QMessageBox::Ok, "Failed", kCloseMonitors, 2},
        {offer, QMessageBox::Yes, "Failed", kCloseIde, 1}, // flashed, and the flash failed
        {refusal(2), QMessageBox::Ok, "Failed", kCloseMonitors, 2},
        {offer, QMessageBox::No, "Cancelled", kSendLog, 3},
        {offer, QMessageBox::No, "Cancelled", kSendLog, 3},
    };
    for (std::size_t i = 0; i < presses.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        const auto& p = presses[i];
        boxes.setAnswer([&](const QString&) { return p.answer; });
        upload("COM5");
        // take also empties the record, so each press is judged by its own box.
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, kLadderCaption);
        EXPECT_EQ(shown[0].text, p.box);
        expectResult(form, p.result, p.result == "Failed" ? kRed : kYellow, p.hint);
        EXPECT_EQ(fwloader::failcasenoCH, p.counter);
    }
    EXPECT_EQ(fwloader::fail, 1);
    // With no CH340 counted, the other two ladders must not move.
    EXPECT_EQ(fwloader::failcaseoneCH + fwloader::failcasemorethanoneCH, 0);
}

struct RungCase {
    const char* name;
    std::vector<int> ch340Ports; // silent ports that read USB-SERIAL CH340
    QString chosen;
    QString box;
    QMessageBox::StandardButton answer;
    QString result;
    int* counter; // the ladder counter the press raises, if any
};

class Rungs : public UploaderTest, public ::testing::WithParamInterface<RungCase> {};

TEST_P(Rungs, TheChosenPortAndTheCaptionCountPickTheBox) {
    for (int com : GetParam().ch340Ports) plug(com, Firmware::Silent);
    // COM9 is the port without CH340 in its caption, for the cases that choose a port other than
    // the CH340 ones.
    plug(9, Firmware::Silent).setDescription("");
    UI& form = window();
    boxes.setAnswer([](const QString&) { return GetParam().answer; });
    upload(GetParam().chosen);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, kLadderCaption);
    EXPECT_EQ(shown[0].text, GetParam().box);
    const bool failed = GetParam().result == "Failed";
    // Cancelling an offer made at once leaves no hint, unlike No at 3 / 3, which points to the
    // log.
    expectResult(form, GetParam().result, failed ? kRed : kYellow, failed ? kCloseMonitors : "");
    const int raised = GetParam().counter != nullptr ? *GetParam().counter : 0;
    // The fixture set all three counters to 0, so the sum equals the named one only if the other
    // two did not move.
    EXPECT_EQ(fwloader::failcasenoCH + fwloader::failcaseoneCH + fwloader::failcasemorethanoneCH,
              raised);
}

// A chosen port that reads CH340 gets the offer on the first press, and no counter is raised. COM9
// does not read CH340 and is refused; one CH340 elsewhere raises failcaseoneCH, two raise
// failcasemorethanoneCH.
INSTANTIATE_TEST_SUITE_P(
    Window, Rungs,
    ::testing::Values(
        RungCase{"OneCh340ChosenOffersAtOnce",
                 {5},
                 "USB-SERIAL CH340 (COM5)",
                 "Warning - No supported firmware found. \n\nConfirm you flash Velmora firmware "
                 "20241117 to COM 5.\n\n**Please make sure you have disconnected all other devices "
                 "except mouse and keyboard.",
                 QMessageBox::No,
                 "Cancelled",
                 nullptr},
        RungCase{
            "TwoCh340ChosenOffersAtOnce",
            {5, 6},
            "USB-SERIAL CH340 (COM6)",
            "Warning - No supported firmware found. \n\n2 CH340 chips were detected.\n\nConfirm "
            "you flash Velmora firmware 20241117 to COM 6.\n\n**Please make sure you have "
            "disconnected all other devices except mouse and keyboard.",
            QMessageBox::No,
            "Cancelled",
            nullptr},
        RungCase{"OneCh340ElsewhereRefuses",
                 {5},
                 "COM9",
                 "Warning - No supported firmware found and chip identification failed.\n\nUnable "
                 "to flash.\n\nCH340 chip was detected in other COM ports.\n\n **Please make sure "
                 "you have disconnected all other devices except mouse and keyboard.\n\nFail "
                 "count: 1 / 3",
                 QMessageBox::Ok,
                 "Failed",
                 &fwloader::failcaseoneCH},
        RungCase{"TwoCh340ElsewhereRefuses",
                 {5, 6},
                 "COM9",
                 "Warning - No supported firmware found and chip identification failed.\n\nUnable "
                 "to flash.\n\n2 CH340 chips were detected in other COM ports.\n\n**Please make "
                 "sure you have disconnected all other devices except mouse and keyboard.\n\nFail "
                 "count: 1 / 3",
                 QMessageBox::Ok,
                 "Failed",
                 &fwloader::failcasemorethanoneCH}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, OtherFirmwareOnTheChosenPortAsksFirst) {
    plug(4, Firmware::Other, 805);
    UI& form = window();
    // No programmer was set up, so a flash that went ahead despite No would end as Failed, not
    // Cancelled.
    boxes.setAnswer([](const QString&) { return QMessageBox::No; });
    upload("USB-SERIAL CH340 (COM4)");
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "SPAD.neXt firmware found");
    EXPECT_EQ(shown[0].text,
              "SPAD.neXt firmware is found, confirm you flash back to stock firmware.");
    expectResult(form, "Cancelled", kYellow, "");
}

TEST_F(Window, FlashFailuresCountToThreeThenStartOver) {
    plug(5);
    useScriptProgrammer(kFailingProgrammer);
    UI& form = window();
    // After the third failure the counter goes back to 1, not 0, so it runs 1, 2, 3, then 2, 3.
    // The log hint therefore comes at presses 3 and 5, and fail ends at 1.
    const std::vector<QString> hints{kCloseIde, kCloseIde, kSendLog, kCloseIde, kSendLog};
    for (std::size_t i = 0; i < hints.size(); ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1));
        upload("USB-SERIAL CH340 (COM5)");
        EXPECT_TRUE(boxes.take().empty()); // a panel of ours is flashed without a question
        expectResult(form, "Failed", kRed, hints[i]);
    }
    // The log holds the last press's report and why it failed.
    const std::string text = log();
    // The script prints its fifth argument, which is the -P one, so the report shows the port's
    // full path in the test's folder.
    EXPECT_NE(text.find("avrdude: ser_open(): can't open device \"-P" +
                        (ports.dir() / "COM5").string() + "\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ended with status 1"), std::string::npos) << text;
    EXPECT_EQ(fwloader::fail, 1);
}

TEST_F(Window, ProgrammerThatCannotBeStartedFailsAndTheLogSaysWhy) {
    plug(5);
    UI& form = window(); // no "avr" folder
    upload("USB-SERIAL CH340 (COM5)");
    expectResult(form, "Failed", kRed, kCloseIde);
    // No process ran, so there is no report to go by; the log must name the path that was tried.
    EXPECT_NE(log().find("could not be started: " + (folder() / "avr" / "avrdude").string()),
              std::string::npos)
        << log();
    EXPECT_EQ(fwloader::fail, 1);
}

bool processGone(const std::filesystem::path& pidFile) {
    // A missing or empty file reads as 0, which must not count as gone: kill(0, 0) would ask about
    // the caller's own process group. Signal 0 sends nothing and only asks whether the process
    // exists.
    const int pid = std::atoi(fwtest::readFile(pidFile).c_str());
    return pid > 0 && ::kill(pid, 0) != 0;
}

TEST_F(Window, ProgrammerThatNeverEndsIsStoppedWhileTheWindowKeepsPainting) {
    plug(5);
    // It starts a child of its own as well, which must go with it.
    useScriptProgrammer("echo $$ > \"$(dirname \"$0\")/pid\"; sleep 600 & echo $! > "
                        "\"$(dirname \"$0\")/child\"; echo 'avrdude: waiting' >&2; wait");
    // Shortens the fixture's five minutes and must match the 5 s looked for in the log. The
    // destructor sets it back.
    fwloader::programmerTimeout = std::chrono::seconds(5);
    UI& form = window();
    form.show();
    bool sawProgress = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The script writes child after pid, so once child exists both are there and the
        // programmer is running. Just then the bar must stand at 75 with the controls off.
        if (std::filesystem::exists(folder() / "avr" / "child") &&
            form.progressBar1->isVisibleTo(&form) && form.progressBar1->value() == 75 &&
            !form.button1->isEnabled() && !form.comboBox1->isEnabled())
            sawProgress = true;
    });
    look.start(20);
    // Returns only when the press is over, so the timer can fire only if the press keeps the event
    // loop running.
    upload("USB-SERIAL CH340 (COM5)");
    look.stop();
    EXPECT_TRUE(sawProgress); // the event loop ran while the programmer did
    expectResult(form, "Failed", kRed, kCloseIde);
    EXPECT_NE(log().find("avrdude: waiting"), std::string::npos) << log();
    EXPECT_NE(log().find("had not ended after 5 s and was stopped"), std::string::npos) << log();
    EXPECT_TRUE(processGone(folder() / "avr" / "pid"));
    // The script's child is not this process's own to reap and may linger briefly, so its end is
    // waited for, while the script must be gone at once.
    EXPECT_TRUE(fwtest::waitUntil([&] { return processGone(folder() / "avr" / "child"); }));
}

TEST_F(Window, EveryCloseStartsTheBridgeWithTheRelaunchArgument) {
    plug(5, Firmware::Silent);
    UI& form = window();
    bool closed = false;
    QObject::connect(&form, &UI::closed, [&] { closed = true; });
    form.show();
    form.close();
    EXPECT_TRUE(closed);
    // The recorder writes its line in pieces, so the test waits for the closing bracket and line
    // end before comparing the whole.
    ASSERT_TRUE(fwtest::waitUntil([&] { return bridgeStarts().ends_with("]\n"); }));
    // Started in fwloader's own working directory.
    EXPECT_EQ(bridgeStarts(), std::filesystem::current_path().string() + "\n[ //b]\n");
}

TEST_F(Window, CloseDuringAPressWaitsForItsEnd) {
    plug(5);
    // The one-second sleep keeps the press going well past the close at 200 ms, which fires from
    // the event loop inside upload.
    useScriptProgrammer("sleep 1; exit 1");
    UI& form = window();
    form.show();
    QTimer::singleShot(200, &form, [&] { form.close(); });
    upload("USB-SERIAL CH340 (COM5)");
    EXPECT_TRUE(fwtest::waitUntil([&] { return bridgeStarts().ends_with("]\n"); }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.label2->text(), "Failed");
}

// The judgement of a report, as measured from the programmer in use: a few bad bytes give
// "verification mismatch" and status 1; the older wording gives "verification error".
struct Report {
    const char* name;
    const char* text;
    int status;
    bool timedOut;
    fwloader::Verdict verdict;
};

class Judgement : public ::testing::TestWithParam<Report> {};

TEST_P(Judgement, OfTheProgrammersReport) {
    fwloader::ProgrammerRun run;
    run.started = true;
    run.report = GetParam().text;
    run.exitStatus = GetParam().status;
    run.timedOut = GetParam().timedOut;
    EXPECT_EQ(fwloader::judgeReport(run), GetParam().verdict);
}

using fwloader::Verdict;
// Without "flash written" these reports are a Failure, even with a verification error. With it,
// either wording of a bad verification gives VerificationError, one shown at status 1 and the
// other at 0. Otherwise status 0 gives ReadBack, and status 1 or a stop gives Failure.
INSTANTIATE_TEST_SUITE_P(
    Window, Judgement,
    ::testing::Values(
        Report{"Written", "avrdude: 35 bytes of flash written\n", 0, false, Verdict::ReadBack},
        Report{"WrittenMismatch",
               "35 bytes of flash written\navrdude do_op() error: verification mismatch\n", 1,
               false, Verdict::VerificationError},
        Report{"WrittenVerificationError", "35 bytes of flash written\nverification error\n", 0,
               false, Verdict::VerificationError},
        Report{"VerificationErrorAlone", "verification error\n", 1, false, Verdict::Failure},
        Report{"Nothing", "", 1, false, Verdict::Failure},
        Report{"WrittenButFailed", "35 bytes of flash written\n", 1, false, Verdict::Failure},
        Report{"WrittenThenStopped", "35 bytes of flash written\n", -1, true, Verdict::Failure}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Programmer, EightArgumentsWithTheTypedPortNameAsOneOfThem) {
    // Must stand before the calls, since the port's path is built under this folder.
    sky::test::TempPorts ports;
    // The typed text would be several arguments if split at its spaces; it must stay inside the
    // one -P argument.
    const auto args =
        fwloader::programmerArguments("/opt/fw", "COM5 -U eeprom:w:x:i", "/opt/fw/firmware/a.hex");
    EXPECT_EQ(args,
              (std::vector<std::string>{"-C/opt/fw/avr/avrdude.conf", "-v", "-pm2560", "-cwiring",
                                        "-P" + (ports.dir() / "COM5 -U eeprom:w:x:i").string(),
                                        "-b115200", "-D", "-Uflash:w:/opt/fw/firmware/a.hex:i"}));
    // This text comes back as typed, without the ports folder put before it.
    EXPECT_EQ(fwloader::portPath("COM../../x"), "COM../../x");
    EXPECT_EQ(fwloader::programmerPath("/opt/fw"), "/opt/fw/avr/avrdude");
}

} // namespace
