/*
 * Takes serial bytes in pieces of any size, cuts the checked frames out of them and answers each
 * one from a flash image held in memory. feed() collects bytes in buffer_ and hands each complete
 * body to answer(), whose result frame() wraps under the request's sequence number. The commands
 * share address_: a load sets it and each successful program or read moves it on, so their order
 * matters. left_ and written_ hold events until the caller takes them, and buildDateIn() searches
 * a flash image for the date text.
 */
#include "tools/panel_emulator/boot_loader.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sky::emu {
namespace {

constexpr std::uint8_t kToken = 0x0e;
constexpr std::size_t kHeader = 5;        // start, sequence, length (2), token
constexpr std::size_t kLongestBody = 275; // a page of 256 bytes and its command bytes
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusFailed = 0xc0;
constexpr std::uint8_t kStatusUnknown = 0xc9;

constexpr std::uint8_t kSignOn = 0x01;
constexpr std::uint8_t kSetParameter = 0x02;
constexpr std::uint8_t kGetParameter = 0x03;
constexpr std::uint8_t kLoadAddress = 0x06;
constexpr std::uint8_t kEnterProgramMode = 0x10;
constexpr std::uint8_t kLeaveProgramMode = 0x11;
constexpr std::uint8_t kChipErase = 0x12;
constexpr std::uint8_t kProgramFlash = 0x13;
constexpr std::uint8_t kReadFlash = 0x14;
constexpr std::uint8_t kReadFuse = 0x18;
constexpr std::uint8_t kReadSignature = 0x1b;
constexpr std::uint8_t kReadLock = 0x1a;
constexpr std::uint8_t kReadCalibration = 0x1c;
constexpr std::uint8_t kSpiMulti = 0x1d;

constexpr std::string_view kSignOnName = "AVRISP_2";
constexpr std::array<std::uint8_t, 3> kSignature{0x1e, 0x98, 0x01}; // ATmega2560

struct Parameter {
    std::uint8_t id;
    std::uint8_t value;
};
// Hardware version, firmware major and minor, target voltage (x10), and the rest 0.
constexpr std::array<Parameter, 4> kParameters{{{0x90, 2}, {0x91, 2}, {0x92, 10}, {0x94, 50}}};

// The trailing space belongs to the marker, so the date's first digit directly follows these 15
// characters.
constexpr std::string_view kBuildMarker = "firmware build ";

// The last byte is the XOR of all bytes before it, which makes the XOR over a whole frame 0;
// feed() tests incoming frames that way. Sequence 1 with the one-byte body 01 gives 1b 01 00 01 0e
// 01 and the checksum 14, all in hex.
std::string frame(std::uint8_t sequence, const std::vector<std::uint8_t>& body) {
    std::string out;
    out.push_back(static_cast<char>(kFrameStart));
    out.push_back(static_cast<char>(sequence));
    out.push_back(static_cast<char>(body.size() >> 8));
    out.push_back(static_cast<char>(body.size() & 0xff));
    out.push_back(static_cast<char>(kToken));
    for (auto b : body) out.push_back(static_cast<char>(b));
    std::uint8_t sum = 0;
    for (char c : out) sum ^= static_cast<std::uint8_t>(c);
    out.push_back(static_cast<char>(sum));
    return out;
}

// The size is big-endian in bytes 1 and 2 of the body: 01 00 gives 256. A body too short to hold
// it counts as size 0, so callers may ask before checking the length.
std::size_t sizeField(const std::vector<std::uint8_t>& body) {
    return body.size() >= 3 ? (std::size_t{body[1]} << 8) | body[2] : 0;
}

} // namespace

// Erased flash reads as 0xff, so an image that was never programmed holds no build marker.
BootLoader::BootLoader() : flash_(kFlashSize, 0xff) {}

bool BootLoader::takeLeft() {
    return std::exchange(left_, false);
}

bool BootLoader::takeWritten() {
    return std::exchange(written_, false);
}

std::string BootLoader::feed(std::string_view bytes) {
    std::string out;
    for (char c : bytes) buffer_.push_back(static_cast<std::uint8_t>(c));
    for (;;) {
        // Resynchronise on the next start byte.
        auto start = std::find(buffer_.begin(), buffer_.end(), kFrameStart);
        // Without a start byte this empties the buffer; otherwise the start byte is now at index
        // 0, which the fixed indexes below rely on.
        buffer_.erase(buffer_.begin(), start);
        if (buffer_.size() < kHeader) return out;
        const std::size_t length = (std::size_t{buffer_[2]} << 8) | buffer_[3];
        // An empty body would leave answer() without a command byte, and a huge length would make
        // the loop wait for bytes that may never come. Just one byte is dropped, because the real
        // start may lie among those that follow.
        if (buffer_[4] != kToken || length == 0 || length > kLongestBody) {
            buffer_.erase(buffer_.begin());
            continue;
        }
        // The unfinished frame stays in buffer_ for the next call; the extra 1 is the checksum
        // byte.
        if (buffer_.size() < kHeader + length + 1) return out;
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < kHeader + length + 1; ++i) sum ^= buffer_[i];
        if (sum != 0) { // a broken frame: look for the next start inside it
            buffer_.erase(buffer_.begin());
            continue;
        }
        const std::uint8_t sequence = buffer_[1];
        // The body is copied out before the erase destroys it. Erasing before the loop goes round
        // lets several frames in one call be answered in order.
        const std::vector<std::uint8_t> body(buffer_.begin() + kHeader,
                                             buffer_.begin() + kHeader + length);
        buffer_.erase(buffer_.begin(), buffer_.begin() + kHeader + length + 1);
        out += frame(sequence, answer(body));
    }
}

