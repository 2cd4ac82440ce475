#include "bridge/app/sim_worker.h"

#include "bridge/app/install_page_window.h"
#include "bridge/app/log.h"
#include "bridge/app/marshal.h"
#include "bridge/app/pass_wait.h"
#include "bridge/app/settings.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/supervision.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "bridge/display/display_records.h"
#include "bridge/display/efis_sync.h"
#include "bridge/display/send_state.h"
#include "bridge/installer/addon_install.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/profiles/profile_table.h"
#include "bridge/profiles/unsupported/unsupported.h"
#include "bridge/sim/addon_presence.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <string>

std::atomic<std::int32_t> MSFSstartloop{0};
std::atomic<std::int32_t> MSFStrend_on{0};
std::atomic<std::int32_t> WASM_ignore{0};
std::atomic<std::int32_t> resetDISPLAY_requested{0};
std::atomic<std::int32_t> EFIS_both_requested{0};

int old_MSFSON = 9;
int failcount = 0;
int hardwareconnected_old = 999;

namespace {

constexpr const char* kAddonMissingText =
    "Velmora WASM module is not detected.\n\nPlease restart MSFS after installing the WASM "
    "module.\n\nDo you want to select the community directory again?.";
constexpr const char* kAddonMissingCaption = "Velmora WASM plugin not detected";

// The worker's wait while paused, besides its pass wait (a resume wakes it).
constexpr int kPausedWaitMs = 50;

bool inTrayWithAutoStart() {
    return autostart == 1 && minimized == 1;
}

// The requests other threads post, carried out at the start of a pass.
void serveRequests() {
    if (resetDISPLAY_requested.exchange(0) == 1) resetDISPLAY();
    if (EFIS_both_requested.exchange(0) == 1) EFIS_both(profileRow(aircraft).hooks.efisSync);
}

// Reads what the panel sent and splits off one message.  A port the last wait saw quiet is not
// read: nothing arrived.
void readPanel() {
    {
        std::lock_guard lock(panelLinkLock);
        if (panelReadDue(p1)) {
            Indata();
        } else {
            recvstr[0] = '\0';
        }
    }
    process();
}

// ---- Opening the session ---------------------------------------------------------------

// Why the simulator cannot be reached, or why its session broke, goes to the log once, and
// again only when the reason changes or a session has lasted: a user whose panel stays
// unserved can tell why, and a peer that fails the same way every second writes one line.
std::string loggedStatus;
// A session that ran this long before it broke makes its reason news again, even when an
// earlier session or attempt ended for the same one.
constexpr int kLastingSessionMs = 5000;
std::chrono::steady_clock::time_point sessionOpenedAt;

void logSimConnectStatus() {
    std::string now = sky::simConnectStatus();
    if (now.empty() || now == loggedStatus) return;
    logAppend("\n" + now);
    loggedStatus = std::move(now);
}

// At the first failed dispatch of a session, which is where it broke.
void forgetReasonAfterALastingSession() {
    if (std::chrono::steady_clock::now() - sessionOpenedAt >=
        std::chrono::milliseconds(sky::waitLengthMs(kLastingSessionMs)))
        loggedStatus.clear();
}

enum class OpenResult { Opened, UnderWay, Failed };

OpenResult openSession() {
    // A session given up after its failures is released before the next one; the
    // simulator keeps no client that never comes back, and no socket is left behind.
    if (hSimconnect != nullptr) {
        SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
    }
    MSFS_open_seen = 0; // the edition of the new session is not known before its open message
    switch (SimConnect_Open(&hSimconnect, kClientName, nullptr, 0, nullptr, 0)) {
    case SIMCONNECT_S_OK:
        return OpenResult::Opened;
    case E_PENDING:
        return OpenResult::UnderWay;
    default:
        return OpenResult::Failed;
    }
}

void sessionOpened() {
    initsimvar();
    initlvar();
    initcommands();
    sessionOpenedAt = std::chrono::steady_clock::now();
    MSFSON = 1;
    failcount = 0;
    if (old_MSFSON != 1) {
        old_aircraft = 999;
        resetDISPLAY();
        logAppend("\nMSFS ON.");
        old_MSFSON = 1;
    }
    if (FBW_ver_checked == 0 || FBW_ver_checked == 2)
        checkBuildInfo(sky::WASM_folder, sky::WASM_folder2024);
}

// One open attempt that did not open a session: failed, or still under way.  Once a session
// has run, the simulator counts as gone only when an attempt fails: until then the panel is
// served as without it, but nothing says "off", so a simulator that ends each session at once
// does not write an off and an on line every second.
void simulatorAbsent(OpenResult attempt) {
    if (inTrayWithAutoStart()) {
        // Attempts 5 s apart, but one under way is watched: a simulator that answers it is
        // taken at once.  The log is the one place a user whose bridge sits in the tray can
        // look, so it says why, as it does with the window shown.
        logSimConnectStatus();
        setWaitPlan(WaitPlan::Tray);
        waitForWork();
        return;
    }
    acf = 0;
    aircraft = kProfileUnsupported;
    bool passRan = false;
    if (hardwareconnected == 1 && MSFSstartloop == 1) {
        serveRequests();
        readPanel();
        loop_unsupport();
        passRan = true;
    }
    MSFSON = 0;
    const bool reconnecting = attempt == OpenResult::UnderWay && old_MSFSON == 1;
    if (old_MSFSON != 0 && !reconnecting) {
        logAppend("\nMSFS OFF.");
        setLampFromAnyThread(Lamp::AddonLED, false);
        if (autostart == 1 && old_MSFSON == 1) {
            minimized = 1;
            trayRequest();
        }
        old_MSFSON = 0;
    }
    logSimConnectStatus();
    if (!passRan) waitForWork();
}

// ---- Profiles --------------------------------------------------------------------------

void chooseProfile() {
    const ProfileClues clues{fbwlvar, inibuilds_a320, atc_fnx_or_lvfr, FSL_STATE};
    aircraft = profileFor(acf, aircraft, clues);
}

// The add-on lamp of a profile: green for an add-on profile unless the add-on did not
// answer and the user chose to go on without it.
bool addonLampGreen(const Profile& work) {
    const bool wrongAnswer = Velmora_PING != kAddonPresenceValue;
    return work.addonLamp && !(wrongAnswer && WASM_ignore == 1);
}

// Makes `target` the profile of the previous pass, unless another thread asked for a
// re-initialisation meanwhile.
void profileChanged(std::int32_t seen, std::int32_t target) {
    old_aircraft.compare_exchange_strong(seen, target);
}

void changeProfileWithPanel() {
    const std::int32_t seen = old_aircraft;
    const std::int32_t target = aircraft;
    const Profile& work = profileRow(target);
    alt_sent_init = 0;
    if (work.reset != nullptr) work.reset();
    setLampFromAnyThread(Lamp::AddonLED, addonLampGreen(work));
    logAppend(work.logLine);
    resetDISPLAY();
    work.init();
    profileChanged(seen, target);
}

void changeProfileWithoutPanel() {
    const std::int32_t seen = old_aircraft;
    const std::int32_t target = aircraft;
    const Profile& work = profileRow(target);
    setLampFromAnyThread(Lamp::AddonLED, addonLampGreen(work));
    logAppend(work.logLine);
    profileChanged(seen, target);
}

void profileWorkWithPanel() {
    const Profile& work = profileRow(aircraft);
    work.loop();
    if (work.map != nullptr) work.map();
    if (work.send != nullptr) work.send(work.hooks);
    if (work.afterSend != nullptr) work.afterSend();
}

// ---- The companion add-on --------------------------------------------------------------

void presenceCheck() {
    if (WASM_detection != 1 || Velmora_PING == kAddonPresenceValue || WASM_ignore != 0 ||
        WASM_notfound_prompt != 0 || !presenceCheckDue())
        return;
    setLampFromAnyThread(Lamp::AddonLED, false);
    SERIALstartloop = 0;
    wakeWorker(Worker::SERIALSTATUS);
    WASM_notfound_prompt = 1;
    const auto answer = askFromWorker(kAddonMissingText, kAddonMissingCaption,
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning);
    if (!answer) return; // the program ended first
    if (*answer == QMessageBox::Yes) {
        logAppend("\nRE-INSTALL WASM FOLDER\nMSFS restart is NEEDED.");
        ::delete_wrong_WASM();
        showInstallPageFromWorker();
        MSFSstartloop = 0;
    } else {
        logAppend("\nWASM NOTFOUND\nIGNORED WASM WARNING");
        SERIALstartloop = 1;
        WASM_ignore = 1;
        wakeWorker(Worker::SERIALSTATUS);
    }
}

// ---- Passes ----------------------------------------------------------------------------

void passWithPanel() {
    if (hardwareconnected_old != 1) {
        old_aircraft = 999; // the panel has just appeared: it gets the full set-up
        hardwareconnected_old = 1;
    }
    readPanel();
    chooseProfile();
    if (aircraft != old_aircraft) changeProfileWithPanel();
    profileWorkWithPanel();
}

void passWithoutPanel() {
    if (hardwareconnected_old != 0) hardwareconnected_old = 0;
    chooseProfile();
    if (aircraft != old_aircraft) changeProfileWithoutPanel();
    profileRow(aircraft).loop();
}

} // namespace

