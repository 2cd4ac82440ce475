// Shared test scaffolding for the window tests: a QApplication for the test program, a
// private temporary start directory with its own roaming folder and session folder, and a
// wait that keeps the window's event loop running.
#pragma once

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class MyForm;

namespace apptest {

QApplication& app();

// A unique temporary folder, removed with its content at the end of the test.  Short, so
// that the session's socket path fits.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs `work` on a thread of its own, as a worker would, while the window's event loop
// keeps running here; returns once it has finished.
void runOnWorkerThread(const std::function<void()>& work);

void writeFile(const std::filesystem::path& file, const std::string& text);
std::string readFile(const std::filesystem::path& file);

// A start directory with an empty "Velmora" settings folder, APPDATA pointing at a roaming
// folder without one, and a session folder of its own; the program's shared state is
// reset before and after.  window() builds the window on first use.
class BridgeEnv {
  public:
    BridgeEnv();
    ~BridgeEnv();
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path start() const { return root() / "start"; }
    std::filesystem::path settings() const { return start() / "Velmora"; }
    std::filesystem::path roaming() const { return root() / "appdata"; }
    std::filesystem::path session() const { return root() / "run"; }
    std::filesystem::path community() const { return root() / "Community"; }
    MyForm& window();
    void closeWindow();

  private:
    TempDir dir_;
    std::unique_ptr<MyForm> form_;
};

// Stops the workers and puts the program's shared state and the workers' own back as at
// program start.
void resetSharedState();

} // namespace apptest
