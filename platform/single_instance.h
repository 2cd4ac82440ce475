// The session's named mutex and the finding and raising of another process's top-level
// window, over POSIX.
//
// Session objects live in the session folder (sessionObjectsFolder()): XDG_RUNTIME_DIR, else
// /tmp/sky-<uid> (made 0700 and used only when it is ours and closed to others).  A named
// mutex is an flock()ed file there: the lock goes with the process, so a crashed instance
// never leaves the name taken.  A window is found through a local socket there, served by
// the WindowBeacon of the process that owns the window; the finder asks it to restore and to
// raise the window.  Every descriptor is close-on-exec, so programs we start inherit neither.
// All calls are safe from any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace sky {

// The folder of this session's named objects; nothing when none can be had safely.
std::optional<std::filesystem::path> sessionObjectsFolder();

// A named mutex, not initially owned ("Local\" names are this session's, as every name here).
class NamedMutex {
  public:
    // Creates the mutex, or finds that another process has it (alreadyExisted()).
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when the mutex could not be created for any other reason than an existing one.
    bool valid() const { return fd_ >= 0 || alreadyExisted_; }
    // True when another process holds the name (Windows' ERROR_ALREADY_EXISTS).
    bool alreadyExisted() const { return alreadyExisted_; }

  private:
    int fd_ = -1;
    bool alreadyExisted_ = false;
};

// Publishes this process's top-level window titled `title` while it lives.  The handlers run
// on the beacon's own thread, one request at a time, and report success.
class WindowBeacon {
  public:
    struct Handlers {
        std::function<bool()> openIcon;            // restore the window from minimised/tray
        std::function<bool()> setForegroundWindow; // bring it to the front
    };
    WindowBeacon(std::string_view title, Handlers handlers);
    ~WindowBeacon();
    WindowBeacon(const WindowBeacon&) = delete;
    WindowBeacon& operator=(const WindowBeacon&) = delete;

    bool listening() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Another process's window, as FindWindowA found it.
class WindowRef {
  public:
    explicit WindowRef(int fd) : fd_(fd) {}
    ~WindowRef();
    WindowRef(const WindowRef&) = delete;
    WindowRef& operator=(const WindowRef&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The top-level window titled `title`, or null when no process publishes one.
std::unique_ptr<WindowRef> FindWindowA(std::string_view title);
// Restores the window from its minimised state; false when that failed or timed out.
bool OpenIcon(WindowRef& window);
// Brings the window to the foreground; false when that failed or timed out.
bool SetForegroundWindow(WindowRef& window);

} // namespace sky
