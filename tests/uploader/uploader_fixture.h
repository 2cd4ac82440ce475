// Scaffolding for the uploader's window tests: a QApplication, a folder of the test's own as
// fwloader's folder (a recorder standing in for skybridge, the programmer of the test's
// choice, the firmware image), a ports folder with emulated panels, the probes' waits made
// short but sure, and message boxes answered from the test.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/qt_boxes.h"
#include "tests/support/temp_ports.h"
#include "tests/uploader/probe_waits.h"
#include "tools/panel_emulator/panel_emulator.h"
#include "uploader/window.h"

namespace fwtest {

QApplication& app();

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string readFile(const std::filesystem::path& file);
// A shell script at `file` with `body` after its first line.
void writeScript(const std::filesystem::path& file, const std::string& body);

// The shared answerer (tests/support/qt_boxes.h), made once the application exists; it presses
// OK until told otherwise.
class BoxAnswerer : public sky::test::BoxAnswerer {
  public:
    BoxAnswerer();
};

class UploaderTest : public ::testing::Test {
  protected:
    UploaderTest();
    ~UploaderTest() override;

    sky::emu::PanelEmulator&
    plug(int com, sky::emu::Firmware firmware = sky::emu::Firmware::Current, int code = 0);
    // The programmer and the firmware image that the build put beside fwloader.
    void useBuiltProgrammer();
    // A programmer that runs `body` as a shell script.
    void useScriptProgrammer(const std::string& body);

    // Builds the window (its constructor scans).
    STOCKFIRMWAREUPDATER::UI& window();
    // Presses Upload with `text` in the port list (the item that reads so when listed).
    void upload(const QString& text);

    std::filesystem::path folder() const { return root_ / "fwloader"; }
    std::filesystem::path logFile() const { return folder() / "Velmora_Firmware_Update_log.txt"; }
    std::string log() const { return readFile(logFile()); }
    // What the stand-in for skybridge recorded: per start, its folder and its arguments.
    std::string bridgeStarts() const { return readFile(folder() / "bridge-starts.txt"); }
    std::size_t handledBytes() const;

    std::filesystem::path root_;
    sky::test::TempPorts ports;
    std::deque<sky::emu::PanelEmulator> panels;
    ProbeWaits waits{[this] { return handledBytes(); }};
    BoxAnswerer boxes;
    std::unique_ptr<STOCKFIRMWAREUPDATER::UI> ui;
};

} // namespace fwtest
