/*
 * Plays the panel's end of a serial line with one reader thread, which polls the pseudo-terminal,
 * hands each byte to the boot loader or to the parser of comma-ended commands, and writes the
 * answers back. A finished command is looked up in a constant table that names the display value
 * it changes; comparing the state before and after gives the listener its lines. mutex_ guards the
 * shared state and is released before text goes onto the line or the listener runs. writeMutex_
 * keeps whole texts apart and is taken before mutex_ where both are needed. close() joins the
 * reader before any descriptor is closed.
 */
#include "tools/panel_emulator/panel_emulator.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/port_captions.h"

namespace sky::emu {
namespace {

using Field = int DisplayState::*;

// Pairs a readable name with a pointer to member, so that one loop can compare every integer of
// the display state.
struct NamedField {
    const char* name;
    Field field;
};

// The order here is the order of the lines describeChanges() returns. The label is a string and so
// cannot be a row; it is compared separately.
constexpr std::array<NamedField, 56> kFields{{
    {"speed window", &DisplayState::speed},
    {"Mach window", &DisplayState::mach},
    {"heading window", &DisplayState::heading},
    {"altitude window", &DisplayState::altitude},
    {"V/S window", &DisplayState::vs},
    {"FPA window", &DisplayState::fpa},
    {"altitude step", &DisplayState::altStep},
    {"speed dashes", &DisplayState::speedDashes},
    {"Mach dashes", &DisplayState::machDashes},
    {"heading dashes", &DisplayState::headingDashes},
    {"V/S dashes", &DisplayState::vsDashes},
    {"FPA dashes", &DisplayState::fpaDashes},
    {"speed managed dot", &DisplayState::speedDot},
    {"heading managed dot", &DisplayState::headingDot},
    {"altitude managed dot", &DisplayState::altitudeDot},
    {"AP1 lamp", &DisplayState::ap1},
    {"AP2 lamp", &DisplayState::ap2},
    {"A/THR lamp", &DisplayState::athr},
    {"LOC lamp", &DisplayState::loc},
    {"EXPED lamp", &DisplayState::exped},
    {"APPR lamp", &DisplayState::appr},
    {"speed window enabled", &DisplayState::speedEnabled},
    {"heading window enabled", &DisplayState::headingEnabled},
    {"altitude window enabled", &DisplayState::altitudeEnabled},
    {"V/S-FPA window enabled", &DisplayState::vsEnabled},
    {"FD lamp", &DisplayState::efisFd},
    {"LS lamp", &DisplayState::efisLs},
    {"CSTR lamp", &DisplayState::efisCstr},
    {"WPT lamp", &DisplayState::efisWpt},
    {"VOR.D lamp", &DisplayState::efisVord},
    {"NDB lamp", &DisplayState::efisNdb},
    {"ARPT lamp", &DisplayState::efisArpt},
    {"baro mode", &DisplayState::baroMode},
    {"baro inHg", &DisplayState::baroHg},
    {"baro hPa", &DisplayState::baroHpa},
    {"baro shown", &DisplayState::baroShown},
    {"speed maximum", &DisplayState::speedMax},
    {"speed minimum", &DisplayState::speedMin},
    {"Mach maximum", &DisplayState::machMax},
    {"Mach minimum", &DisplayState::machMin},
    {"altitude maximum", &DisplayState::altitudeMax},
    {"altitude minimum", &DisplayState::altitudeMin},
    {"V/S maximum", &DisplayState::vsMax},
    {"V/S minimum", &DisplayState::vsMin},
    {"FPA maximum", &DisplayState::fpaMax},
    {"FPA minimum", &DisplayState::fpaMin},
    {"baro maximum inHg", &DisplayState::baroMaxHg},
    {"baro minimum inHg", &DisplayState::baroMinHg},
    {"baro maximum hPa", &DisplayState::baroMaxHpa},
    {"baro minimum hPa", &DisplayState::baroMinHpa},
    {"default-aircraft set-up", &DisplayState::defaultAircraft},
    {"other-aircraft set-up", &DisplayState::otherAircraft},
    {"altitude rounding", &DisplayState::altitudeRounding},
    {"all segments on", &DisplayState::allOn},
    {"displays off", &DisplayState::displaysOff},
    {"link closed", &DisplayState::linkClosed},
}};

// What a command does to the display state: a fixed command sets `field` to `fixed`;
// a value command stores its value there (and clears the dashes of its window).
struct Effect {
    // The first character of a command and the key of the table.
    char letter;
    Field field;
    bool takesValue;
    // Read for fixed commands only; the value rows carry 0 as a filler.
    int fixed;
    // A second field set to 0 once the command has been accepted, or kNone. Besides dashes, it
    // keeps the two aircraft set-ups exclusive: '8' sets defaultAircraft and clears otherAircraft,
    // '7' does the reverse.
    Field clears;
    // Counts the letter and the comma too: 5 for 'H' leaves three characters for the value, as in
    // "H250,".
    int longest; // longest text of the command on the wire
};

// Stands for "no field"; test for it before using the pointer, since applying a null member
// pointer is undefined.
constexpr Field kNone = nullptr;

// Row order carries no meaning, because effectOf() searches by letter and wellFormed() rules out
// duplicates. A new command needs its row here and the array size raised with it.
constexpr std::array<Effect, 75> kEffects{{
    // Fixed commands.
    {'8', &DisplayState::defaultAircraft, false, 1, &DisplayState::otherAircraft, 2},
    {'7', &DisplayState::otherAircraft, false, 1, &DisplayState::defaultAircraft, 2},
    {'&', &DisplayState::altitudeRounding, false, 1, kNone, 2},
    {'^', &DisplayState::altitudeRounding, false, 0, kNone, 2},
    {'N', &DisplayState::allOn, false, 1, kNone, 2},
    {'g', &DisplayState::displaysOff, false, 1, kNone, 2},
    {'<', &DisplayState::linkClosed, false, 1, kNone, 2},
    {'P', &DisplayState::ap1, false, 1, kNone, 2},
    {'p', &DisplayState::ap1, false, 0, kNone, 2},
    {'U', &DisplayState::ap2, false, 1, kNone, 2},
    {'u', &DisplayState::ap2, false, 0, kNone, 2},
    {'T', &DisplayState::athr, false, 1, kNone, 2},
    {'t', &DisplayState::athr, false, 0, kNone, 2},
    {'L', &DisplayState::loc, false, 1, kNone, 2},
    {'l', &DisplayState::loc, false, 0, kNone, 2},
    {'E', &DisplayState::exped, false, 1, kNone, 2},
    {'e', &DisplayState::exped, false, 0, kNone, 2},
    {'R', &DisplayState::appr, false, 1, kNone, 2},
    {'r', &DisplayState::appr, false, 0, kNone, 2},
    {'h', &DisplayState::headingDashes, false, 1, kNone, 2},
    {'m', &DisplayState::headingDot, false, 1, kNone, 2},
    {'s', &DisplayState::headingDot, false, 0, kNone, 2},
    {'d', &DisplayState::speedDashes, false, 1, kNone, 2},
    {'z', &DisplayState::speedDot, false, 1, kNone, 2},
    {'x', &DisplayState::speedDot, false, 0, kNone, 2},
    {'D', &DisplayState::machDashes, false, 1, kNone, 2},
    {'a', &DisplayState::altitudeDot, false, 1, kNone, 2},
    {'q', &DisplayState::altitudeDot, false, 0, kNone, 2},
    {'v', &DisplayState::vsDashes, false, 1, kNone, 2},
    {'f', &DisplayState::fpaDashes, false, 1, kNone, 2},
    {'O', &DisplayState::headingEnabled, false, 1, kNone, 2},
    {'o', &DisplayState::headingEnabled, false, 0, kNone, 2},
    {'I', &DisplayState::speedEnabled, false, 1, kNone, 2},
    {'i', &DisplayState::speedEnabled, false, 0, kNone, 2},
    {'Y', &DisplayState::altitudeEnabled, false, 1, kNone, 2},
    {'y', &DisplayState::altitudeEnabled, false, 0, kNone, 2},
    {'W', &DisplayState::vsEnabled, false, 1, kNone, 2},
    {'w', &DisplayState::vsEnabled, false, 0, kNone, 2},
    // Window values.
    {'H', &DisplayState::heading, true, 0, &DisplayState::headingDashes, 5},
    {'S', &DisplayState::speed, true, 0, &DisplayState::speedDashes, 5},
    {'M', &DisplayState::mach, true, 0, &DisplayState::machDashes, 5},
    {'A', &DisplayState::altitude, true, 0, kNone, 7},
    {'V', &DisplayState::vs, true, 0, &DisplayState::vsDashes, 8},
    {'F', &DisplayState::fpa, true, 0, &DisplayState::fpaDashes, 8},
    {'B', &DisplayState::altStep, true, 0, kNone, 6},
    // EFIS module.
    {'5', &DisplayState::efisFd, true, 0, kNone, 3},
    {'4', &DisplayState::efisLs, true, 0, kNone, 3},
    {'3', &DisplayState::efisCstr, true, 0, kNone, 3},
    {'2', &DisplayState::efisWpt, true, 0, kNone, 3},
    {'1', &DisplayState::efisVord, true, 0, kNone, 3},
    {'0', &DisplayState::efisNdb, true, 0, kNone, 3},
    {'!', &DisplayState::efisArpt, true, 0, kNone, 3},
    {'@', &DisplayState::baroMode, true, 0, kNone, 3},
    {'_', &DisplayState::baroHg, true, 0, kNone, 6},
    {'#', &DisplayState::baroHpa, true, 0, kNone, 6},
    {'{', &DisplayState::baroShown, true, 0, kNone, 3},
    // Limits.
    {'Q', &DisplayState::speedMax, true, 0, kNone, 5},
    {'K', &DisplayState::speedMin, true, 0, kNone, 5},
    {'-', &DisplayState::machMax, true, 0, kNone, 5},
    {'+', &DisplayState::machMin, true, 0, kNone, 5},
    {'n', &DisplayState::altitudeMax, true, 0, kNone, 7},
    {'b', &DisplayState::altitudeMin, true, 0, kNone, 7},
    {'[', &DisplayState::vsMax, true, 0, kNone, 8},
    {']', &DisplayState::vsMin, true, 0, kNone, 8},
    {'Z', &DisplayState::fpaMax, true, 0, kNone, 8},
    {'X', &DisplayState::fpaMin, true, 0, kNone, 8},
    {'(', &DisplayState::baroMaxHg, true, 0, kNone, 6},
    {'}', &DisplayState::baroMinHg, true, 0, kNone, 6},
    {'=', &DisplayState::baroMaxHpa, true, 0, kNone, 6},
    {'$', &DisplayState::baroMinHpa, true, 0, kNone, 6},
    // Requests and commands that change nothing shown ("C,", "9," are answered).
    {'C', kNone, false, 0, kNone, 2},
    {'9', kNone, false, 0, kNone, 2},
    {'6', kNone, false, 0, kNone, 2},
    {'c', kNone, false, 0, kNone, 2},
    {'%', kNone, false, 0, kNone, 20},
}};

// Every row filled, every letter once: a short initializer list would leave empty rows.
constexpr bool wellFormed() {
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        // The shortest command is a letter and a comma, so a limit below 2 would refuse
        // everything.
        if (kEffects[i].letter == 0 || kEffects[i].longest < 2) return false;
        // Comparing with the earlier rows alone is enough to meet each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (kEffects[j].letter == kEffects[i].letter) return false;
    }
    // The same check for the names: a row left out of kFields would otherwise put a null name into
    // a std::string.
    for (const auto& f : kFields)
        if (f.name == nullptr || f.field == nullptr) return false;
    return true;
}
// Evaluated at compile time, so a table that breaks these rules stops the build.
static_assert(wellFormed());

// Gives null for an unknown letter. The pointer leads into the constant table, so it stays valid
// for the whole run.
const Effect* effectOf(char letter) {
    for (const auto& e : kEffects)
        if (e.letter == letter) return &e;
    return nullptr;
}

// Reads the whole text as a signed decimal number, or gives nothing. "-700" gives -700, while
// "12a" gives nothing because parsing stops before the end.
std::optional<long long> decimal(const std::string& text) {
    // The largest long long has 19 digits. A text of 19 characters can still be too large, such as
    // nineteen nines; from_chars then reports an error and the result is empty.
    if (text.empty() || text.size() > 19) return std::nullopt;
    long long value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) return std::nullopt;
    if (text[0] == '+') return std::nullopt;
    return value;
}

