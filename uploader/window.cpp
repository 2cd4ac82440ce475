/*
 * Shows the uploader's window and takes one press of Upload from the chosen port to a result. The
 * constructor and Search scan the ports and fill the list; a press then probes the chosen port,
 * asks the user where the answer is not the expected panel, runs the programmer and confirms the
 * build date. The steps run on the window thread, and pressing_ holds off a second press or a
 * close until endPress. The counters are globals that carry over from press to press. The first
 * accepted close starts the bridge program.
 */
#include "uploader/window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/port_captions.h"
#include "platform/process.h"
#include "uploader/probes.h"
#include "uploader/programmer.h"

namespace fwloader {

// Counted while the list is filled. scanAndList only adds to it, so it has to be set to 0 before a
// further scan, as button2_Click does; otherwise the same chips would be counted twice.
int number_CH340 = 0;
// One counter for each rung of the ladder, so that refusals in one situation do not bring the
// offer nearer in another. A new search leaves them as they are.
int failcasenoCH = 0;
int failcaseoneCH = 0;
int failcasemorethanoneCH = 0;
// Flashes that failed, counted by countedFailure apart from the ladder's refusals.
int fail = 0;

} // namespace fwloader

namespace STOCKFIRMWAREUPDATER {
namespace {

using namespace fwloader;

const QColor kBackground(8, 180, 252);
const QColor kControl(240, 240, 240); // the system's control colour
const QColor kControlText(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreenYellow(173, 255, 47);
const QColor kWhite(255, 255, 255);

constexpr const char* kFontFamily = "Microsoft Sans Serif";
constexpr const char* kBridgeProgram = "skybridge";
constexpr const char* kRelaunchArgument = " //b";
// Shared by the ladder's counters and by countedFailure. The rungs' refusal texts spell out "/ 3"
// themselves, so a new limit needs new texts as well.
constexpr int kFailLimit = 3;

// The "%i" marks in these texts are replaced by fill(), in order, and not by printf: the number of
// marks has to match the numbers the caller passes.
constexpr const char* kFound = "Velmora firmware is found on COM%i";
constexpr const char* kOtherFound = "SPAD.neXt firmware is found on COM%i";
constexpr const char* kNothingFound = "No supported firmware found.";
constexpr const char* kCloseMonitors =
    "Please close serial monitors, and other software that may be blocking the port.";
constexpr const char* kSelectPort = "Please select the port";
constexpr const char* kFailed = "Failed";
constexpr const char* kCancelled = "Cancelled";
constexpr const char* kOtherFirmwareText =
    "SPAD.neXt firmware is found, confirm you flash back to stock firmware.";
constexpr const char* kOtherFirmwareCaption = "SPAD.neXt firmware found";
constexpr const char* kLadderCaption = "No supported firmware found";
constexpr const char* kOfferOneCh340 =
    "Warning - No supported firmware found. \n\nConfirm you flash Velmora firmware 20241117 to "
    "COM %i.\n\n**Please make sure you have disconnected all other devices except mouse and "
    "keyboard.";
constexpr const char* kOfferManyCh340 =
    "Warning - No supported firmware found. \n\n%i CH340 chips were detected.\n\nConfirm you "
    "flash Velmora firmware 20241117 to COM %i.\n\n**Please make sure you have disconnected all "
    "other devices except mouse and keyboard.";
constexpr const char* kSendLog =
    "Please send the log file found in APPDATA/ROAMING if you need further assistance.";
constexpr const char* kCloseIde = "Please close Arduino IDE, serial monitors, and other software "
                                  "that may be blocking the port.";
constexpr const char* kVerification =
    "Verification error. Please send the log file found in APPDATA/ROAMING";
// The spaces on both sides of "upload" are no-break spaces.
constexpr const char* kSuccess = "Firmware build 20241117\u00a0upload\u00a0SUCCESS";
constexpr const char* kSuccessText = "Press OK to return to Velmora RWK.";

// One rung of the ladder for a silent port: its counter and its two texts.  The texts'
// numbers are, in order: for the refusal the caption count (when named) and the counter; for
// the offer the caption count (when named), the port and 3.
struct Rung {
    int* counter;
    bool namesCount;
    const char* refusal;
    const char* offer;
};

// The order matters: ladder takes the rung at min(number_CH340, 2), so the entries stand for no
// chip, one chip, and two or more. Only the last states the count in its texts, which is why it
// alone sets namesCount.
const std::array<Rung, 3> kRungs{{
    {&failcasenoCH, false,
     "Warning - No supported firmware found and chip identification failed.\n\nUnable to "
     "flash.\n\nNo CH340 chip found\n\n **Please make sure you have disconnected all other "
     "devices except mouse and keyboard.\n\nFail count: %i / 3",
     "Warning - No supported firmware found and chip identification failed.\n\nNo CH340 chip "
     "found\n\nConfirm you flash Velmora firmware 20241117 to COM %i.\n\n**Please make sure you "
     "have disconnected all other devices except mouse and keyboard.\n\nFail count: %i / 3"},
    {&failcaseoneCH, false,
     "Warning - No supported firmware found and chip identification failed.\n\nUnable to "
     "flash.\n\nCH340 chip was detected in other COM ports.\n\n **Please make sure you have "
     "disconnected all other devices except mouse and keyboard.\n\nFail count: %i / 3",
     "Warning - No supported firmware found and chip identification failed.\n\nCH340 chip was "
     "detected in other COM ports.\n\nConfirm you flash Velmora firmware 20241117 to COM "
     "%i.\n\n**Please make sure you have disconnected all other devices except mouse and "
     "keyboard.\n\nFail count: %i / 3"},
    {&failcasemorethanoneCH, true,
     "Warning - No supported firmware found and chip identification failed.\n\nUnable to "
     "flash.\n\n%i CH340 chips were detected in other COM ports.\n\n**Please make sure you have "
     "disconnected all other devices except mouse and keyboard.\n\nFail count: %i / 3",
     "Warning - No supported firmware found and chip identification failed.\n\n%i CH340 chips "
     "were detected in other COM ports.\n\nConfirm you flash Velmora firmware 20241117 to COM "
     "%i.\n\n**Please make sure you have disconnected all other devices except mouse and "
     "keyboard.\n\nFail count: %i / 3"},
}};

// `text` with each "%i" replaced by the next of `numbers`, in decimal.
QString fill(const char* text, std::vector<int> numbers) {
    std::string out;
    std::size_t next = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // With {5}, "COM%i" becomes "COM5". Once the numbers run out, a further "%i" is copied as
        // it stands, and so is any other "%".
        if (p[0] == '%' && p[1] == 'i' && next < numbers.size()) {
            out += std::to_string(numbers[next++]);
            ++p;
            continue;
        }
        out += *p;
    }
    return QString::fromStdString(out);
}

QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const char* caption,
                                const QString& text, QMessageBox::StandardButtons buttons) {
    // exec() runs an event loop of its own, so timers, painting and signal notifiers are still
    // served while the box is open. Dismissing a Yes/No box without choosing gives No, so nothing
    // is flashed without an explicit Yes.
    QMessageBox box(icon, QString::fromUtf8(caption), text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The decimal number right after "COM" at the start of `s`; 0 when there is none.
int portNumber(const std::string& s) {
    // Starts behind the three letters of "COM" and stops at the first character that is not a
    // digit: "COM12)" gives 12. The sum is kept in a long long and capped at INT_MAX at each step,
    // so a long row of typed digits cannot overflow.
    long long n = 0;
    for (std::size_t i = 3; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (s[i] - '0'), INT_MAX);
    return static_cast<int>(n);
}

QFont sansFont(double points) {
    QFont font(kFontFamily);
    font.setPointSizeF(points);
    return font;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* centredLabel(QWidget* parent, const QRect& geometry, double points, const QColor& colour) {
    // The parent owns the label and deletes it. Equal minimum and maximum sizes keep it from
    // growing or shrinking with its text.
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setMinimumSize(geometry.size());
    label->setMaximumSize(geometry.size());
    label->setAlignment(Qt::AlignCenter);
    label->setFont(sansFont(points));
    setTextColour(label, colour);
    return label;
}

QIcon drawnIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(kBackground);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(6, 20, 20, 6), kWhite);
    painter.fillRect(QRect(13, 5, 6, 15), kWhite);
    return QIcon(pixmap);
}

} // namespace

// The widgets have to exist before the scan, which writes to the labels and the list. The scan
// blocks this constructor, so the window appears only once all ports have been tried.
UI::UI() {
    InitializeComponent();
    chooseLogPath();
    scanAndList();
    closeSerial();
    button1->setEnabled(true);
}

UI::~UI() = default;

void UI::InitializeComponent() {
    setWindowTitle(kWindowTitle);
    setWindowIcon(drawnIcon());
    // The flags are listed one by one to leave out the maximize button, as the widgets sit at
    // fixed positions.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(682, 273);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);

    label1 = new QLabel("Port : ", this);
    label1->setGeometry(10, 33, 63, 25);
    label1->setFont(sansFont(12));
    setTextColour(label1, kControl);

    comboBox1 = new QComboBox(this);
    // Editable, so that a port missing from the list can be typed in; button1_Click works from the
    // text and not from the selected entry.
    comboBox1->setEditable(true);
    comboBox1->setGeometry(79, 25, 469, 33);
    comboBox1->setFont(sansFont(12));
    QPalette listPalette = comboBox1->palette();
    listPalette.setColor(QPalette::Base, kControl);
    listPalette.setColor(QPalette::Button, kControl);
    listPalette.setColor(QPalette::Text, kControlText);
    listPalette.setColor(QPalette::ButtonText, kControlText);
    comboBox1->setPalette(listPalette);

    button2 = new QPushButton("Search", this);
    button2->setGeometry(576, 25, 94, 33);

    label4 = centredLabel(this, QRect(0, 61, 680, 32), 10.8, kControl);
    label4->setText("auto scanning");
    label4->hide();
    label5 = centredLabel(this, QRect(0, 93, 680, 32), 9, kRed);
    label5->setText("auto scanning");
    label5->hide();

    button1 = new QPushButton("Upload", this);
    button1->setGeometry(115, 125, 450, 52);
    button1->setFont(sansFont(13.8));
    button1->setEnabled(false);

    // Shows the title at first; after a press showResult puts the outcome here.
    label2 = centredLabel(this, QRect(0, 188, 680, 38), 18, kWhite);
    label2->setText(kWindowTitle);

    // The bar covers part of the area of label3, so the code hides it before a hint is shown.
    progressBar1 = new QProgressBar(this);
    progressBar1->setGeometry(115, 216, 450, 34);
    progressBar1->setValue(0);
    progressBar1->hide();

    label3 = centredLabel(this, QRect(0, 226, 680, 31), 9, kRed);
    label3->setText("warning msg");
    label3->hide();

    const std::array<QWidget*, 9> tabOrder{button1, comboBox1,    button2, label1, label2,
                                           label4,  progressBar1, label3,  label5};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(button1, &QPushButton::clicked, this, [this] { button1_Click(); });
    connect(button2, &QPushButton::clicked, this, [this] { button2_Click(); });
}

void UI::scanAndList() {
    comboBox1->clear();
    const int r = initSerial();
    std::printf("scan: %d\n", r);
    std::fflush(stdout);
    if (r == 0) {
        label4->setText(kNothingFound);
        label4->show();
        label5->setText(kCloseMonitors);
        label5->show();
        listNotFound();
    } else {
        // Undoes the coding of initSerial: 1..256 is the port of a panel that answered 901, while
        // a larger number is a port with other firmware plus 700, so 705 means COM5.
        const bool other = r > 256;
        const int n = other ? r - 700 : r;
        label4->setText(fill(other ? kOtherFound : kFound, {n}));
        label4->show();
        listFound(n);
    }
    button1->setEnabled(true);
}

void UI::listFound(int port) {
    const std::string k = "COM" + std::to_string(port);
    std::vector<std::string> listed;
    // Keeps the captions that contain the text "COM" and the number found. Each one kept raises
    // number_CH340, whether or not its text names that chip.
    for (const auto& caption : sky::serialPortCaptions()) {
        if (!contains(caption, k)) continue;
        comboBox1->addItem(QString::fromStdString(caption));
        listed.push_back(caption);
        ++number_CH340;
    }
    for (const auto& name : sky::serialPortNames()) {
        // A name that already stands in a listed caption is not listed again: beside "USB-SERIAL
        // CH340 (COM5)", the plain name COM5 adds nothing. Plain names bring in ports that have no
        // caption.
        const bool inCaption = std::any_of(listed.begin(), listed.end(),
                                           [&](const std::string& c) { return contains(c, name); });
        if (!inCaption && contains(name, k)) comboBox1->addItem(QString::fromStdString(name));
    }
    // The last caption: the captions come first in the list.
    comboBox1->setCurrentIndex(static_cast<int>(listed.size()) - 1);
}

// With no panel found, every port is offered, and only captions that name a CH340 are counted.
// ladder later uses that count to choose its question.
void UI::listNotFound() {
    std::vector<std::string> listed;
    for (const auto& caption : sky::serialPortCaptions()) {
        comboBox1->addItem(QString::fromStdString(caption));
        listed.push_back(caption);
        if (contains(caption, "CH340")) ++number_CH340;
    }
    for (const auto& name : sky::serialPortNames()) {
        const bool inCaption = std::any_of(listed.begin(), listed.end(),
                                           [&](const std::string& c) { return contains(c, name); });
        if (!inCaption) comboBox1->addItem(QString::fromStdString(name));
    }
    // Nothing is preselected, so the user has to pick a port on purpose; an Upload without a
    // choice ends with the request to select one.
    comboBox1->setCurrentIndex(-1);
}

void UI::button2_Click() {
    label2->hide();
    label3->hide();
    label4->hide();
    label5->hide();
    // The scan adds to this count, so it starts again from 0 here.
    number_CH340 = 0;
    scanAndList();
    button1->setEnabled(true);
}

void UI::button1_Click() {
    // Message boxes and the programmer's run process events in the middle of a press, so this
    // could be entered again before the first press is over.
    if (pressing_) return;
    pressing_ = true;
    // Every press empties the log; a log that cannot be opened only goes unwritten.
    log_.open(logpath, std::ios::out | std::ios::trunc);
    button1->setEnabled(false);
    button2->setEnabled(false);
    comboBox1->setEnabled(false);
    label2->hide();
    label3->hide();
    label5->hide();
    progressBar1->setValue(25);
    progressBar1->show();

    const std::string chosen = comboBox1->currentText().toStdString();
    const auto com = chosen.find("COM");
    // Without "COM" in the text there is no port to probe. This early way out also goes through
    // endPress, which enables the controls again and closes the log.
    if (com == std::string::npos) {
        progressBar1->hide();
        showResult(kFailed, kRed);
        showHint(kSelectPort);
        endPress();
        return;
    }
    // From "USB-SERIAL CH340 (COM5)" this takes "COM5)", then portName "COM5" and port 5. In a
    // typed "COM5" there is no ")", and the whole rest becomes the name. The number serves the
    // probes, the name the programmer.
    const std::string fromCom = chosen.substr(com);
    const std::string portName = fromCom.substr(0, fromCom.find(')'));
    const int port = portNumber(fromCom);
    const bool ch340 = contains(chosen, "CH340");
    progressBar1->setValue(50);

    bool go = false;
    // A panel that answers as expected is flashed without a question, other known firmware after
    // one confirmation. Silence, an unknown answer or a port that does not open goes to the
    // ladder.
    switch (checkserial(port)) {
    case 1:
        go = true;
        break;
    case 2:
        go = ask(this, QMessageBox::Question, kOtherFirmwareCaption, kOtherFirmwareText,
                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        if (!go) {
            progressBar1->hide();
            showResult(kCancelled, kYellow);
        }
        break;
    default:
        go = ladder(port, ch340);
        break;
    }
    if (go) flash(port, portName);
    endPress();
}

// Decides whether a port without a known answer may be flashed; true means go ahead. A chosen
// caption that names a CH340 leads straight to an offer. Otherwise the first two presses are
// refused and the third brings the offer, so that the user checks the cables and blocking programs
// first. Each way that returns false has already shown its result.
bool UI::ladder(int port, bool ch340) {
    const auto offer = [&](const QString& text) {
        return ask(this, QMessageBox::Warning, kLadderCaption, text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    const auto cancelled = [&](const char* hint) {
        progressBar1->hide();
        showResult(kCancelled, kYellow);
        if (hint != nullptr) showHint(hint);
        return false;
    };
    // cancelled() always returns false, so the whole expression is true only after a Yes; after a
    // No it has the side effect of showing the result.
    if (ch340 && number_CH340 == 1)
        return offer(fill(kOfferOneCh340, {port})) || cancelled(nullptr);
    if (ch340 && number_CH340 > 1)
        return offer(fill(kOfferManyCh340, {number_CH340, port})) || cancelled(nullptr);

    // Reached when the chosen text does not name a CH340, or when none was counted.
    const Rung& rung = kRungs[static_cast<std::size_t>(std::min(number_CH340, 2))];
    int& counter = *rung.counter;
    ++counter;
    std::vector<int> named;
    if (rung.namesCount) named.push_back(number_CH340);
    // The first press shows "1 / 3" and the second "2 / 3"; both end here. The third makes the
    // counter 3 and goes on to the offer.
    if (counter < kFailLimit) {
        std::vector<int> numbers = named;
        numbers.push_back(counter);
        ask(this, QMessageBox::Warning, kLadderCaption, fill(rung.refusal, numbers),
            QMessageBox::Ok);
        progressBar1->hide();
        showResult(kFailed, kRed);
        showHint(kCloseMonitors);
        return false;
    }
    // After a No the counter stays at 3, and the next press raises it to 4. Setting it back keeps
    // it at the limit, so that press brings the offer again.
    counter = kFailLimit;
    std::vector<int> numbers = named;
    // The order follows the marks in the offer's text: with two chips counted and COM5 chosen, the
    // third rung gets {2, 5, 3}.
    numbers.push_back(port);
    numbers.push_back(kFailLimit);
    if (!offer(fill(rung.offer, numbers))) return cancelled(kSendLog);
    // After a Yes the count goes on from 1, not 0: the next press on this rung is refused with "2
    // / 3", and the one after it brings the offer again.
    counter = 1;
    return true;
}

// Runs the programmer on the chosen port, writes its report to the log and shows the outcome.
// checkserial has closed the port by now, so the programmer can open it, and checkbuilddate opens
// it again only after the programmer has ended.
void UI::flash(int port, const std::string& portName) {
    progressBar1->setValue(75);
    const auto program = programmerPath(programfile);
    // The window keeps painting while the programmer runs; clicks wait until it has ended.
    const ProgrammerRun run = runProgrammer(
        program, programmerArguments(programfile, portName, firmwarepath), programmerTimeout,
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    log_ << run.report;
    if (!run.started)
        log_ << "\nfwloader: the programmer could not be started: " << program.string() << "\n";
    if (run.timedOut)
        log_ << "\nfwloader: the programmer had not ended after "
             << std::chrono::duration_cast<std::chrono::seconds>(programmerTimeout).count()
             << " s and was stopped.\n";
    else if (run.started && run.exitStatus != 0)
        log_ << "\nfwloader: the programmer ended with status " << run.exitStatus << ".\n";
    // Puts the report in the file before the date probe and the message boxes, which can take a
    // while.
    log_.flush();

    switch (judgeReport(run)) {
    case Verdict::ReadBack: {
        // The programmer's own report is not enough for success: the panel has to answer with the
        // expected build date. No answer gives 0, which differs from it and so counts as a
        // failure.
        const int date = checkbuilddate(port);
        if (date != kSupportedBuildDate) {
            log_ << "\nfwloader: after flashing, the panel reported the build date " << date
                 << " (0: no answer).\n";
            countedFailure();
            return;
        }
        progressBar1->hide();
        showResult(kSuccess, kGreenYellow);
        ask(this, QMessageBox::Question, kSuccess, kSuccessText, QMessageBox::Ok);
        // Only noted here, because pressing_ is still set and closeEvent would turn a close away;
        // endPress carries it out.
        closeAfterPress_ = true;
        return;
    }
    // Leaves the fail counter alone, so this outcome does not bring the request for the log file
    // nearer.
    case Verdict::VerificationError:
        progressBar1->hide();
        showResult(kFailed, kRed);
        showHint(kVerification);
        return;
    case Verdict::Failure:
        countedFailure();
        return;
    }
}

void UI::countedFailure() {
    ++fail;
    progressBar1->hide();
    showResult(kFailed, kRed);
    // The first and second failures show kCloseIde, the third shows kSendLog and sets the counter
    // to 1. From there every second failure shows kSendLog: the fourth makes it 2, the fifth 3.
    if (fail < kFailLimit) {
        showHint(kCloseIde);
    } else {
        showHint(kSendLog);
        fail = 1;
    }
}

void UI::showResult(const char* text, const QColor& colour) {
    label2->setText(QString::fromUtf8(text));
    setTextColour(label2, colour);
    label2->show();
}

void UI::showHint(const char* text) {
    label3->setText(QString::fromUtf8(text));
    label3->show();
}

// Every way out of a started press ends here.
void UI::endPress() {
    button1->setEnabled(true);
    button2->setEnabled(true);
    comboBox1->setEnabled(true);
    log_.close();
    // Closing a log that never opened sets the stream's error state; clearing it gives the next
    // press a fresh start.
    log_.clear();
    // Has to come before close(): with pressing_ still set, closeEvent would ignore the close and
    // only note it again.
    pressing_ = false;
    if (std::exchange(closeAfterPress_, false)) close();
}

void UI::closeEvent(QCloseEvent* event) {
    // A close while a press runs (the programmer is busy with the panel) waits for its end.
    if (pressing_) {
        // Kept for endPress, so a termination signal or a click on the close button during a flash
        // is delayed and not lost.
        closeAfterPress_ = true;
        event->ignore();
        return;
    }
    event->accept();
    // A window can receive more than one close event; the flag lets the bridge be started and
    // closed() be emitted only once.
    if (closedRun_) return;
    closedRun_ = true;
    CLOSED();
    emit closed();
}

// Reached through closeEvent alone, so a second instance that was refused, which never creates
// this window, does not start the bridge.
void UI::CLOSED() {
    // Whatever the outcome, the bridge takes the panel again; nothing is shown or examined.
    sky::CreateProcessW(programfile / kBridgeProgram, {kRelaunchArgument});
}

} // namespace STOCKFIRMWAREUPDATER
