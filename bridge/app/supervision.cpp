#include "bridge/app/supervision.h"

#include "bridge/app/firmware_switch.h"
#include "bridge/app/log.h"
#include "bridge/app/marshal.h"
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "bridge/panel/discovery.h"
#include "bridge/panel/panel_link.h"
#include "platform/process.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

std::atomic<std::int32_t> buildateupdated{0};
std::atomic<std::int32_t> newfirmwareprompt{0};
std::atomic<std::int32_t> otherwareprompt{0};
std::atomic<std::int32_t> SERIALtrend_on{0};
std::atomic<std::int32_t> SERIALstartloop{0};
std::atomic<std::int32_t> rescanRequested{0};

namespace {

// Periods, in 100 ms units.
constexpr int kPeriodStart = 30;
constexpr int kPeriodConnected = 20;
constexpr int kPeriodFound = 50;
constexpr int kPeriodNoSimulator = 60;
constexpr int kPeriodLong = 100; // once a build date has been handled
constexpr int kPeriodUnitMs = 100;
constexpr int kTrayWaitMs = 5000;

constexpr const char* kUploaderProgram = "fwloader";
constexpr const char* kRelaunchArgument = " //b";

constexpr const char* kUploaderPromptText =
    "This RWK version requires new firmware.\nRWK will now quit and proceed to the firmware "
    "installer, please click \u201cYes\u201d to proceed or \u201cNo\u201d\u00a0to\u00a0cancel. ";
constexpr const char* kFirmwarePagePromptText =
    "This RWK version requires new firmware.\nRWK will now quit to download the installer, "
    "please click \u201cYes\u201d to proceed or \u201cNo\u201d\u00a0to\u00a0cancel. ";
constexpr const char* kFirmwareCaption = "Firmware update required";
constexpr const char* kNewerFirmwareText =
    "Please update Relaywerk, click \u201cYes\u201d to proceed to download and "
    "installation\u00a0instructions.";
constexpr const char* kNewerFirmwareCaption = "RWK update required";
constexpr const char* kOtherFirmwareText =
    "SPAD.neXt firmware detected, please upload Dorvik stock firmware";
constexpr const char* kOtherFirmwareCaption = "SPAD.neXt firmware detected";

bool isPortNumber(int code) {
    return code >= 1 && code <= 256;
}

// The user's Yes (true) or No (false); nothing when the program ended before an answer.
std::optional<bool> askYes(const char* text, const char* caption) {
    const auto answer =
        askFromWorker(text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (!answer) return std::nullopt;
    return *answer == QMessageBox::Yes;
}

// The lamps and choices of the panel's state, in one change on the window thread: the panel
// lamp green, the EFIS lamp and which choices the open tab shows after the EFIS module.
void showPanelFound() {
    const bool efis = EFIS_connected == 1;
    runOnWindowThread([efis](MyForm& form) {
        form.setLamp(Lamp::HardwareLED, true);
        form.setLamp(Lamp::EFIS_LED, efis);
        const bool efisTab = EFIS_tab_status == 1;
        for (QWidget* w :
             {form.efis_both, form.efis_capt, form.efis_fo, form.efis_def, form.efis_alt})
            w->setVisible(efis && efisTab);
        for (QWidget* w : {form.FD, form.Default, form.to_conf, form.LS}) w->setVisible(!efisTab);
    });
}

// ---- Ending the bridge -----------------------------------------------------------------

void startUploader() {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    sky::CreateProcessW(dir / kUploaderProgram, {kRelaunchArgument});
}

// ---- Build date ------------------------------------------------------------------------

// After a step that may prompt: go on with the pass, or return from the worker (to end the
// bridge, or because the program ended while the prompt was open).
enum class Outcome { GoOn, Return };

Outcome handleBuildDate(std::int32_t date) {
    buildateupdated = 1;
    logAppend("\nBuild date: " + std::to_string(date) + "\n");
    builddateupdate("FCU firmware build date:" + std::to_string(date));
    if (date < kSupportedBuildDate) {
        const auto yes = askYes(kUploaderPromptText, kFirmwareCaption);
        if (!yes) return Outcome::Return;
        if (*yes) {
            startUploader();
            return Outcome::Return;
        }
    } else if (date == kSupportedBuildDate &&
               sky::newerFirmwareAnnounced(sky::defaultSwitchRequest())) {
        const auto yes = askYes(kFirmwarePagePromptText, kFirmwareCaption);
        if (!yes) return Outcome::Return;
        if (*yes) {
            sky::ShellExecuteW(sky::firmwarePageUrl());
            return Outcome::Return;
        }
    }
    builddate = 1;
    return Outcome::GoOn;
}

// ---- Panel link ------------------------------------------------------------------------

void sendRequests() {
    std::lock_guard lock(panelLinkLock);
    if (hardwareconnected == 1) sendCheckHardware();
    if (builddate == 0 && hardwareconnected == 1) sendbuilddate();
}

// In the tray with auto start and no simulator: the panel is let go (all lights on, link
// closed) and taken again by a re-scan once the simulator runs.
void releasePanel() {
    std::lock_guard lock(panelLinkLock);
    if (hardwareconnected != 1) return;
    hardwareconnected = 0;
    hardwarecheckfail = 2;
    EFIS_connected = 0;
    sendALLon();
    closeSerial();
}

void connectedState(int& period) {
    period = buildateupdated == 1 ? kPeriodLong : kPeriodConnected;
    {
        // The shutdown sequence may have closed the link since this pass began; a closed
        // link is not made connected again.
        std::lock_guard lock(panelLinkLock);
        if (p1 == nullptr) return;
        hardwareconnected = 1;
    }
    showPanelFound();
}

// Closes the link and looks for the panel again; the discovery's result code.
int discoverAgain() {
    std::lock_guard lock(panelLinkLock);
    if (hardwareconnected == 1) sendALLon();
    if (p1 != nullptr) closeSerial();
    EFIS_connected = 0;
    hardwareconnected = 0;
    const int port = initSerial();
    connectedPort = port;
    EFIS_connected = return_efis();
    return port;
}

Outcome rescan(bool first, int& period) {
    if (first) {
        period = kPeriodStart;
        setLampFromAnyThread(Lamp::HardwareLED, false);
        setLampFromAnyThread(Lamp::EFIS_LED, false);
    }
    const int port = discoverAgain();
    if (port == kNewerFirmware) {
        logAppend("-Velmora - Newer Dorvik firmware detected - Port: " + std::to_string(port) +
                  " -\n");
        if (first || newfirmwareprompt == 0) {
            const auto yes = askYes(kNewerFirmwareText, kNewerFirmwareCaption);
            if (!yes) return Outcome::Return;
            if (*yes) {
                sky::ShellExecuteW(sky::updatePageUrl());
                newfirmwareprompt = 1;
            }
        }
    } else if (port == kOtherFirmware) {
        logAppend("-Velmora - SPAD.neXt firmware detected - Port: " + std::to_string(port) +
                  " -\n");
        if (first || otherwareprompt == 0) {
            const auto answer = askFromWorker(kOtherFirmwareText, kOtherFirmwareCaption,
                                              QMessageBox::Ok, QMessageBox::Warning);
            if (!answer) return Outcome::Return;
            if (*answer == QMessageBox::Ok) otherwareprompt = 1;
        }
    } else if (isPortNumber(port)) {
        logAppend("-Velmora - connected Port: " + std::to_string(port) + " -\n");
        showPanelFound();
        period = kPeriodFound;
        hardwarecheckfail = 0;
        hardwareconnected = 1;
        old_aircraft = 999;
        resetDISPLAY_requested = 1;
        wakeWorker(Worker::MSFSworker);
    }
    return Outcome::GoOn;
}

// Tray handling; false when the pass is over (the worker slept instead).
bool trayAllowsPass() {
    if (minimized != 1) return true;
    if (autostart == 1 && MSFSON == 1) return true;
    if (autostart == 1) releasePanel();
    workerSleep(kTrayWaitMs);
    return false;
}

} // namespace

void OnDoWork1() {
    SERIALtrend_on = 1;
    int period = kPeriodStart;
    while (!workersStopping()) {
        if (!trayAllowsPass()) continue;
        if (SERIALstartloop != 1) {
            workerSleep(period * kPeriodUnitMs);
            continue;
        }
        sendRequests();
        const std::int32_t date = builddate;
        if (date != 0 && date != 1 && date < kLargestBuildDate &&
            handleBuildDate(date) == Outcome::Return)
            return;
        const bool resetAsked = rescanRequested.exchange(0) == 1;
        const int fail = hardwarecheckfail;
        if (!resetAsked && (fail == 0 || fail == 1) && isPortNumber(connectedPort))
            connectedState(period);
        if ((resetAsked || hardwarecheckfail == 2) && rescan(true, period) == Outcome::Return)
            return;
        const int count = hardwarecheckfail;
        const int port = connectedPort;
        if (count > 3 && count % 3 == 0 && port != kNewerFirmware && port != kOtherFirmware &&
            rescan(false, period) == Outcome::Return)
            return;
        if (MSFSstartloop == 1) hardwarecheckfail.fetch_add(1);
        if (MSFSON == 0) period = buildateupdated == 1 ? kPeriodLong : kPeriodNoSimulator;
        workerSleep(period * kPeriodUnitMs);
    }
}