// Changes the state in place, or leaves it alone when the command is unknown, too long or without
// a usable value. With "H250," heading becomes 250 and headingDashes 0. 'c' and '%' come before
// the table lookup because they act on the whole state and on the label, which no integer field
// can express.
void applyCommand(DisplayState& state, const Command& command) {
    if (command.letter == 'c') { // reset all: the panel starts over
        state = DisplayState{};
        return;
    }
    if (command.letter == '%') {
        state.label = command.argument;
        return;
    }
    const Effect* effect = effectOf(command.letter);
    if (effect == nullptr || effect->field == nullptr) return;
    // "H250," has 5 characters and passes; "H2500," has 6 and is ignored as a whole, not cut
    // short.
    if (static_cast<int>(command.text().size()) > effect->longest) return;
    if (!effect->takesValue) {
        if (!command.argument.empty()) return;
        state.*(effect->field) = effect->fixed;
    } else {
        // "H," carries no number and stops here, so the dashes stay as they were. The range test
        // comes before the cast so that the narrowing to int keeps the value.
        if (!command.value || *command.value < INT_MIN || *command.value > INT_MAX) return;
        state.*(effect->field) = static_cast<int>(*command.value);
    }
    // Reached only by accepted commands: a refused value must not remove the dashes.
    if (effect->clears != nullptr) state.*(effect->clears) = 0;
}

