// The panel board's boot loader, as the programmer meets it on the serial line: the STK500v2
// framing (start 0x1b, sequence number, two length bytes, token 0x0e, body, XOR checksum) and
// the few commands the "wiring" programmer uses on an ATmega2560 (sign-on, parameters,
// program mode, signature, load address, program and read flash).  It keeps the flash, so the
// firmware that runs afterwards is the one the image carried.  Pure logic: the emulator feeds
// it the bytes and writes back what it returns.  Not thread-safe; the emulator serialises it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::emu {

inline constexpr std::uint8_t kFrameStart = 0x1b;

// How the boot loader behaves.
enum class BootMode {
    Normal,
    RefuseProgramMode, // answers the program-mode request with a failure
    CorruptReadBack,   // flashes faithfully, but the first byte read back is wrong
};

class BootLoader {
  public:
    static constexpr std::size_t kFlashSize = 256 * 1024;

    BootLoader();

    void setMode(BootMode mode) { mode_ = mode; }

    // Takes bytes from the line and returns the answers to every frame they complete.
    // Bytes that are no frame are dropped, so a retried or broken frame never wedges it.
    std::string feed(std::string_view bytes);

    // No part of a frame is waiting.
    bool idle() const { return buffer_.empty(); }
    // True once after the programmer has left program mode (the application then starts).
    bool takeLeft();
    // Whether a flash page has been written since the last takeWritten().
    bool takeWritten();

    const std::vector<std::uint8_t>& flash() const { return flash_; }

  private:
    // The answer's body to the command in `body` (never empty).
    std::vector<std::uint8_t> answer(const std::vector<std::uint8_t>& body);

    BootMode mode_ = BootMode::Normal;
    std::vector<std::uint8_t> flash_;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t address_ = 0; // byte address of the next flash access
    bool left_ = false;
    bool written_ = false;
};

// The build date yyyymmdd that firmware carries in its flash as the text
// "firmware build yyyymmdd", or nothing.
std::optional<std::string> buildDateIn(const std::vector<std::uint8_t>& flash);

} // namespace sky::emu
