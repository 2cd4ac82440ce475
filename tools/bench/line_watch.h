// The benchmark's watch on the panel's line: writes a message as the panel and tells, from the
// bridge's side of the pseudo-terminal, when the bridge has read it, or that other bytes the
// panel wrote meanwhile leave the line unable to say whose bytes were read.
#pragma once

#include "tools/panel_emulator/panel_emulator.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sky::bench {

// What one look at the line tells of the message last sent.
enum class Seen {
    Waiting, // not read yet
    Read,    // the bridge has read it (and everything before it)
    Mixed,   // the panel wrote other bytes too (its answer to the bridge's check, say): the
             // line no longer tells the message's bytes from theirs
};

// The line carries no names: a count of unread bytes cannot tell the message from the panel's
// answer to the bridge's supervision check, which comes every 10 s, and a count of zero just
// after the write does not say that the message was read either, since the pseudo-terminal
// hands written bytes on a moment later.  A bench that waits to see its bytes and then their
// going can miss them when the bridge is quicker than its look, and then take the next answer
// for its message.  The bridge answers nothing without a simulator, so the line is the only
// witness, and the sound rule is to trust it only while the message is all that was written:
//  - each look asks the line with poll(), which, when it finds nothing to read, first waits for
//    the bytes already written to be handed on: nothing readable then means everything written
//    before the look has been read, so the message's own read is never missed;
//  - the panel's own count of the bytes it put on the line must have grown by the message
//    alone since the line was found empty before the write; when it grew by more, the sample
//    is given up (Mixed), never guessed.
// Bytes the bridge writes to the panel (the check itself) do not reach this side of the line
// and cost the sample nothing.
class LineWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // Opens a descriptor of its own on the bridge's side of `panel`'s line, which never reads.
    // Throws std::runtime_error when the line cannot be opened.
    explicit LineWatch(sky::emu::PanelEmulator& panel);
    ~LineWatch();
    LineWatch(const LineWatch&) = delete;
    LineWatch& operator=(const LineWatch&) = delete;

    // Writes `message` as the panel once the line holds nothing unread: the time just before
    // the write, or nothing (and nothing written) when bytes were still waiting.
    std::optional<Clock::time_point> send(std::string_view message);
    Seen look() const;
    // Bytes on the line the bridge has not read, of those the pseudo-terminal has handed on.
    int unread() const;

  private:
    bool empty() const;

    sky::emu::PanelEmulator& panel_;
    int line_ = -1;
    std::size_t expected_ = 0; // the panel's count of bytes sent once the message is written
};

} // namespace sky::bench