// Leaves -1 behind, which makes a second call harmless and is what plugged() and writeAll() read
// as an unplugged line.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Compares two snapshots, so a command that sets a value already shown yields no line. "H250,"
// sent while dashes are shown yields two: "heading window: 250" and "heading dashes: 0".
std::vector<std::string> describeChanges(const DisplayState& before, const DisplayState& after) {
    std::vector<std::string> lines;
    for (const auto& f : kFields) {
        if (before.*(f.field) == after.*(f.field)) continue;
        lines.push_back(std::string(f.name) + ": " + std::to_string(after.*(f.field)));
    }
    if (before.label != after.label) lines.push_back("label mask: " + after.label);
    return lines;
}

// The folder comes first because the files are created in it, and the description before the
// entry, so that whoever finds the new port finds its description too.
PanelEmulator::PanelEmulator(std::filesystem::path portsFolder, int com)
    : entry_(portsFolder / ("COM" + std::to_string(com))), com_(com) {
    std::filesystem::create_directories(portsFolder);
    writeDescription();
    open();
}

// close() has to come first: destroying a std::thread that is still joinable ends the program. The
// removals report through an error code, since the entry may already be gone after unplug() and a
// destructor must not throw.
PanelEmulator::~PanelEmulator() {
    close();
    std::error_code ec;
    std::filesystem::remove(entry_, ec);
    std::filesystem::remove(declaredDescriptionFile(entry_), ec);
}

