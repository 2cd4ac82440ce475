// The panel's side of the serial line, for tests and for watching the bridge: a
// pseudo-terminal linked as "COMn" in a ports folder, declaring the description of the
// panel's USB-serial chip beside it.  It answers the hardware check "C," and the
// build-date request "9," as the chosen firmware does, records every command it receives
// (one character, an optional signed decimal value, ","), keeps the display state those
// commands imply, and sends any text on request.  A programmer's frame (start byte 0x1b)
// reaches the board's boot loader instead; once the programmer leaves program mode after
// writing flash, the firmware is what the flash carries: this system's with the build date
// the image holds, or, without one, firmware that answers nothing.
// All members are safe from any thread; the change listener runs on the
// emulator's own reader thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/panel_emulator/boot_loader.h"

namespace sky::emu {

// The description a Dorvik panel's port has: its USB-serial chip.
inline constexpr const char* kPanelPortDescription = "USB-SERIAL CH340";

// One received command: its character, the text between it and the ",", and that
// text as a signed decimal number when it is one.
struct Command {
    char letter = 0;
    std::string argument;
    std::optional<long long> value;

    std::string text() const { return std::string(1, letter) + argument + ","; }
    bool operator==(const Command&) const = default;
};

// What the panel shows after the commands so far.  Flags are 0 or 1.
struct DisplayState {
    int speed = 0, mach = 0, heading = 0, altitude = 0, vs = 0, fpa = 0, altStep = 0;
    int speedDashes = 0, machDashes = 0, headingDashes = 0, vsDashes = 0, fpaDashes = 0;
    int speedDot = 0, headingDot = 0, altitudeDot = 0;
    int ap1 = 0, ap2 = 0, athr = 0, loc = 0, exped = 0, appr = 0;
    int speedEnabled = 0, headingEnabled = 0, altitudeEnabled = 0, vsEnabled = 0;
    int efisFd = 0, efisLs = 0, efisCstr = 0, efisWpt = 0, efisVord = 0, efisNdb = 0, efisArpt = 0;
    int baroMode = 0, baroHg = 0, baroHpa = 0, baroShown = 0;
    int speedMax = 0, speedMin = 0, machMax = 0, machMin = 0, altitudeMax = 0, altitudeMin = 0,
        vsMax = 0, vsMin = 0, fpaMax = 0, fpaMin = 0;
    int baroMaxHg = 0, baroMinHg = 0, baroMaxHpa = 0, baroMinHpa = 0;
    int defaultAircraft = 0, otherAircraft = 0, altitudeRounding = 0, allOn = 0, displaysOff = 0,
        linkClosed = 0;
    std::string label;

    bool operator==(const DisplayState&) const = default;
};

// How the emulated firmware answers "C,".
enum class Firmware {
    Current, // "901;" then "956;" or "957;"
    Newer,   // one first code from 902 to 999
    Other,   // one first code from 801 to 810
    Silent,  // answers nothing, "9," neither
};

class PanelEmulator {
  public:
    // Creates the pseudo-terminal and links it as `portsFolder`/COM`com` (the folder
    // is created when missing; an existing entry is replaced).  Throws
    // std::runtime_error when the pseudo-terminal cannot be made.
    PanelEmulator(std::filesystem::path portsFolder, int com);
    ~PanelEmulator(); // unplugs and removes the entry
    PanelEmulator(const PanelEmulator&) = delete;
    PanelEmulator& operator=(const PanelEmulator&) = delete;

    // Behaviour.  `code` 0 keeps the usual one (950 newer, 805 other).
    void setFirmware(Firmware firmware, int code = 0);
    void setEfisModule(bool present);
    void setBuildDate(std::string yyyymmdd);
    // Answers "C," with exactly this text instead (any bytes, fragments, noise).
    void setCheckReply(std::string reply);
    void setBootMode(BootMode mode);
    // The description the port declares ("" declares none: the port has no caption).
    void setDescription(const std::string& description);

    // The board's flash as the boot loader keeps it.
    std::vector<std::uint8_t> flash() const;
    // Bytes taken from the line whose handling, answers included, is complete.
    std::size_t handledBytes() const;
    // Bytes put on the line so far: answers, the boot loader's replies and send()'s text.  A
    // write under way is waited for, and a write is counted before it begins: every byte
    // counted has been handed to the pseudo-terminal, and none beyond the count has.
    std::size_t sentBytes() const;

    // Stops taking bytes from the line (a stalled panel: what the bridge writes piles up
    // until its writes can go no further), or takes them again, the pile first.
    void setReading(bool reading);

    // Sends text to the bridge side as it is.  False when the line is unplugged.
    bool send(std::string_view text);

    // Every command received so far, in order, and the raw bytes.
    std::vector<Command> commands() const;
    std::string received() const;
    void clearReceived();
    // Waits until at least `count` commands (raw bytes) have been received.
    bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const;

    DisplayState display() const;
    // Called with one readable line for every change of the display state, and one
    // ("flashed: firmware build 20241117") when the firmware has been flashed.
    void setChangeListener(std::function<void(const std::string&)> listener);

    // Closes the emulator's side as a pulled cable does (the entry goes, as the device
    // node of an unplugged adapter does), or makes a fresh pseudo-terminal behind the
    // same entry.
    void unplug();
    void replug();
    bool plugged() const;

    const std::filesystem::path& entry() const { return entry_; }
    int com() const { return com_; }

  private:
    void open();
    void close();
    void readLoop();
    void onBytes(const char* data, std::size_t size);
    void onPanelByte(char c);
    void onBootBytes(std::string_view bytes);
    void writeDescription();
    std::string replyTo(const Command& command) const; // under mutex_
    bool writeAll(std::string_view text);

    const std::filesystem::path entry_;
    const int com_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::mutex writeMutex_;
    std::size_t sent_ = 0; // under writeMutex_
    int master_ = -1;
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::thread reader_;

    Firmware firmware_ = Firmware::Current;
    int firmwareCode_ = 0;
    bool efis_ = true;
    bool reading_ = true;
    std::string buildDate_ = "20241117";
    std::optional<std::string> checkReply_;
    std::string description_ = kPanelPortDescription;

    BootLoader boot_;
    bool booting_ = false; // the bytes go to the boot loader
    std::size_t handled_ = 0;

    std::string pending_; // a command not yet ended by ","
    std::string received_;
    std::vector<Command> commands_;
    DisplayState display_;
    std::function<void(const std::string&)> listener_;
};

// The readable lines that tell `before` from `after` ("heading window: 250").
std::vector<std::string> describeChanges(const DisplayState& before, const DisplayState& after);

} // namespace sky::emu