std::vector<std::uint8_t> BootLoader::answer(const std::vector<std::uint8_t>& body) {
    const std::uint8_t command = body[0];
    auto ok = [&](std::vector<std::uint8_t> data = {}) {
        data.insert(data.begin(), {command, kStatusOk});
        return data;
    };
    switch (command) {
    case kSignOn: {
        std::vector<std::uint8_t> name{static_cast<std::uint8_t>(kSignOnName.size())};
        name.insert(name.end(), kSignOnName.begin(), kSignOnName.end());
        return ok(name);
    }
    case kGetParameter: {
        std::uint8_t value = 0;
        for (const auto& p : kParameters)
            if (body.size() > 1 && p.id == body[1]) value = p.value;
        // An id that is not in the table is answered with the value 0 and an ok status.
        return ok({value});
    }
    case kSetParameter:
    case kChipErase:
        return ok();
    case kEnterProgramMode:
        if (mode_ == BootMode::RefuseProgramMode) return {command, kStatusFailed};
        return ok();
    case kLeaveProgramMode:
        left_ = true;
        return ok();
    case kLoadAddress: {
        if (body.size() < 5) return {command, kStatusFailed};
        // A word address; the top bit only says that the extended address is meant.
        const std::uint32_t word =
            ((std::uint32_t{body[1]} << 24) | (std::uint32_t{body[2]} << 16) |
             (std::uint32_t{body[3]} << 8) | body[4]) &
            0x7fffffffu;
        // Flash is addressed in 16-bit words, while flash_ is indexed in bytes. The body bytes 80
        // 00 80 00 lose the top bit, give word 0x8000 and so byte address 0x10000.
        address_ = word * 2;
        return ok();
    }
    case kProgramFlash: {
        const std::size_t size = sizeField(body);
        constexpr std::size_t kData = 10; // command, size (2), mode, delay, 3 commands, 2 polls
        // Checked before anything changes, so a refused page leaves flash_, address_ and written_
        // as they were. A 256-byte page needs a body of at least 266 bytes.
        if (body.size() < kData + size || address_ + size > kFlashSize)
            return {command, kStatusFailed};
        std::copy_n(body.begin() + kData, size, flash_.begin() + address_);
        address_ += static_cast<std::uint32_t>(size);
        written_ = true;
        return ok();
    }
    case kReadFlash: {
        const std::size_t size = sizeField(body);
        if (address_ + size > kFlashSize) return {command, kStatusFailed};
        std::vector<std::uint8_t> data(flash_.begin() + address_, flash_.begin() + address_ + size);
        // The bit is flipped in the copy, not in flash_, so the stored image stays intact. The
        // test must come before address_ moves on, as it applies to a read that starts at byte 0.
        if (mode_ == BootMode::CorruptReadBack && address_ == 0 && !data.empty()) data[0] ^= 0x01;
        address_ += static_cast<std::uint32_t>(size);
        // A second status follows the data, so the body reads command, ok, data, ok.
        data.push_back(kStatusOk);
        return ok(data);
    }
    case kReadSignature: {
        const std::uint8_t index = body.size() > 4 ? body[4] : 0;
        return ok({index < kSignature.size() ? kSignature[index] : std::uint8_t{0}, kStatusOk});
    }
    case kReadFuse:
    case kReadLock:
    case kReadCalibration:
        return ok({0xff, kStatusOk});
    case kSpiMulti: {
        const std::size_t received = body.size() > 2 ? body[2] : 0;
        std::vector<std::uint8_t> data(received, 0);
        data.push_back(kStatusOk);
        return ok(data);
    }
    default:
        return {command, kStatusUnknown};
    }
}

std::optional<std::string> buildDateIn(const std::vector<std::uint8_t>& flash) {
    const auto at =
        std::search(flash.begin(), flash.end(), kBuildMarker.begin(), kBuildMarker.end());
    // The marker and eight digits need 23 bytes; a marker too close to the end of flash would
    // otherwise make the copy below run past it.
    if (at == flash.end() || flash.end() - at < static_cast<long>(kBuildMarker.size() + 8))
        return std::nullopt;
    std::string date(at + static_cast<long>(kBuildMarker.size()),
                     at + static_cast<long>(kBuildMarker.size() + 8));
    if (!std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return date;
}

} // namespace sky::emu
