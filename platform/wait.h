// Waiting on several sources at once, as the simulator worker does between its passes: a
// wake-up that another thread posts (WakeSignal), and the descriptors that the SimConnect
// session and the COM port hand out (simconnect.h, win_serial.h).  One call waits on all of them
// (WaitSet).  On Windows the same shape is one wait on the event handles of the session, the port
// and the wake-up. A WakeSignal's post() is safe from any thread; everything else belongs to the
// waiting thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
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

// What a wait saw of one source.
struct WaitSource {
    bool ready = false; // something to read (or the end of the stream); room to write, for a
                        // source watched for writing
    bool gone = false;  // hung up or in error
};

// The most sources one wait watches.
inline constexpr std::size_t kMaxWaitSources = 8;

// A standing set of sources, each in a numbered slot, waited on in one system call.  The
// sources are registered with the system once, not at every wait, so a wait costs the same
// however many sources it watches; the set is registered afresh only when a slot changes.
class WaitSet {
  public:
    WaitSet();
    ~WaitSet();
    WaitSet(const WaitSet&) = delete;
    WaitSet& operator=(const WaitSet&) = delete;

    // Puts `fd` in slot `slot` (-1 leaves the slot empty).  `identity` names the file behind
    // it: a descriptor's number can come back for another file once the first is closed, so
    // the owner gives a new identity whenever its file may have changed.  `writable`: the
    // source is ready when it takes data rather than when it has some (a connection that the
    // network is making is ready once it is made).
    void watch(std::size_t slot, int fd, std::uint64_t identity = 0, bool writable = false);

    // Registers the slots with the system now if any changed since the last registration
    // (a wait does it too): an owner that must keep a file open while it is registered
    // calls this while holding it.
    void refresh();

    // Waits until a source is readable or gone or `timeout` has passed (0 only looks), and
    // fills in `seen`, one entry per slot.  A wait that a signal interrupts ends early, as a
    // wake-up with nothing ready.  A source whose file was closed while it was watched is
    // simply no longer seen.
    void wait(std::span<WaitSource, kMaxWaitSources> seen, std::chrono::nanoseconds timeout);

  private:
    void rebuild();

    struct Slot {
        int fd = -1;
        std::uint64_t identity = 0;
        bool writable = false;
    };
    std::array<Slot, kMaxWaitSources> slots_{};
    int fd_ = -1;
    bool stale_ = true;
};

} // namespace sky
