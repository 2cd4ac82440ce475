// The firmware switch against a real local HTTPS server with a certificate made
// for the test.
#include "bridge/app/firmware_switch.h"
#include "tests/bridge/app/https_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own fixture, so its own temporary folder and freshly made certificates; the
// member's destructor ends the server even when an assertion leaves the test early.
class FirmwareSwitch : public ::testing::Test {
  protected:
    void startServer(const std::string& certName) {
        ASSERT_TRUE(server_.start(certName)) << "HTTPS test server did not start";
    }

    // The trusted certificate is named whichever one the server presents, so a server started as
    // "stranger" must fail verification.
    sky::SwitchRequest request(const std::string& path, long timeoutMs = 15000) const {
        sky::SwitchRequest r;
        r.url = server_.url(path);
        r.timeoutMs = timeoutMs;
        r.caFile = server_.trustedCertificate().string();
        return r;
    }

    apptest::HttpsServer server_;
};

TEST_F(FirmwareSwitch, OnlyAnExactYAnnouncesNewerFirmware) {
    startServer("trusted");
    struct Case {
        const char* path;
        const char* body;
        bool newer;
    };
    // The replies to /404 and /loop also carry the body "Y", and /huge is a million of them, so an
    // empty result shows the reply was refused, not that it had no text.
    const Case cases[] = {
        {"/Y", "Y", true},   {"/Yn", "Y\n", false}, {"/N", "N", false},
        {"/404", "", false}, {"/loop", "", false},  {"/huge", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sky::fetchFirmwareSwitch(request(c.path)), c.body);
        EXPECT_EQ(sky::newerFirmwareAnnounced(request(c.path)), c.newer);
    }
}

TEST_F(FirmwareSwitch, ServerThatNeverAnswersIsBoundedByTheTimeOut) {
    startServer("trusted");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sky::newerFirmwareAnnounced(request("/hang", 1000)));
    // The server would hold the request for 30 s; the time-out ends it long before.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The same path yields "Y" under the trusted certificate, so the empty result here comes from the
// certificate alone.
TEST_F(FirmwareSwitch, UntrustedCertificateIsRefused) {
    startServer("stranger");
    EXPECT_EQ(sky::fetchFirmwareSwitch(request("/Y")), "");
}

TEST_F(FirmwareSwitch, NothingListeningCountsAsNoNewerFirmware) {
    // No server is started, so the port is set by hand to give url() an address that refuses the
    // connection.
    server_.setPort(1); // privileged port nobody serves here
    EXPECT_FALSE(sky::newerFirmwareAnnounced(request("/Y", 1000)));
}

TEST(FirmwareSwitchSettings, EnvironmentOverridesTheAddresses) {
    setenv("SKYBRIDGE_FIRMWARE_SWITCH_URL", "https://127.0.0.1:9/s", 1);
    EXPECT_EQ(sky::firmwareSwitchUrl(), "https://127.0.0.1:9/s");
    EXPECT_EQ(sky::defaultSwitchRequest().url, "https://127.0.0.1:9/s");
    unsetenv("SKYBRIDGE_FIRMWARE_SWITCH_URL");
    // With the variable gone the built-in address applies; rfind from position 0 can match only at
    // the start, which makes this a prefix check.
    EXPECT_EQ(sky::firmwareSwitchUrl().rfind("https://", 0), 0u);
}

} // namespace
