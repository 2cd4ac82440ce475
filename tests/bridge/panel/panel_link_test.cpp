// Every panel command as it reaches the panel emulator over a pseudo-terminal.
#include "bridge/panel/panel_link.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/panel/serial_port.h"
#include "tests/support/panel_port.h"

namespace {

using namespace std::chrono_literals;

// Checks the exact bytes each sender puts on the line, and that nothing is written when a value
// does not fit or the link is closed. Most checks go through wire(), which runs a sender, follows
// it with a marker command and returns what the panel received ahead of the marker. The senders
// take no port; they share the global p1 and wait for panelLinkLock, so the last two tests work on
// those directly.
class PanelLink : public sky::test::PanelPort {
  protected:
    PanelLink() : PanelPort(2) {}

    // What the panel receives from `send`.  The marker is a text no case sends, so a case's
    // own last command can never be taken for it.
    std::string wire(const std::function<void()>& send) {
        // The marker also makes silence testable: if only "S123," arrives, the result is empty and
        // the sender wrote nothing, with no fixed wait needed.
        return wireUpTo(
            send, [] { sendSpeed(123); }, "S123,");
    }
};

// One row: a label for failure messages, the call to make, and the full text expected, comma
// included. An empty text means that nothing may be sent.
struct Case {
    const char* what;
    std::function<void()> send;
    const char* text;
};

TEST_F(PanelLink, EverySenderWritesExactlyItsText) {
    // The first character is the command and the rest its value, so "-99," is command '-' with 99,
    // not a negative number, and "01," is command '0' with 1. Heading 360 is sent as 0, while 361
    // goes out unchanged. A negative altitude is withheld, yet V/S and FPA keep their sign. The
    // label texts are joined without gaps, 5 + 5 + 5 + 3 = 18 digits after '%', and a null text
    // counts as empty.
    const Case cases[] = {
        {"check", sendCheckHardware, "C,"},
        {"build date", sendbuilddate, "9,"},
        {"altitude-step detect", sendALTINCDETECT, "6,"},
        {"default aircraft", sendMSFSdef, "8,"},
        {"other aircraft", sendMSFSdefn, "7,"},
        {"altitude rounding", sendaltround, "&,"},
        {"altitude rounding off", sendaltroundn, "^,"},
        {"all on", sendALLon, "N,"},
        {"displays off", sendLCDOff, "g,"},
        {"reset all", resetall_FCU, "c,"},
        {"AP1 on", sendAP1On, "P,"},
        {"AP1 off", sendAP1Off, "p,"},
        {"AP2 on", sendAP2On, "U,"},
        {"AP2 off", sendAP2Off, "u,"},
        {"A/THR on", sendATOn, "T,"},
        {"A/THR off", sendATOff, "t,"},
        {"LOC on", sendLocOn, "L,"},
        {"LOC off", sendLocOff, "l,"},
        {"EXPED on", sendExpdOn, "E,"},
        {"EXPED off", sendExpdOff, "e,"},
        {"APPR on", sendApprOn, "R,"},
        {"APPR off", sendApprOff, "r,"},
        {"heading dashes", sendHeadingDashed, "h,"},
        {"heading managed", sendHeadingManaged, "m,"},
        {"heading selected", sendHeadingSelected, "s,"},
        {"speed dashes", sendSpeedDashed, "d,"},
        {"speed managed", sendSpeedManaged, "z,"},
        {"speed selected", sendSpeedSelected, "x,"},
        {"Mach dashes", sendMachDashed, "D,"},
        {"altitude managed", sendAltManaged, "a,"},
        {"altitude selected", sendAltSelected, "q,"},
        {"V/S dashes", sendVSDashed, "v,"},
        {"FPA dashes", sendFPADashed, "f,"},
        {"heading enable", sendheadingenable, "O,"},
        {"heading disable", sendheadingdisable, "o,"},
        {"speed enable", sendspeedenable, "I,"},
        {"speed disable", sendspeeddisable, "i,"},
        {"altitude enable", sendaltenable, "Y,"},
        {"altitude disable", sendaltdisable, "y,"},
        {"V/S enable", sendvsenable, "W,"},
        {"V/S disable", sendvsdisable, "w,"},

        {"heading", [] { sendHeading(250); }, "H250,"},
        {"heading 359", [] { sendHeading(359); }, "H359,"},
        {"heading 360 is 0", [] { sendHeading(360); }, "H0,"},
        {"heading 0", [] { sendHeading(0); }, "H0,"},
        {"heading 361 stays", [] { sendHeading(361); }, "H361,"},
        {"speed", [] { sendSpeed(250); }, "S250,"},
        {"Mach", [] { sendMach(78); }, "M78,"},
        {"altitude", [] { sendAlt(35000); }, "A35000,"},
        {"altitude 0", [] { sendAlt(0); }, "A0,"},
        {"negative altitude", [] { sendAlt(-100); }, ""},
        {"V/S", [] { sendVS(-1500); }, "V-1500,"},
        {"FPA", [] { sendFPA(-3200); }, "F-3200,"},
        {"altitude step", [] { sendaltinc(1000); }, "B1000,"},

        {"FD", [] { sendEFISFDOn(1); }, "51,"},
        {"LS", [] { sendEFISLSOn(0); }, "40,"},
        {"CSTR", [] { sendEFISCSTROn(1); }, "31,"},
        {"WPT", [] { sendEFISWPTOn(1); }, "21,"},
        {"VOR.D", [] { sendEFISVORDOn(1); }, "11,"},
        {"NDB", [] { sendEFISNDBOn(1); }, "01,"},
        {"ARPT", [] { sendEFISARPTOn(1); }, "!1,"},
        {"baro mode", [] { sendBAROMODE(2); }, "@2,"},
        {"baro inHg", [] { sendBARO_HG(2992); }, "_2992,"},
        {"baro hPa", [] { sendBARO_hPa(1013); }, "#1013,"},
        {"baro shown", [] { sendBARO_enable(1); }, "{1,"},

        {"speed max", [] { sendspeedlimit(990); }, "Q990,"},
        {"speed min", [] { sendspeedlimitm(100); }, "K100,"},
        {"Mach max", [] { sendmachlimit(99); }, "-99,"},
        {"Mach min", [] { sendmachlimitm(10); }, "+10,"},
        {"altitude max", [] { sendaltlimit(49000); }, "n49000,"},
        {"altitude min", [] { sendaltlimitm(100); }, "b100,"},
        {"V/S max", [] { sendvslimit(6000); }, "[6000,"},
        {"V/S min", [] { sendvslimitm(-6000); }, "]-6000,"},
        {"FPA max", [] { sendfpalimit(9900); }, "Z9900,"},
        {"FPA min", [] { sendfpalimitm(-9900); }, "X-9900,"},
        {"baro max inHg", [] { sendBARO_maxhg(3248); }, "(3248,"},
        {"baro min inHg", [] { sendBARO_minhg(2199); }, "}2199,"},
        {"baro max hPa", [] { sendBARO_maxhpa(1100); }, "=1100,"},
        {"baro min hPa", [] { sendBARO_minhpa(745); }, "$745,"},

        {"label one digit", [] { labelsetting("0", "", "", ""); }, "%0,"},
        {"label 18 digits", [] { labelsetting("11101", "10000", "11100", "011"); },
         "%111011000011100011,"},
        {"label null texts", [] { labelsetting("0", nullptr, nullptr, nullptr); }, "%0,"},
    };
    // EXPECT rather than ASSERT, so one wrong command does not hide the results of the rows after
    // it.
    for (const auto& c : cases) EXPECT_EQ(wire(c.send), c.text) << c.what;
}

TEST_F(PanelLink, ValueTooLongForItsCommandIsNotSent) {
    // A value that is too long drops the whole command; cut short, speed 1000 would show as 100.
    // The sign counts as a character: -99999 takes six and fits V/S, -100000 takes seven and does
    // not, and heading -100 exceeds its three. The smallest int is written as a subtraction
    // because 2147483648 itself does not fit an int.
    const Case cases[] = {
        {"speed 1000", [] { sendSpeed(1000); }, ""},
        {"speed 999 fits", [] { sendSpeed(999); }, "S999,"},
        {"heading -100", [] { sendHeading(-100); }, ""},
        {"V/S -100000", [] { sendVS(-100000); }, ""},
        {"V/S -99999 fits", [] { sendVS(-99999); }, "V-99999,"},
        {"altitude 100000", [] { sendAlt(100000); }, ""},
        {"FD 10", [] { sendEFISFDOn(10); }, ""},
        {"baro extremes", [] { sendBARO_HG(-2147483647 - 1); }, ""},
        {"label of 19", [] { labelsetting("11101", "10000", "11100", "0110"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wire(c.send), c.text) << c.what;
}

TEST_F(PanelLink, CommandsInARowArriveBackToBack) {
    // All three senders run ahead of a single marker, so the result shows both their order and
    // that nothing comes between them.
    EXPECT_EQ(wire([] {
                  sendSpeed(250);
                  sendHeading(90);
                  sendAP1On();
              }),
              "S250,H90,P,");
}

TEST_F(PanelLink, AfterCloseNothingIsWrittenAnywhere) {
    // A second panel on its own port, there to catch a write that goes astray once the first port
    // is closed.
    sky::emu::PanelEmulator other(ports.dir(), 3);
    HANDLE otherPort = OpenPort(3);
    ASSERT_NE(otherPort, nullptr);
    // closeSerial() sets p1 to null, so the old handle is kept here to try it after the close.
    HANDLE old = p1;

    EXPECT_EQ(closeSerial(), 0);
    EXPECT_EQ(p1, nullptr);
    // Closing sends a last "<,". Waiting for its two bytes first keeps a slow line from failing
    // the comparison.
    ASSERT_TRUE(panel->waitForBytes(2, 2s));
    EXPECT_EQ(panel->received(), "<,");

    sendAP1On();
    sendLocOn();
    EXPECT_EQ(SendData(old, "P,"), -1); // the old handle is dead, not someone else's
    // Bytes that should not come cannot be waited for, so the line gets a fixed time to deliver
    // any before both panels are checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(panel->received(), "<,");
    EXPECT_EQ(other.received(), "");
    ClosePort(otherPort);
}

TEST_F(PanelLink, SendersWaitForTheLinkLock) {
    std::unique_lock hold(panelLinkLock);
    // A thread of its own, because the sender has to block while this one holds the lock.
    std::thread sender([] { sendAP1On(); });
    std::this_thread::sleep_for(100ms);
    // This must not become an ASSERT: returning here would destroy a thread that is still
    // joinable, which ends the whole program.
    EXPECT_EQ(panel->received(), "");
    // Released before the join; the other way round, each thread would wait for the other for
    // ever.
    hold.unlock();
    sender.join();
    ASSERT_TRUE(panel->waitForBytes(2, 2s));
    EXPECT_EQ(panel->received(), "P,");
}

} // namespace