// Takes no lock itself: setDescription() calls it with mutex_ held, and the constructor before the
// reader thread exists. Locking here would deadlock the first of these, as the mutex is not
// recursive.
void PanelEmulator::writeDescription() {
    const auto file = declaredDescriptionFile(entry_);
    std::error_code ec;
    if (description_.empty()) {
        std::filesystem::remove(file, ec);
        return;
    }
    std::ofstream(file) << description_ << "\n";
}

// The lock is kept while the file is written, so two callers at once cannot leave the file with
// one text and the member with the other.
void PanelEmulator::setDescription(const std::string& description) {
    std::lock_guard lock(mutex_);
    description_ = description;
    writeDescription();
}

// Call it only when no reader is running: assigning to a joinable std::thread ends the program.
// The descriptors stay in local variables until the line is complete, so other threads see either
// no line or a finished one.
void PanelEmulator::open() {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of this process, and
    // O_CLOEXEC keeps the descriptor out of programs it executes.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        throw std::runtime_error("panel emulator: no pseudo-terminal");
    }
    char name[128];
    // The _r form fills the caller's buffer; ptsname() may share a static one between threads.
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        throw std::runtime_error("panel emulator: no pseudo-terminal name");
    }
    // The emulator keeps the slave open itself so that its reads never see a hang-up
    // while the bridge has the port closed.  The line is raw: a new pseudo-terminal
    // starts with echo and line editing on.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    // The current settings are read first because cfmakeraw() alters an existing termios and does
    // not fill in a whole one.
    if (slave < 0 || ::tcgetattr(slave, &tio) != 0) {
        ::close(master);
        if (slave >= 0) ::close(slave);
        throw std::runtime_error("panel emulator: cannot open the pseudo-terminal");
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave, TCSANOW, &tio);
    // The reader sleeps in poll() without a time limit; a byte in this pipe is how other threads
    // get it to look up.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(master);
        ::close(slave);
        throw std::runtime_error("panel emulator: no pipe");
    }
    // Replace the entry in one step, so an opener sees the old link or the new one.
    const auto temp = entry_.parent_path() / (entry_.filename().string() + ".new");
    std::error_code ec;
    // A link left over under the temporary name would make create_symlink() fail. The temporary
    // name lies in the entry's own folder, because a rename is atomic only within one file system.
    std::filesystem::remove(temp, ec);
    std::filesystem::create_symlink(name, temp);
    std::filesystem::rename(temp, entry_);
    {
        std::lock_guard lock(mutex_);
        master_ = master;
        slave_ = slave;
        wake_[0] = wake[0];
        wake_[1] = wake[1];
        // Half a command from before an unplug must not join the first bytes of the new line: "H2"
        // followed by "A5000," would become one command.
        pending_.clear();
    }
    // Started last, since readLoop() copies the descriptors once, at its beginning.
    reader_ = std::thread([this] { readLoop(); });
}

