// The emulated board's boot loader: STK500v2 frames in, answers out, flash kept.
#include "tools/panel_emulator/boot_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sky::emu::BootLoader;
using sky::emu::BootMode;

// Checks the emulated boot loader by feeding it request frames and comparing its answers byte for
// byte. frame() builds both the requests and the expected answers, so an answer must carry its
// request's sequence number and a valid checksum. A body starts with the command byte; an answer
// repeats it and then gives a status. The flash test depends on its order: enter, load an address,
// program, load it again, read, leave. The last test searches raw bytes for a build date and needs
// no loader.
std::string frame(std::uint8_t sequence, const std::vector<std::uint8_t>& body) {
    std::string out{0x1b, static_cast<char>(sequence), static_cast<char>(body.size() >> 8),
                    static_cast<char>(body.size() & 0xff), 0x0e};
    for (auto b : body) out.push_back(static_cast<char>(b));
    char sum = 0;
    for (char c : out) sum ^= c;
    out.push_back(sum);
    return out;
}

TEST(BootLoader, SignOnAsTheProgrammerSendsIt) {
    BootLoader boot;
    // As measured on a pseudo-terminal: the sign-on frame of the "wiring" programmer.
    const std::string signOn{0x1b, 0x01, 0x00, 0x01, 0x0e, 0x01, 0x14};
    // Holds frame() itself against the measured bytes: the XOR of 1b 01 00 01 0e 01 is 14.
    EXPECT_EQ(signOn, frame(1, {0x01}));
    const std::string name = "AVRISP_2";
    // Command, status 0x00, then the length of the name, 8 for "AVRISP_2".
    std::vector<std::uint8_t> body{0x01, 0x00, 0x08};
    body.insert(body.end(), name.begin(), name.end());
    EXPECT_EQ(boot.feed(signOn), frame(1, body));
    EXPECT_TRUE(boot.idle());
}

TEST(BootLoader, NoiseBrokenFramesAndSplitFramesNeverWedgeIt) {
    BootLoader boot;
    std::string broken = frame(7, {0x01});
    // Spoils only the checksum: the length still fits, and the frame must be dropped without an
    // answer.
    broken.back() ^= 0x55;
    const std::string good = frame(8, {0x03, 0x90});
    std::string answers;
    // One byte per call, so the loader has to keep a half-read frame between calls.
    for (char c : "C,9," + broken + good) answers += boot.feed(std::string(1, c));
    EXPECT_EQ(answers, frame(8, {0x03, 0x00, 0x02}));
    EXPECT_TRUE(boot.idle());
}

// What a boot mode changes: the status on entering programming, and the byte read from address 0,
// which the test never programs.
struct FlashCase {
    const char* name;
    BootMode mode;
    std::uint8_t enterStatus;
    std::uint8_t firstByteRead;
};

class BootLoaderFlash : public ::testing::TestWithParam<FlashCase> {};

TEST_P(BootLoaderFlash, ProgramsAndReadsBackAPage) {
    BootLoader boot;
    boot.setMode(GetParam().mode);
    EXPECT_EQ(boot.feed(frame(
                  1, {0x10, 0xc8, 0x64, 0x19, 0x20, 0x00, 0x53, 0x03, 0xac, 0x53, 0x00, 0x00})),
              frame(1, {0x10, GetParam().enterStatus}));
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(boot.feed(frame(2, {0x1b, 0x04, 0x30, 0x00, i, 0x00})),
                  frame(2, {0x1b, 0x00, std::vector<std::uint8_t>{0x1e, 0x98, 0x01}[i], 0x00}));
    const std::string text = "firmware build 20241117";
    // Ten header bytes precede the data. The two after the command are its length, high byte
    // first: 23 characters give 0x00 0x17.
    std::vector<std::uint8_t> program{
        0x13, 0x00, static_cast<std::uint8_t>(text.size()), 0xc1, 0x0a, 0x40, 0x4c, 0x20,
        0x00, 0x00};
    program.insert(program.end(), text.begin(), text.end());
    // Word address 0x8000 with the extended-address bit: byte address 0x10000.
    EXPECT_EQ(boot.feed(frame(3, {0x06, 0x80, 0x00, 0x80, 0x00})), frame(3, {0x06, 0x00}));
    EXPECT_EQ(boot.feed(frame(4, program)), frame(4, {0x13, 0x00}));
    // Loads the address again so that the read starts at the page's first byte, wherever
    // programming left it.
    EXPECT_EQ(boot.feed(frame(5, {0x06, 0x80, 0x00, 0x80, 0x00})), frame(5, {0x06, 0x00}));
    const std::string answer = boot.feed(frame(6, {0x14, 0x00, 0x02, 0x20}));
    EXPECT_EQ(answer, frame(6, {0x14, 0x00, 'f', 'i', 0x00}));
    EXPECT_FALSE(boot.takeLeft());
    EXPECT_EQ(boot.feed(frame(7, {0x11, 0x01, 0x01})), frame(7, {0x11, 0x00}));
    EXPECT_TRUE(boot.takeLeft());
    EXPECT_TRUE(boot.takeWritten());
    EXPECT_EQ(sky::emu::buildDateIn(boot.flash()), "20241117");
    // Read back from the start: the first byte as the mode makes it.
    boot.feed(frame(8, {0x06, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(boot.feed(frame(9, {0x14, 0x00, 0x01, 0x20})),
              frame(9, {0x14, 0x00, GetParam().firstByteRead, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(
    BootLoader, BootLoaderFlash,
    ::testing::Values(FlashCase{"Normal", BootMode::Normal, 0x00, 0xff},
                      FlashCase{"RefuseProgramMode", BootMode::RefuseProgramMode, 0xc0, 0xff},
                      FlashCase{"CorruptReadBack", BootMode::CorruptReadBack, 0x00, 0xfe}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootLoader, BuildDateNeedsTheMarkerAndEightDigits) {
    auto flash = [](const std::string& text) {
        // Bytes of 0xff surround the text, which starts at offset 3, so the marker must be
        // searched for and a seventh digit is followed by 0xff.
        std::vector<std::uint8_t> f(64, 0xff);
        std::copy(text.begin(), text.end(), f.begin() + 3);
        return f;
    };
    EXPECT_EQ(sky::emu::buildDateIn(flash("firmware build 20241117")), "20241117");
    EXPECT_FALSE(sky::emu::buildDateIn(flash("firmware build 2024111")));
    EXPECT_FALSE(sky::emu::buildDateIn(flash("build 20241117")));
    EXPECT_FALSE(sky::emu::buildDateIn(std::vector<std::uint8_t>(64, 0xff)));
}

} // namespace
