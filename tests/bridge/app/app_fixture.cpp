/*
 * Gives window tests one lasting QApplication and, per BridgeEnv, a private directory tree that
 * environment variables point the program at. Constructing a BridgeEnv starts the application,
 * resets the shared globals, then lays out the folders and start files; the window itself waits
 * for the first window() call. Teardown runs the other way: workers stop, the window goes, the
 * globals are reset, and the temporary tree is removed last. The globals and the environment
 * belong to the whole process, so two environments must not overlap.
 */
#include "tests/bridge/app/app_fixture.h"

#include "tests/support/qt_boxes.h"

#include "bridge/app/pictures.h"
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/supervision.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "bridge/profiles/fbw/fbw_build_info.h"
#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace apptest {

QApplication& app() {
    // QApplication keeps references to argc and argv, so both must outlive it; hence statics
    // rather than locals.
    static int argc = 1;
    static char name[] = "test_bridge_app";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        // Otherwise closing one test's last window would ask the shared application to quit while
        // later tests still need it.
        QApplication::setQuitOnLastWindowClosed(false);
        installFontSubstitutes();
        return a;
    }();
    return *instance;
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable buffer
    // and afterwards holds the real path.
    std::string pattern = "/tmp/skyapp-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return sky::test::pumpUntil(done, timeout);
}

void runOnWorkerThread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // A bare join would stop the event loop, and work that waits for this thread to handle an
    // event would never finish.
    waitUntil([&] { return done.load(); }, std::chrono::seconds(60));
    worker.join();
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void resetSharedState() {
    // Workers stop first, so none can write a flag after it has been cleared.
    stopWorkers();
    for (auto* flag : {&EXPEDSTATUS,
                       &efis_c_status,
                       &efis_s_status,
                       &s_changed,
                       &autostart,
                       &MSFSON,
                       &aircraft,
                       &MSFSstartloop,
                       &MSFStrend_on,
                       &WASM_ignore,
                       &resetDISPLAY_requested,
                       &EFIS_both_requested,
                       &hardwarecheckfail,
                       &connectedPort,
                       &hardwareconnected,
                       &EFIS_connected,
                       &builddate,
                       &buildateupdated,
                       &SERIALtrend_on,
                       &SERIALstartloop,
                       &rescanRequested,
                       &minimized,
                       &EFIS_tab_status,
                       &startup})
        *flag = 0;
    old_aircraft = 9;
    // The workers' own state, and what the dispatcher core and identification keep between
    // sessions.
    resetSimWorker();
    resetDispatchCore();
    FBW_ver_checked = 0;
    newfirmwareprompt = 0;
    otherwareprompt = 0;
    acf = 0;
}

BridgeEnv::BridgeEnv() {
    app();
    resetSharedState();
    std::filesystem::create_directories(settings());
    std::filesystem::create_directories(roaming());
    std::filesystem::create_directory(session());
    // Sets exactly mode 0700 whatever the umask, as XDG_RUNTIME_DIR requires.
    std::filesystem::permissions(session(), std::filesystem::perms::owner_all);
    setenv("APPDATA", roaming().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", session().c_str(), 1);
    // This folder is named but not created, so no COM port opens until a test adds entries.
    setenv("SKYBRIDGE_PORTS", (root() / "ports").c_str(), 1);
    initStartValues(start());
    // A saved Community folder that holds the current add-on: the window opens on its main
    // page.  The local application-data folder is private too, so discovery finds no install.
    setenv("LOCALAPPDATA", (root() / "local").c_str(), 1);
    std::filesystem::create_directories(community() / "Velmora_WASM_V2.0.7");
    writeFile(pathpath, community().string());
    writeFile(path2024, "94340634\r\n");
}

BridgeEnv::~BridgeEnv() {
    closeWindow();
    resetSharedState();
}

MyForm& BridgeEnv::window() {
    if (!form_) form_ = std::make_unique<MyForm>();
    return *form_;
}

void BridgeEnv::closeWindow() {
    // Workers must stop before the form is destroyed; a later window() call builds a fresh one
    // over the same folders.
    stopWorkers();
    form_.reset();
}

} // namespace apptest
