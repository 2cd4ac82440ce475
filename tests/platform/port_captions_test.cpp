// The COM port names and captions: entries of a ports folder of the test's own, emulated
// ports that declare a description, and a made-up kernel device tree for real adapters.
#include "platform/port_captions.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/hostile_files.h"
#include "tests/support/temp_ports.h"
#include "tools/panel_emulator/panel_emulator.h"

namespace {

namespace fs = std::filesystem;
using sky::emu::PanelEmulator;

TEST(PortCaptions, NamesAreTheComEntriesThatLeadToADeviceInNumberOrder) {
    sky::test::TempPorts ports;
    std::deque<PanelEmulator> panels;
    for (int com : {12, 3, 256, 1}) panels.emplace_back(ports.dir(), com);
    // Entries that name no port: other names, a leading zero, a device that has gone.
    for (const char* name : {"COM03", "readme", "COM", "COMx", "com5"})
        std::ofstream(ports.dir() / name) << "x\n";
    fs::create_symlink(ports.dir() / "nowhere", ports.dir() / "COM7");
    EXPECT_EQ(sky::serialPortNames(),
              (std::vector<std::string>{"COM1", "COM3", "COM12", "COM256"}));
}

TEST(PortCaptions, EmulatedPortsDeclareTheirDescriptionAndBarePortsHaveNone) {
    sky::test::TempPorts ports;
    std::deque<PanelEmulator> panels;
    panels.emplace_back(ports.dir(), 5);                     // the panel: a CH340
    panels.emplace_back(ports.dir(), 10).setDescription(""); // bare
    panels.emplace_back(ports.dir(), 11).setDescription("Communications Port\x07  ");
    EXPECT_EQ(sky::serialPortCaptions(),
              (std::vector<std::string>{"USB-SERIAL CH340 (COM5)", "Communications Port (COM11)"}));
    EXPECT_FALSE(sky::serialPortDescription("COM10"));
    panels.clear();
    EXPECT_TRUE(fs::is_empty(ports.dir())); // the emulator takes its declaration with it
}

TEST(PortCaptions, NoPortsFolderListsNothing) {
    sky::test::TempPorts ports;
    fs::remove(ports.dir());
    EXPECT_TRUE(sky::serialPortNames().empty());
    EXPECT_TRUE(sky::serialPortCaptions().empty());
    fs::create_directories(ports.dir());
}

TEST(PortCaptions, AHostileDescriptionFileGivesNoCaption) {
    sky::test::TempPorts ports;
    PanelEmulator panel(ports.dir(), 4);
    const fs::path declared = sky::declaredDescriptionFile(ports.dir() / "COM4");
    for (auto kind : {sky::test::Hostile::EndlessLine, sky::test::Hostile::ClaimsSizeZero,
                      sky::test::Hostile::Fifo}) {
        SCOPED_TRACE(sky::test::hostileName(kind));
        const auto hostile = sky::test::makeHostile(kind, declared, "USB-SERIAL CH340");
        EXPECT_FALSE(sky::serialPortDescription("COM4"));
        EXPECT_TRUE(sky::serialPortCaptions().empty());
    }
    fs::remove(declared);
    std::ofstream(declared) << std::string(4000, 'x') << "\nsecond line\n"; // long, but a page
    EXPECT_EQ(sky::serialPortDescription("COM4"), std::string(200, 'x'));
}

TEST(PortCaptions, ADescriptionSwitchingToAFifoNeverHoldsTheScan) {
    sky::test::TempPorts ports;
    PanelEmulator panel(ports.dir(), 4);
    sky::test::SwappingFifo swap(sky::declaredDescriptionFile(ports.dir() / "COM4"), "Plain Port\n",
                                 "FIFO PORT\n");
    sky::test::readWhileSwapping(swap, 200, [] {
        const auto description = sky::serialPortDescription("COM4");
        EXPECT_NE(description, "FIFO PORT");
        return description == "Plain Port";
    });
}

// A USB-serial adapter as the kernel shows it: the USB device (with its product string), its
// interface bound to `driver`, and the port device bound to `driver`-uart.
fs::path usbTree(const fs::path& root, const std::string& driver, const std::string& product) {
    const fs::path device = root / "devices" / "usb1" / "1-1";
    const fs::path port = device / "1-1:1.0" / "ttyUSB0";
    fs::create_directories(port);
    if (!product.empty()) std::ofstream(device / "product") << product << "\n";
    if (!driver.empty()) {
        fs::create_directories(root / "drivers" / driver);
        fs::create_directories(root / "drivers" / (driver + "-uart"));
        fs::create_directory_symlink(root / "drivers" / driver, device / "1-1:1.0" / "driver");
        fs::create_directory_symlink(root / "drivers" / (driver + "-uart"), port / "driver");
    }
    return port;
}

TEST(PortCaptions, UsbAdaptersAreDescribedByTheirDriverOrProduct) {
    sky::test::TempPorts scratch;
    EXPECT_EQ(sky::usbSerialDescription(usbTree(scratch.dir() / "a", "ch341", "USB Serial")),
              "USB-SERIAL CH340");
    EXPECT_EQ(sky::usbSerialDescription(usbTree(scratch.dir() / "b", "cp210x", "CP2102 Bridge")),
              "CP2102 Bridge");
    EXPECT_FALSE(sky::usbSerialDescription(usbTree(scratch.dir() / "c", "", "")));
}

} // namespace
