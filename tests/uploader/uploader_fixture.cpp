/*
 * Builds the setting in which a window test runs and takes it down again. The constructor makes a
 * temporary folder, puts a recording script in the bridge's place, points the uploader's paths
 * there and sets its global counters back. A test then plugs panels and picks a programmer before
 * it asks for the window, because building the window scans the ports. The destructor drops the
 * window, then the panels, and deletes the folder last.
 */
#include "tests/uploader/uploader_fixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "bridge/panel/panel_link.h"
#include "uploader/probes.h"
#include "uploader/programmer.h"

namespace fwtest {

namespace fs = std::filesystem;

QApplication& app() {
    // QApplication keeps references to argc and argv, so both must live as long as it does, hence
    // static.
    static int argc = 1;
    static char name[] = "test_uploader";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        QFont::insertSubstitution("Microsoft Sans Serif", "Liberation Sans");
        return a;
    }();
    return *instance;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return sky::test::pumpUntil(done, timeout);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeScript(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
}

namespace {

// Pressing OK, once the application the answerer's timer needs exists.
sky::test::BoxAnswerer::Answer okOnceTheAppRuns() {
    // Runs while the base class's argument is being worked out, so the application exists before
    // the base is built.
    app();
    return [](const QString&) { return QMessageBox::Ok; };
}

} // namespace

BoxAnswerer::BoxAnswerer() : sky::test::BoxAnswerer(okOnceTheAppRuns()) {}

UploaderTest::UploaderTest() {
    std::string pattern = "/tmp/fwloader-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern then holds the real folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(folder());
    fs::create_directories(root_ / "appdata");
    ::setenv("APPDATA", (root_ / "appdata").c_str(), 1);
    // The stand-in for the bridge notes where it ran and with which arguments.
    writeScript(folder() / "skybridge", "{ pwd; for a in \"$@\"; do printf '[%s]' \"$a\"; done; "
                                        "echo; } >> \"$(dirname \"$0\")/bridge-starts.txt\"");
    fwloader::initPaths(folder());
    // These are globals of the process, so counts left by an earlier test would change which
    // message this one gets.
    fwloader::number_CH340 = 0;
    fwloader::failcasenoCH = 0;
    fwloader::failcaseoneCH = 0;
    fwloader::failcasemorethanoneCH = 0;
    fwloader::fail = 0;
    fwloader::programmerTimeout = std::chrono::minutes(5);
    p1 = nullptr;
}

UploaderTest::~UploaderTest() {
    ui.reset();
    panels.clear();
    fwloader::programmerTimeout = std::chrono::minutes(5);
    // With an error code remove_all reports a failed deletion there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

sky::emu::PanelEmulator& UploaderTest::plug(int com, sky::emu::Firmware firmware, int code) {
    auto& panel = panels.emplace_back(ports.dir(), com);
    panel.setFirmware(firmware, code);
    return panel;
}

void UploaderTest::useBuiltProgrammer() {
    const fs::path built = FWLOADER_DIR;
    fs::create_directory_symlink(built / "avr", folder() / "avr");
    fs::create_directory_symlink(built / "firmware", folder() / "firmware");
}

void UploaderTest::useScriptProgrammer(const std::string& body) {
    writeScript(folder() / "avr" / "avrdude", body);
}

STOCKFIRMWAREUPDATER::UI& UploaderTest::window() {
    if (!ui) ui = std::make_unique<STOCKFIRMWAREUPDATER::UI>();
    return *ui;
}

void UploaderTest::upload(const QString& text) {
    auto& form = window();
    // findText gives -1 for text that is not listed, which is then typed into the edit field
    // instead.
    const int item = form.comboBox1->findText(text);
    if (item >= 0)
        form.comboBox1->setCurrentIndex(item);
    else
        form.comboBox1->setEditText(text);
    ASSERT_TRUE(form.button1->isEnabled());
    form.button1->click();
}

std::size_t UploaderTest::handledBytes() const {
    std::size_t n = 0;
    for (const auto& p : panels) n += p.handledBytes();
    return n;
}

} // namespace fwtest
