/*
 * Builds and runs the bridge's window, with an install page, a main page with FCU and EFIS tabs,
 * and a tray icon. One table gives the controls their place, look and first visibility; a second
 * ties the choice buttons to a setting, its file and its side effects. User actions store shared
 * atomic flags and then wake the workers, which act on them in their own threads. The first switch
 * to the main page starts both workers, later ones resume them. Closing asks the workers to stop,
 * shuts the panel down and emits closed once.
 */
#include "bridge/app/window.h"

#include "bridge/app/installer_handover.h"
#include "bridge/app/log.h"
#include "bridge/app/marshal.h"
#include "bridge/app/panel_control.h"
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/supervision.h"
#include "bridge/app/widgets.h"
#include "bridge/app/workers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string_view>

// While this is 1, the supervision worker sleeps instead of doing its pass, unless auto start and
// the simulator are both on.
std::atomic<std::int32_t> minimized{0};
// 1 while the EFIS tab is open; showPanelFound reads it to decide which choices a newly found
// panel brings up.
std::atomic<std::int32_t> EFIS_tab_status{0};
std::atomic<std::int32_t> startup{0};

// Has an effect only before MyForm_Load runs, which reads the flag once after the first show.
void startupset() {
    startup = 1;
}

namespace {

// Null before the form is constructed and after it is destroyed, so callers of instance() must be
// ready for null.
MyForm* theInstance = nullptr;

constexpr int kClientWidth = 597;
constexpr int kClientHeight = 335;

constexpr const char* kTrayTooltip = "Velmora MSFS 2020/2024 RWK";
constexpr const char* kBalloonTitle = "Velmora";
constexpr const char* kBalloonText = "MSFS 2020/2024 RWK is currently operating in the "
                                     "background.\nYou can access it through the System Tray.";
constexpr int kBalloonMs = 300;
// Desktop trays that keep a balloon for a minimum time raise anything shorter to ten seconds;
// a tray that honours any time would drop 300 ms before a word of it is read.
constexpr int kBalloonMinimumMs = 10000;

// Colours as 0xAARRGGBB; 0 leaves the toolkit's colour (or a transparent background).
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kYellow = 0xffffff00;
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kLightGray = 0xffd3d3d3;
constexpr std::uint32_t kTitleGrey = 0xff4b5b6a; // (75, 91, 106)
constexpr std::uint32_t kPanelGrey = 0xffe6e6e6; // (230, 230, 230)
constexpr std::uint32_t kSteelBlue = 0xff4682b4;

// The order matters: make uses the value as an index into its alignment array.
enum class Align { Left, Centre, TopRight };

// One control of the window: where it sits, what it says and whether it shows at start.
struct ControlSpec {
    // Key for spec() and also the widget's object name; it must be unique, since the first
    // matching row wins.
    std::string_view name;
    int x, y, w, h;
    std::string_view text;
    double points; // 0: the toolkit's font
    bool bold;
    std::uint32_t foreground;
    std::uint32_t background;
    Align align;
    // When set, w and h are only starting values: adjustSize replaces them and a label does not
    // wrap. So label6, listed as 150 by 30, ends up as large as its text at 14 points.
    bool sizedToText;
    bool shownAtStart;
};

// clang-format off
constexpr std::array<ControlSpec, 40> kControls{{
    // Both pages.
    {"movedialog",      0,   0,   521, 26, "", 0, false, 0, 0, Align::Left, false, true},
    {"Minimize_button", 535, 3,   30,  30, "", 0, false, 0, 0, Align::Left, false, true},
    {"Close_button",    564, 3,   32,  30, "", 0, false, 0, 0, Align::Left, false, true},
    {"label6",          433, 59,  150, 30, "2020 / 2024", 14, false, kWhite, kTitleGrey, Align::Left, true, true},
    {"Versionnumber",   0,   315, 150, 26, "", 10.2, false, kWhite, 0, Align::Left, false, true},
    {"label2",          470, 130, 14,  16, "1", 0, false, 0, 0, Align::Left, false, false},
    // Install page.
    {"WASM_label1",     0,   114, 596, 30, "Velmora RWK will install necessary plugins to your MSFS Community folder.", 10.2, false, kWhite, 0, Align::Centre, false, true},
    {"Caution",         0,   138, 596, 20, "Caution: Verify the correct Communityy location or modify before install.", 10.2, false, kYellow, 0, Align::Centre, false, true},
    {"Verify",          50,  155, 496, 30, "Please verify or locate in the folloing section:", 10.8, true, kYellow, 0, Align::Centre, false, true},
    {"label3",          10,  166, 50,  35, "MSFS 2020", 9, false, kWhite, 0, Align::Left, false, true},
    {"WindowsStore",    180, 180, 131, 22, "Windows Store", 9, false, kWhite, 0, Align::Left, false, true},
    {"Steam",           352, 180, 72,  22, "Steam", 9, false, kWhite, 0, Align::Left, false, true},
    {"Path",            50,  200, 487, 32, "", 9, false, 0, kSteelBlue, Align::Left, false, true},
    {"Fileexplorer",    546, 200, 39,  32, "...", 7.8, false, 0, 0, Align::Left, false, true},
    {"label5",          50,  233, 496, 20, "Can't locate Appdata folder. Please manually select the path.", 10.8, true, kYellow, 0, Align::Centre, false, true},
    {"label4",          10,  238, 50,  35, "MSFS 2024", 9, false, kWhite, 0, Align::Left, false, true},
    {"radioButton1",    180, 253, 131, 22, "Windows Store", 9, false, kWhite, 0, Align::Left, false, true},
    {"radioButton2",    352, 253, 72,  22, "Steam", 9, false, kWhite, 0, Align::Left, false, true},
    {"textBox1",        50,  273, 487, 32, "", 9, false, 0, kSteelBlue, Align::Left, false, true},
    {"button1",         546, 273, 39,  32, "...", 7.8, false, 0, 0, Align::Left, false, true},
    {"install_progress",150, 310, 360, 23, "", 0, false, 0, kWhite, Align::Left, false, true},
    {"Install",         518, 310, 68,  23, "Install", 7.2, false, 0, 0, Align::Left, false, true},
    {"foldernotfound",  151, 314, 106, 16, "Folder\u00a0not\u00a0found.", 7.8, false, kRed, kPanelGrey, Align::Left, true, false},
    // Main page.
    {"FCU_tab",         0,   105, 190, 31, "", 0, false, 0, 0, Align::Left, false, false},
    {"EFIS_tab",        190, 105, 190, 31, "", 0, false, 0, 0, Align::Left, false, false},
    {"Default",         26,  176, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"to_conf",         26,  210, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"FD",              26,  243, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"LS",              26,  275, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"efis_both",       24,  168, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"efis_capt",       125, 168, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"efis_fo",         268, 168, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"efis_def",        24,  238, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"efis_alt",        170, 238, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"HardwareLED",     524, 140, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"EFIS_LED",        524, 174, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"AddonLED",        524, 208, 22,  22, "", 0, false, 0, 0, Align::Left, false, false},
    {"Reset",           419, 241, 138, 62, "", 0, false, 0, 0, Align::Left, false, false},
    {"checkBox1",       430, 308, 152, 26, "Auto Start RWK", 10.8, false, kLightGray, 0, Align::Left, true, false},
    {"firmwareversion", 106, 315, 274, 26, "FCU Firmware build date: ", 10.2, false, kWhite, 0, Align::TopRight, false, false},
}};
// clang-format on

const ControlSpec& spec(std::string_view name) {
    for (const auto& row : kControls)
        if (row.name == name) return row;
    std::abort(); // a control without a row is a programming error caught by every start
}

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The palette is copied, changed and set back, so the roles of a colour given as 0 keep the
// toolkit's values.
void applyLook(QWidget* w, const ControlSpec& row) {
    w->setObjectName(qtext(row.name));
    w->setGeometry(row.x, row.y, row.w, row.h);
    if (row.points > 0) w->setFont(windowFont(row.points, row.bold));
    QPalette pal = w->palette();
    if (row.foreground != 0) {
        // The colour of the control's own words only.  The Text role stays with Base: the
        // style draws an option's dot and a box's check mark with it on a Base-coloured
        // ground, and white words must not make a white dot.
        const QColor fg = QColor::fromRgba(row.foreground);
        for (auto role : {QPalette::WindowText, QPalette::ButtonText}) pal.setColor(role, fg);
    }
    if (row.background != 0) {
        const QColor bg = QColor::fromRgba(row.background);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            pal.setColor(role, bg);
        // A plain label does not paint its Window colour by itself; without this its background
        // colour would not show.
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    w->setVisible(row.shownAtStart);
}

// Creates a widget from its table row; the parent owns it. The text is set only for labels and
// buttons, decided at compile time, because QPlainTextEdit and QProgressBar have no setText.
template <typename T> T* make(QWidget* parent, std::string_view name) {
    const ControlSpec& row = spec(name);
    auto* w = new T(parent);
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
        w->setText(qtext(row.text));
    applyLook(w, row);
    if constexpr (std::is_base_of_v<QLabel, T>) {
        // Indexed by Align, so the entries stand in the order Left, Centre, TopRight.
        constexpr std::array<Qt::Alignment, 3> kAlign{
            Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter, Qt::AlignTop | Qt::AlignRight};
        w->setAlignment(kAlign[static_cast<std::size_t>(row.align)]);
        w->setWordWrap(!row.sizedToText); // fixed-size labels wrap their text
    }
    // Comes after the text, font and wrapping are set, since the fitted size depends on all three.
    if (row.sizedToText) w->adjustSize();
    return w;
}

// What selecting a choice does besides storing it; choiceSelected turns it into a flag before it
// wakes the simulator worker.
enum class Extra { None, EfisCopy, SelectorChanged };

} // namespace

// One choice of the main page: the setting it selects, the file that keeps it, and what
// else selecting it does.
struct MyForm::ChoiceRow {
    // A pointer to member, so the static table needs no widget addresses and can exist before the
    // form does.
    ImageButton* MyForm::*control;
    // Its address also identifies the choice set: rows with the same setting exclude each other.
    std::atomic<std::int32_t>* setting;
    std::int32_t value;
    std::filesystem::path* file;
    Extra extra;
    // True leaves the keyboard focus where it is instead of moving it to the version label.
    bool keepsFocus;
};

namespace {

const std::array<MyForm::ChoiceRow, 9>& choiceRows();

} // namespace

MyForm::MyForm() {
    theInstance = this;
    setObjectName("MyForm");
    setWindowTitle(kWindowTitle);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowIcon(programIcon());

    // Must come before the settings are read below, since it decides where their paths point.
    // Likewise the controls must exist before connectHandlers connects them.
    chooseSettingsFolder();
    logStart();
    buildLayout();
    connectHandlers();

    autostart = readSettingValue(auto_path_s);
    // The handler is already connected, so this runs it and writes the same 1 back to the file. A
    // stored value other than 1 leaves the box unchecked.
    if (autostart == 1) checkBox1->setChecked(true);

    buildTray();
    WASMINSTALL(1);
}

MyForm::~MyForm() {
    // Clears the pointer only while it still names this form, so a form created later keeps its
    // own entry.
    if (theInstance == this) theInstance = nullptr;
}

MyForm* MyForm::instance() {
    return theInstance;
}

void MyForm::buildLayout() {
    // The controls are siblings, and a later one lies above an earlier one where they overlap.
    // foldernotfound, for example, sits inside the area of install_progress and is visible there
    // only because it is made after it.
    movedialog = make<QLabel>(this, "movedialog");
    // The label is the handle for dragging the frameless window; its mouse events go through
    // eventFilter first.
    movedialog->installEventFilter(this);
    Minimize_button = make<ImageButton>(this, "Minimize_button");
    Close_button = make<ImageButton>(this, "Close_button");
    label6 = make<QLabel>(this, "label6");
    Versionnumber = make<QLabel>(this, "Versionnumber");
    Versionnumber->setText("Version " + qtext(version));
    label2 = make<QLabel>(this, "label2");

    WASM_label1 = make<QLabel>(this, "WASM_label1");
    Caution = make<QLabel>(this, "Caution");
    Verify = make<QLabel>(this, "Verify");
    label3 = make<QLabel>(this, "label3");
    WindowsStore = make<ManualOptionButton>(this, "WindowsStore");
    Steam = make<ManualOptionButton>(this, "Steam");
    Path = make<QPlainTextEdit>(this, "Path");
    Fileexplorer = make<QPushButton>(this, "Fileexplorer");
    label5 = make<QLabel>(this, "label5");
    label4 = make<QLabel>(this, "label4");
    radioButton1 = make<ManualOptionButton>(this, "radioButton1");
    radioButton2 = make<ManualOptionButton>(this, "radioButton2");
    textBox1 = make<QPlainTextEdit>(this, "textBox1");
    button1 = make<QPushButton>(this, "button1");
    install_progress = make<QProgressBar>(this, "install_progress");
    Install = make<QPushButton>(this, "Install");
    foldernotfound = make<QLabel>(this, "foldernotfound");
    // Radio buttons with the same parent exclude each other by default, which would tie the MSFS
    // 2020 pair to the MSFS 2024 pair.
    for (auto* option : {WindowsStore, Steam, radioButton1, radioButton2})
        option->setAutoExclusive(false);
    for (auto* box : {Path, textBox1}) {
        box->setFrameShape(QFrame::NoFrame);
        // A 32-pixel box has no room for scroll bars: a long path scrolls inside it with the
        // cursor, as in a one-line text box.
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    install_progress->setTextVisible(false);

    FCU_tab = make<ImageButton>(this, "FCU_tab");
    EFIS_tab = make<ImageButton>(this, "EFIS_tab");
    Default = make<ImageButton>(this, "Default");
    to_conf = make<ImageButton>(this, "to_conf");
    FD = make<ImageButton>(this, "FD");
    LS = make<ImageButton>(this, "LS");
    efis_both = make<ImageButton>(this, "efis_both");
    efis_capt = make<ImageButton>(this, "efis_capt");
    efis_fo = make<ImageButton>(this, "efis_fo");
    efis_def = make<ImageButton>(this, "efis_def");
    efis_alt = make<ImageButton>(this, "efis_alt");
    HardwareLED = make<ImageButton>(this, "HardwareLED");
    EFIS_LED = make<ImageButton>(this, "EFIS_LED");
    AddonLED = make<ImageButton>(this, "AddonLED");
    Reset = make<ImageButton>(this, "Reset");
    checkBox1 = make<QCheckBox>(this, "checkBox1");
    firmwareversion = make<QLabel>(this, "firmwareversion");

    // Lamps only indicate: disabled, they take no clicks, and ImageButton paints its image the
    // same way in either state.
    for (auto* lamp : {HardwareLED, EFIS_LED, AddonLED}) {
        lamp->setEnabled(false);
        lamp->setImage(picture(Picture::GREEN));
    }
    // Button groups are exclusive by default, so checking a choice unchecks the one before it in
    // its set. Separate groups keep an EXPED choice from disturbing an EFIS one.
    expedChoices_ = new QButtonGroup(this);
    efisSideChoices_ = new QButtonGroup(this);
    selectorChoices_ = new QButtonGroup(this);
    for (const auto& row : choiceRows()) {
        ImageButton* choice = this->*row.control;
        // The handlers hang on toggled, which a button that is not checkable does not emit.
        choice->setCheckable(true);
        // A setting other than the two named here falls into the selector group, so a new choice
        // set needs its own branch.
        QButtonGroup* group = row.setting == &EXPEDSTATUS     ? expedChoices_
                              : row.setting == &efis_c_status ? efisSideChoices_
                                                              : selectorChoices_;
        group->addButton(choice);
    }

    // Labels take no focus by default; focusVersionLabel depends on this one accepting it.
    Versionnumber->setFocusPolicy(Qt::StrongFocus);
}

void MyForm::buildTray() {
    notifyIcon1 = new QSystemTrayIcon(programIcon(), this);
    notifyIcon1->setToolTip(kTrayTooltip);
    contextMenuStrip1 = new QMenu(this);
    quitToolStripMenuItem = contextMenuStrip1->addAction("Quit");
    notifyIcon1->setContextMenu(contextMenuStrip1);
    connect(notifyIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a request for the context menu, must not bring the window
                // back.
                if (reason == QSystemTrayIcon::Trigger) noti_singleclick();
            });
    connect(quitToolStripMenuItem, &QAction::triggered, this, [this] { closeLikeCloseButton(); });
    notifyIcon1->show();
}

void MyForm::connectHandlers() {
    // The title-strip buttons show their picture only while held down and act on release.
    connect(Minimize_button, &QAbstractButton::pressed, this,
            [this] { Minimize_button->setImage(picture(Picture::minimize_photo)); });
    connect(Minimize_button, &QAbstractButton::released, this, [this] {
        Minimize_button->clearImage();
        focusVersionLabel();
        hideToTray();
    });
    connect(Close_button, &QAbstractButton::pressed, this,
            [this] { Close_button->setImage(picture(Picture::close_photo)); });
    connect(Close_button, &QAbstractButton::released, this, [this] {
        Close_button->clearImage();
        focusVersionLabel();
        closeLikeCloseButton();
    });
    connect(Reset, &QAbstractButton::pressed, this, [this] { RESET_DOWN(); });
    connect(Reset, &QAbstractButton::released, this, [this] { RESET_UP(); });
    connect(FCU_tab, &QAbstractButton::clicked, this, [this] { FCU_tab_Click(); });
    connect(EFIS_tab, &QAbstractButton::clicked, this, [this] { EFIS_tab_Click(); });
    // Toggled rather than clicked, so that a choice checked from code, as in EXPEDpreviousstatus,
    // runs the same handler. The button that loses its check also emits toggled, with false, and
    // is ignored.
    for (const auto& row : choiceRows()) {
        // The row is captured by reference, which holds because the table is a static that
        // outlives the form.
        connect(this->*row.control, &QAbstractButton::toggled, this, [this, &row](bool on) {
            if (on) choiceSelected(row);
        });
    }
    connect(checkBox1, &QCheckBox::toggled, this, [](bool on) {
        autostart = on ? 1 : 0;
        writeSettingValue(auto_path_s, autostart);
    });
}

namespace {

const std::array<MyForm::ChoiceRow, 9>& choiceRows() {
    // Built at first use and then kept at one address, which the captured references and the
    // comparison in showChoiceSelected rely on. The values are also what the files hold, so
    // changing one changes the meaning of saved settings: efis_alt is kept as 1 in efis_spath.
    static const std::array<MyForm::ChoiceRow, 9> rows{{
        {&MyForm::Default, &EXPEDSTATUS, 0, &expedpath, Extra::None, false},
        {&MyForm::FD, &EXPEDSTATUS, 1, &expedpath, Extra::None, false},
        {&MyForm::LS, &EXPEDSTATUS, 2, &expedpath, Extra::None, false},
        {&MyForm::to_conf, &EXPEDSTATUS, 3, &expedpath, Extra::None, true},
        {&MyForm::efis_both, &efis_c_status, 0, &efis_cpath, Extra::EfisCopy, false},
        {&MyForm::efis_capt, &efis_c_status, 1, &efis_cpath, Extra::None, false},
        {&MyForm::efis_fo, &efis_c_status, 2, &efis_cpath, Extra::None, false},
        {&MyForm::efis_def, &efis_s_status, 0, &efis_spath, Extra::SelectorChanged, false},
        {&MyForm::efis_alt, &efis_s_status, 1, &efis_spath, Extra::SelectorChanged, false},
    }};
    return rows;
}

} // namespace

// ---- Pages and workers -----------------------------------------------------------------

void MyForm::changetoscreentwo() {
    // Switches from the install page to the main page. The stored choices are loaded before the
    // workers are started or resumed, so both find them in place.
    setBackground(Picture::FCU_bkg);
    EFIS_tab_status = 0; // the main page opens on its FCU tab
    setShownAll({WASM_label1, Verify, Caution, install_progress, Path, Install, Fileexplorer,
                 foldernotfound, WindowsStore, Steam, label5, radioButton1, radioButton2, label4,
                 label3, button1, textBox1},
                false);
    setShownAll({FD, Default, to_conf, LS, Reset, checkBox1, AddonLED, HardwareLED, EFIS_LED,
                 FCU_tab, EFIS_tab},
                true);
    // Provisional: on the first visit startSERIALTESTING replaces it with the module's real state.
    setLamp(Lamp::EFIS_LED, true);
    EXPEDpreviousstatus();
    if (MSFStrend_on == 0) {
        startMSFSworker();
    } else {
        MSFSstartloop = 1;
        wakeWorker(Worker::MSFSworker);
    }
    if (SERIALtrend_on == 0) {
        startSERIALTESTING();
    } else {
        // Set before the wake-up, because OnDoWork1 tests the flag during its pass; woken while
        // still paused, it would sleep for another full period.
        SERIALstartloop = 1;
        wakeWorker(Worker::SERIALSTATUS);
    }
}

void MyForm::startMSFSworker() {
    // Set here rather than left to the new thread, so a second page switch cannot start a second
    // worker.
    MSFStrend_on = 1;
    // Let in before the thread starts: a worker that found itself paused would sleep its
    // whole period, and a wake-up given before its wait began would not reach it.
    MSFSstartloop = 1;
    startWorker(Worker::MSFSworker, OnDoWork);
}

void MyForm::startSERIALTESTING() {
    // This search is over before the supervision worker starts, so the worker begins with a port
    // result already stored and the two do not compete for the link.
    firstPanelDiscovery();
    const int port = connectedPort;
    // Only 1 to 256 are ports. A result of 4 lights the panel lamp, while 600, the code for newer
    // firmware, leaves it dark.
    const bool found = port >= 1 && port <= 256;
    if (found) {
        hardwareconnected = 1;
        // The simulator worker started before the discovery and may be waiting without the
        // panel: woken, it watches the port from now on instead of from the end of its wait.
        wakeWorker(Worker::MSFSworker);
    }
    setLamp(Lamp::HardwareLED, found);
    setLamp(Lamp::EFIS_LED, EFIS_connected == 1);
    setBackground(Picture::FCU_bkg);
    setShownAll({FCU_tab, EFIS_tab}, true);
    SERIALtrend_on = 1;
    SERIALstartloop = 1; // before the thread starts, as the simulator worker's
    // OnDoWork1 can return by itself, for example when the user accepts the firmware installer.
    // The completion is passed to the window thread because it closes the window, and widgets may
    // be touched only there.
    startWorker(Worker::SERIALSTATUS, OnDoWork1,
                [] { runOnWindowThread([](MyForm& form) { form.RunWorkerCompleted1(); }); });
}

void MyForm::EXPEDpreviousstatus() {
    // Only the EXPED choice is checked here, as the page opens on the FCU tab; the two EFIS values
    // are just loaded, and EFIS_tab_Click shows them. A stored value outside 0 to 3 matches no row
    // and checks nothing.
    EXPEDSTATUS = readSettingValue(expedpath);
    for (const auto& row : choiceRows()) {
        if (row.setting == &EXPEDSTATUS && row.value == EXPEDSTATUS) {
            (this->*row.control)->setChecked(true); // runs the choice's handler
        }
    }
    efis_s_status = readSettingValue(efis_spath);
    efis_c_status = readSettingValue(efis_cpath);
}

// ---- Choices ---------------------------------------------------------------------------

ImageButton* MyForm::choiceControl(const ChoiceRow& row) const {
    return this->*row.control;
}

void MyForm::showChoiceSelected(const ChoiceRow& row) {
    // Rows are compared by address, so the argument must come from choiceRows() and not be a copy.
    // Selecting FD marks FD and clears Default, LS and to_conf, and leaves the EFIS sets alone.
    for (const auto& other : choiceRows()) {
        if (other.setting != row.setting) continue;
        if (&other == &row) {
            choiceControl(other)->setImage(picture(Picture::RED));
        } else {
            choiceControl(other)->clearImage();
        }
    }
}

// Runs for a click and for a choice checked from code. The setting and the flags are stored before
// the wake-up, so the woken worker finds them; the file is written last. Selecting efis_both
// stores 0 in efis_c_status, may request the copy, and then saves 0 in efis_cpath.
void MyForm::choiceSelected(const ChoiceRow& row) {
    if (!row.keepsFocus) focusVersionLabel();
    showChoiceSelected(row);
    *row.setting = row.value;
    // With the simulator off the choice is still stored, but no copy is requested, and none is
    // kept for later.
    if (row.extra == Extra::EfisCopy && MSFSON == 1) EFIS_both_requested = 1;
    if (row.extra == Extra::SelectorChanged) s_changed = 1;
    wakeWorker(Worker::MSFSworker);
    writeSettingValue(*row.file, row.value);
}

// Shows the stored value of one choice set as selected without running its handler: a tab
// only shows what is stored.
void MyForm::showStoredChoice(const std::atomic<std::int32_t>& setting) {
    // The setting comes by reference because its address picks the set and its value picks the
    // row. A value without a row leaves the buttons as they were.
    for (const auto& row : choiceRows()) {
        if (row.setting != &setting || row.value != setting) continue;
        ImageButton* choice = choiceControl(row);
        // Silences this button only. The group still unchecks the previous one, whose
        // toggled(false) the handler ignores, so no file is written and no worker is woken.
        const QSignalBlocker quiet(choice);
        choice->setChecked(true);
        showChoiceSelected(row);
    }
}

// ---- Tabs, title strip, RESET ----------------------------------------------------------

void MyForm::EFIS_tab_Click() {
    setBackground(Picture::label1);
    EFIS_tab_status = 1;
    // Without the EFIS module the tab shows none of its choices; showPanelFound brings them up if
    // the module is found while the tab is open.
    setShownAll({efis_both, efis_capt, efis_fo, efis_def, efis_alt}, EFIS_connected == 1);
    setShownAll({FD, Default, to_conf, LS}, false);
    showStoredChoice(efis_s_status);
    showStoredChoice(efis_c_status);
    focusVersionLabel();
}

void MyForm::FCU_tab_Click() {
    setBackground(Picture::FCU_bkg);
    EFIS_tab_status = 0;
    setShownAll({efis_both, efis_capt, efis_fo, efis_def, efis_alt}, false);
    setShownAll({FD, Default, to_conf, LS}, true);
    showStoredChoice(EXPEDSTATUS);
    focusVersionLabel();
}

// The work is done on the press; the release only restores the button. rescanRequested makes the
// supervision worker search again even if hardwarecheckfail has moved off 2 by its next pass. The
// flags are all set before wakeWorkers, so the woken workers see them. The panel lamp turns green
// again once a port is found.
void MyForm::RESET_DOWN() {
    for (auto lamp : {Lamp::HardwareLED, Lamp::EFIS_LED, Lamp::AddonLED}) setLamp(lamp, false);
    Reset->setImage(picture(Picture::RESET_photo));
    old_aircraft = 999;
    hardwarecheckfail = 2;
    rescanRequested = 1;
    resetDISPLAY_requested = 1;
    wakeWorkers();
}

void MyForm::RESET_UP() {
    focusVersionLabel();
    Reset->clearImage();
}

bool MyForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != movedialog) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: { // dialog_DOWN
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging = true;
            // A position in the label, which sits at (0, 0) of a frameless window, so it is also
            // the position in the window. Pressed at (100, 10) and dragged to screen point (900,
            // 410), the window moves to (800, 400).
            offset = mouse->position().toPoint();
        }
        // True ends the handling here, so the label itself does not see the event.
        return true;
    }
    case QEvent::MouseMove: // dialog_MOVE
        if (dragging) move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - offset);
        return true;
    case QEvent::MouseButtonRelease: // dialog_UP
        dragging = false;
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- Tray ------------------------------------------------------------------------------