bool dispatchCounted() {
    if (hresult == SIMCONNECT_S_OK) {
        failcount = 0;
        MSFSON = 1;
        return true;
    }
    if (failcount == 0) forgetReasonAfterALastingSession();
    logSimConnectStatus(); // a session the simulator's side broke says why
    if (++failcount >= kSessionEndFailures) {
        MSFSON = 0;
        if (autostart == 1) trayRequest();
    }
    return MSFSON == 1;
}

namespace {

void runPasses() {
    do {
        applyBuildInfo();
        serveRequests();
        if (MSFSstartloop != 1) {
            workerSleep(kPausedWaitMs); // paused: the session is kept, not pumped
            continue;
        }
        if (hardwareconnected == 1) {
            passWithPanel();
        } else {
            passWithoutPanel();
        }
        presenceDispatchEnded();
        presenceCheck();
    } while (dispatchCounted() && !workersStopping());
}

} // namespace

void resetSimWorker() {
    old_MSFSON = 9;
    failcount = 0;
    hardwareconnected_old = 999;
    loggedStatus.clear();
    sessionOpenedAt = {};
}

void OnDoWork() {
    MSFStrend_on = 1;
    refreshDisplayOnSimStart = resetDISPLAY;
    setFixedPass(fixedPassFromEnvironment());
    setPassWait(waitForWork);
    while (!workersStopping()) {
        setWaitPlan(WaitPlan::NoSimulator);
        if (const OpenResult attempt = openSession(); attempt != OpenResult::Opened) {
            simulatorAbsent(attempt);
            continue;
        }
        setWaitPlan(WaitPlan::Session);
        sessionOpened();
        runPasses();
    }
    setPassWait(nullptr);
    resetPassWait();
    if (hSimconnect != nullptr) {
        SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
    }
    sky::resetSimConnectOpening(); // an attempt under way ends with the worker
}