// A joinable reader marks an open line, so a repeated call returns at once. Do not call it from
// the reader thread, which includes the change listener: a thread cannot join itself.
void PanelEmulator::close() {
    if (!reader_.joinable()) return;
    // Any byte but 'r' stops the loop.
    const char stop = 'x';
    [[maybe_unused]] auto n = ::write(wake_[1], &stop, 1);
    // The reader uses its own copies of the descriptors, so they must stay open until it has
    // ended; a closed number could soon belong to another file.
    reader_.join();
    // Waits for a write under way, and takes the two locks in the same order as writeAll().
    std::lock_guard writeLock(writeMutex_);
    std::lock_guard lock(mutex_);
    closeFd(master_);
    closeFd(slave_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    changed_.notify_all();
}

// The description file stays, which is why replug() has only the entry to make again.
void PanelEmulator::unplug() {
    close();
    // The device node goes with the device.  A dangling entry would be worse than
    // untrue: the pseudo-terminal's number is soon given to another one.
    std::error_code ec;
    std::filesystem::remove(entry_, ec);
}

// After unplug() the close() here does nothing. On a line still plugged, the rename in open()
// swaps the entry without a moment in which it is missing. Recorded commands, display state and
// firmware choice carry over.
void PanelEmulator::replug() {
    close();
    open();
}

bool PanelEmulator::plugged() const {
    std::lock_guard lock(mutex_);
    return master_ >= 0;
}

// Runs until a stop byte, a failed poll or a hang-up. The copied descriptors remain valid
// throughout because close() joins this thread before closing them.
void PanelEmulator::readLoop() {
    int master, wake;
    {
        std::lock_guard lock(mutex_);
        master = master_;
        wake = wake_[0];
    }
    char buffer[512];
    for (;;) {
        bool reading;
        {
            std::lock_guard lock(mutex_);
            reading = reading_;
        }
        // Not reading: only the wake-up is watched ("r" resumes, anything else stops).
        pollfd fds[2] = {{reading ? master : -1, POLLIN, 0}, {wake, POLLIN, 0}};
        // poll() skips a negative descriptor and reports no events for it, so while reading is off
        // the bytes stay queued in the pseudo-terminal.
        const int n = ::poll(fds, 2, -1);
        // A signal handler can interrupt the wait; that is no reason to end the thread.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;
        // Looked at before the data, so a stop request is not held up by a line that keeps
        // delivering.
        if (fds[1].revents != 0) {
            char why = 0;
            // 'r' only means that reading_ should be read again; setReading() sends it for pausing
            // as well as for resuming.
            if (::read(wake, &why, 1) == 1 && why == 'r') continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) onBytes(buffer, static_cast<std::size_t>(got));
        } else if (fds[0].revents != 0) {
            // A hang-up or error with nothing left to read. Polling on would return at once each
            // time and spin.
            return;
        }
    }
}