void MyForm::hideToTray() {
    // Set directly as well as in changeEvent, which is reached only when the state changes; a
    // window already minimized would report nothing.
    minimized = 1;
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
    ++balloonsShown_;
    notifyIcon1->showMessage(kBalloonTitle, kBalloonText, QSystemTrayIcon::Information,
                             std::max(kBalloonMs, kBalloonMinimumMs));
}

void MyForm::noti_singleclick() {
    // Clears the minimized bit alone, so the other state bits survive the stay in the tray.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    minimized = 0;
}

void MyForm::MINI() {
    hideToTray();
}

void MyForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) { // MyForm_Resize
        // Minimized sets the flag and a normal window clears it; a maximized one leaves it as it
        // was.
        if (windowState() & Qt::WindowMinimized) {
            minimized = 1;
        } else if (!(windowState() & Qt::WindowMaximized)) {
            minimized = 0;
        }
    }
    QWidget::changeEvent(event);
}

// ---- Start, close and shutdown ---------------------------------------------------------

void MyForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again with each return from the tray, but the load step may run only once.
    if (loaded_) return;
    loaded_ = true;
    // After the window has appeared, as the first Shown event of the platform comes.
    QTimer::singleShot(0, this, [this] { MyForm_Load(); });
}

void MyForm::MyForm_Load() {
    // Without startupset the window simply stays open. With it, the window goes to the tray when
    // auto start is on and closes when it is off.
    if (startup != 1) return;
    if (autostart == 1) {
        minimized = 1;
        hideToTray();
    } else {
        close();
    }
}

