// Waiting on several sources at once, as the simulator worker does between its passes: a
// wake-up that another thread posts (WakeSignal), a watch that fires when an entry appears in
// a folder (FolderWatch), and the descriptors that the SimConnect session and the COM port hand
// out (simconnect.h, win_serial.h).  One call waits on all of them (waitReadable).  On Windows
// the same shape is one wait on the event handles of the session, the port and the wake-up.
// A WakeSignal's post() is safe from any thread; everything else belongs to the waiting thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>

namespace sky {

// A wake-up another thread posts; its descriptor stays readable until the waiter clears it.
class WakeSignal {
  public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void post();
    // Takes the posted wake-ups, so that the next wait waits again.
    void clear();
    int descriptor() const { return fd_; }

  private:
    int fd_;
};

// Watches a folder for entries that appear in it (made there or moved in).  Its descriptor
// becomes readable when one does, and stays so until clear(); -1 when the folder cannot be
// watched (missing, not a folder, not readable), which leaves its waiter to its time-out.
class FolderWatch {
  public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Takes the notices that arrived, so that the next wait waits again.
    void clear();
    int descriptor() const { return fd_; }

  private:
    int fd_;
};

// One source of a wait: a descriptor (-1 leaves the source out) and what the wait saw of it.
struct WaitSource {
    int fd = -1;
    bool ready = false; // something to read (or the end of the stream)
    bool gone = false;  // hung up, in error, or not open
};

// The most sources one wait takes.
inline constexpr std::size_t kMaxWaitSources = 8;

// Waits, in one system call, until one of `sources` is readable or gone or `timeout` has
// passed (0 only looks), and fills in each source's `ready` and `gone`.  A wait that a signal
// interrupts ends early, as a wake-up with nothing ready.  At most kMaxWaitSources sources.
void waitReadable(std::span<WaitSource> sources, std::chrono::nanoseconds timeout);

} // namespace sky