// Decides for each byte who gets it, because one read can hold the end of a programmer's session
// and the first command after it. The handlers lock mutex_ themselves, so the choice is copied to
// `boot` and the lock released before either is called.
void PanelEmulator::onBytes(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        bool boot;
        {
            std::lock_guard lock(mutex_);
            // The boot loader takes a programmer's frame; a board whose boot loader sees no
            // frame runs its firmware.
            if (booting_ && boot_.idle() && static_cast<std::uint8_t>(data[i]) != kFrameStart)
                booting_ = false;
            // The start byte counts only between commands. After "H2" it is taken as one more
            // character of that command.
            if (!booting_ && pending_.empty() && static_cast<std::uint8_t>(data[i]) == kFrameStart)
                booting_ = true;
            boot = booting_;
        }
        if (!boot) {
            onPanelByte(data[i++]);
            continue;
        }
        // One byte at a time: the programmer may leave program mode inside a read.
        onBootBytes(std::string_view(data + i++, 1));
    }
    std::lock_guard lock(mutex_);
    // Added once for the whole read, after its answers were written and the listener returned. A
    // reading of five bytes such as "H250," raises the count from 0 to 5 in one step.
    handled_ += size;
    changed_.notify_all();
}

// Gathers the reply and the listener's line under the lock and acts on them after it, the reply
// first. writeAll() locks mutex_ itself, so calling it inside would deadlock.
void PanelEmulator::onBootBytes(std::string_view bytes) {
    std::string reply;
    std::string line;
    std::function<void(const std::string&)> listener;
    {
        std::lock_guard lock(mutex_);
        reply = boot_.feed(bytes);
        if (boot_.takeLeft()) {
            // From the next byte on, the command parser is in charge again.
            booting_ = false;
            // The firmware starts: the one just written, if any was.
            if (boot_.takeWritten()) {
                const auto date = buildDateIn(boot_.flash());
                firmware_ = date ? Firmware::Current : Firmware::Silent;
                firmwareCode_ = 0;
                // A fixed check reply belongs to the firmware just replaced; replyTo() would
                // prefer it to the answer of the new one.
                checkReply_.reset();
                // Without a date the old one stays stored, but a silent firmware does not send it.
                if (date) buildDate_ = *date;
                line = date ? "flashed: firmware build " + *date
                            : std::string("flashed: firmware without a build date");
                listener = listener_;
            }
        }
    }
    if (!reply.empty()) writeAll(reply);
    if (listener) listener(line);
}

// Collects characters until a comma ends the command. For "H250," four bytes go to pending_, and
// the comma turns them into letter 'H', argument "250" and value 250.
void PanelEmulator::onPanelByte(char c) {
    {
        std::vector<std::string> lines;
        std::string reply;
        std::function<void(const std::string&)> listener;
        {
            std::lock_guard lock(mutex_);
            // Every byte for the panel is kept here, including stray commas and noise that never
            // become a command.
            received_.push_back(c);
            // A comma with nothing before it is dropped, so pending_[0] exists whenever it is
            // read.
            if (c == ',' && !pending_.empty()) {
                Command command;
                command.letter = pending_[0];
                command.argument = pending_.substr(1);
                command.value = decimal(command.argument);
                pending_.clear();
                // Recorded and shown in one step, so a waiter sees both.
                commands_.push_back(command);
                // A copy is needed because applyCommand() changes the state in place.
                const DisplayState before = display_;
                applyCommand(display_, command);
                lines = describeChanges(before, display_);
                reply = replyTo(command);
                // Copied so that it can be called without the lock; a listener may then read the
                // emulator's state or be replaced meanwhile.
                listener = listener_;
            } else if (c != ',') {
                // A command is short; anything far longer is noise and starts over.
                if (pending_.size() >= 64) pending_.clear();
                pending_.push_back(c);
            }
            // Signalled for every byte, not just for commands, since waitForBytes() counts raw
            // bytes.
            changed_.notify_all();
        }
        if (!reply.empty()) writeAll(reply);
        if (listener)
            for (const auto& line : lines) listener(line);
    }
}