void MyForm::shutdownSequence() {
    panelShutdownSequence();
}

void MyForm::closeLikeCloseButton() {
    // close() leads through closeEvent to MyForm_FormClosed, which repeats both steps, so each has
    // to tolerate a second call.
    askWorkersToStop(); // none takes the panel again once it is dark
    shutdownSequence();
    close();
}

// Called once OnDoWork1 has returned; closeEvent then does the rest of the shutdown.
void MyForm::RunWorkerCompleted1() {
    close();
}

void MyForm::closeEvent(QCloseEvent* event) {
    event->accept();
    MyForm_FormClosed();
}

void MyForm::MyForm_FormClosed() {
    // The workers hear first that the program ends: one that waits for a prompt's answer
    // then takes the box's going away for no answer at all.
    askWorkersToStop();
    dropWorkerPrompts(*this);
    shutdownSequence();
    notifyIcon1->hide();
    // The steps above may run again on a further close, but receivers of closed get the signal
    // once.
    if (closedOnce_) return;
    closedOnce_ = true;
    emit closed();
}

// ---- Drawing and small helpers ---------------------------------------------------------

void MyForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), picture(background_));
}

void MyForm::setBackground(Picture which) {
    background_ = which;
    // Only queues a repaint, and paintEvent reads background_ when it runs, so several changes in
    // one handler cost one drawing.
    update();
}

ImageButton* MyForm::lampControl(Lamp which) const {
    // Indexed by the value of Lamp, so the array must keep that enum's order.
    const std::array<ImageButton*, 3> lamps{HardwareLED, EFIS_LED, AddonLED};
    return lamps[static_cast<std::size_t>(which)];
}

void MyForm::setLamp(Lamp which, bool green) {
    // The image is the lamp's whole state: a null pixmap means dark, and lampGreen reads it back
    // from there.
    lampControl(which)->setImage(green ? picture(Picture::GREEN) : QPixmap());
}

bool MyForm::lampGreen(Lamp which) const {
    return lampControl(which)->hasImage();
}

void MyForm::setShownAll(std::initializer_list<QWidget*> widgets, bool shown) {
    for (QWidget* w : widgets) w->setVisible(shown);
}

void MyForm::focusVersionLabel() {
    // Moves the focus off the control just used to a label that has no action of its own.
    Versionnumber->setFocus(Qt::OtherFocusReason);
}