// The order of the tests is the precedence: a silent firmware beats a fixed check reply, which
// beats the code of the chosen firmware. An empty result means that nothing is written.
std::string PanelEmulator::replyTo(const Command& command) const {
    if (firmware_ == Firmware::Silent) return "";
    // The whole text is compared, so "C1," is not taken for the hardware check.
    const std::string text = command.text();
    if (text == "9,") return buildDate_ + ";";
    if (text != "C,") return "";
    if (checkReply_) return *checkReply_;
    if (firmware_ == Firmware::Current) return efis_ ? "901;956;" : "901;957;";
    // Only Newer and Other get this far; a code of 0 selects their usual one.
    const int code =
        firmwareCode_ != 0 ? firmwareCode_ : (firmware_ == Firmware::Newer ? 950 : 805);
    return std::to_string(code) + ";";
}

// Holds writeMutex_ until the text is out, so an answer and a send() from another thread cannot
// mix, and close() cannot take the descriptor away midway. mutex_ is held just long enough to copy
// the descriptor: a write that blocks on a full line leaves the other state readable.
bool PanelEmulator::writeAll(std::string_view text) {
    std::lock_guard writeLock(writeMutex_);
    int master;
    {
        std::lock_guard lock(mutex_);
        master = master_;
    }
    if (master < 0) return false;
    sent_ += text.size();
    while (!text.empty()) {
        const ssize_t n = ::write(master, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // The line may accept only part of the text; the rest goes out on the next pass.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool PanelEmulator::send(std::string_view text) {
    return writeAll(text);
}

void PanelEmulator::setReading(bool reading) {
    std::lock_guard lock(mutex_);
    // With no change there is nobody to wake, and with no line there is no pipe. The flag alone is
    // enough then, as the next reader looks at it before its first wait.
    if (reading_ == reading || wake_[1] < 0) {
        reading_ = reading;
        return;
    }
    reading_ = reading;
    const char resume = 'r';
    // Needed for pausing too: the reader may be asleep in a poll() that still watches the line.
    [[maybe_unused]] auto n = ::write(wake_[1], &resume, 1);
}

// Drops a fixed check reply, so setCheckReply() has to come after this call to have an effect.
// `code` plays no part for Current and Silent.
void PanelEmulator::setFirmware(Firmware firmware, int code) {
    std::lock_guard lock(mutex_);
    firmware_ = firmware;
    firmwareCode_ = code;
    checkReply_.reset();
}

// Decides between "956;" and "957;" in the answer of the Current firmware, from the next check on.
void PanelEmulator::setEfisModule(bool present) {
    std::lock_guard lock(mutex_);
    efis_ = present;
}

// Holds until a flashed image that carries a date replaces it.
void PanelEmulator::setBuildDate(std::string yyyymmdd) {
    std::lock_guard lock(mutex_);
    buildDate_ = std::move(yyyymmdd);
}

void PanelEmulator::setBootMode(BootMode mode) {
    std::lock_guard lock(mutex_);
    boot_.setMode(mode);
}

// Returns a copy made under the lock, because the reader thread may be feeding the boot loader.
std::vector<std::uint8_t> PanelEmulator::flash() const {
    std::lock_guard lock(mutex_);
    return boot_.flash();
}

std::size_t PanelEmulator::handledBytes() const {
    std::lock_guard lock(mutex_);
    return handled_;
}

std::size_t PanelEmulator::sentBytes() const {
    std::lock_guard writeLock(writeMutex_);
    return sent_;
}

// Stays in force until setFirmware() or a newly flashed firmware clears it.
void PanelEmulator::setCheckReply(std::string reply) {
    std::lock_guard lock(mutex_);
    checkReply_ = std::move(reply);
}

std::vector<Command> PanelEmulator::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::string PanelEmulator::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Starts the counts of both wait methods again from zero. The display state stays, and so does a
// half-received command, which is recorded when its comma arrives.
void PanelEmulator::clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
    commands_.clear();
}

// `count` is a total since the last clearReceived(), not a number of further commands, so a total
// already reached returns at once. False means that the time ran out.
bool PanelEmulator::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return commands_.size() >= count; });
}

bool PanelEmulator::waitForBytes(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

DisplayState PanelEmulator::display() const {
    std::lock_guard lock(mutex_);
    return display_;
}

// The reader calls its own copy, so the former listener can still be running, or run once more,
// just after this returns.
void PanelEmulator::setChangeListener(std::function<void(const std::string&)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

} // namespace sky::emu
