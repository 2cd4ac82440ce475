// The firmware switch against a real local HTTPS server with a certificate made
// for the test.
#include "bridge/app/firmware_switch.h"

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

constexpr const char* serverScript = R"PY(
import http.server, ssl, sys, time
cert, key, portfile = sys.argv[1:4]
BODIES = {"/Y": b"Y", "/Yn": b"Y\n", "/N": b"N", "/huge": b"Y" * 1000000}
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path == "/hang":
            time.sleep(30); return
        if self.path == "/loop":
            self.send_response(302); self.send_header("Location", "/loop")
            self.send_header("Content-Length", "1"); self.end_headers(); self.wfile.write(b"Y"); return
        if self.path == "/404":
            self.send_response(404); self.send_header("Content-Length", "1")
            self.end_headers(); self.wfile.write(b"Y"); return
        body = BODIES[self.path]
        self.send_response(200); self.send_header("Content-Length", str(len(body)))
        self.end_headers(); self.wfile.write(body)
srv = http.server.ThreadingHTTPServer(("127.0.0.1", 0), H)
srv.daemon_threads = True
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(cert, key)
srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
open(portfile + ".tmp", "w").write(str(srv.server_address[1]))
import os; os.rename(portfile + ".tmp", portfile)
srv.serve_forever()
)PY";

void makeCert(const fs::path& dir, const std::string& name) {
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                            "-nodes -days 1 -subj /CN=localhost"
                            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                            (dir / (name + ".key")).string() + "' -out '" +
                            (dir / (name + ".crt")).string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

class FirmwareSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skyswitchXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        makeCert(dir_, "trusted");
        makeCert(dir_, "stranger");
        std::ofstream(dir_ / "server.py") << serverScript;
    }
    void TearDown() override {
        stopServer();
        fs::remove_all(dir_);
    }

    void startServer(const std::string& certName) {
        const fs::path portFile = dir_ / ("port-" + certName);
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            const std::string script = (dir_ / "server.py").string();
            const std::string cert = (dir_ / (certName + ".crt")).string();
            const std::string key = (dir_ / (certName + ".key")).string();
            const std::string port = portFile.string();
            execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), port.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // Generous: under a loaded parallel test run the interpreter starts slowly.
        for (int i = 0; i < 1200 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ASSERT_TRUE(fs::exists(portFile)) << "HTTPS test server did not start";
        std::ifstream(portFile) >> port_;
    }
    void stopServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    sky::SwitchRequest request(const std::string& path, long timeoutMs = 15000) const {
        sky::SwitchRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(port_) + path;
        r.timeoutMs = timeoutMs;
        r.caFile = (dir_ / "trusted.crt").string();
        return r;
    }

    fs::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST_F(FirmwareSwitch, OnlyAnExactYAnnouncesNewerFirmware) {
    startServer("trusted");
    struct Case {
        const char* path;
        const char* body;
        bool newer;
    };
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

TEST_F(FirmwareSwitch, UntrustedCertificateIsRefused) {
    startServer("stranger");
    EXPECT_EQ(sky::fetchFirmwareSwitch(request("/Y")), "");
}

TEST_F(FirmwareSwitch, NothingListeningCountsAsNoNewerFirmware) {
    port_ = 1; // privileged port nobody serves here
    EXPECT_FALSE(sky::newerFirmwareAnnounced(request("/Y", 1000)));
}

TEST(FirmwareSwitchSettings, EnvironmentOverridesTheAddresses) {
    setenv("SKYBRIDGE_FIRMWARE_SWITCH_URL", "https://127.0.0.1:9/s", 1);
    EXPECT_EQ(sky::firmwareSwitchUrl(), "https://127.0.0.1:9/s");
    EXPECT_EQ(sky::defaultSwitchRequest().url, "https://127.0.0.1:9/s");
    unsetenv("SKYBRIDGE_FIRMWARE_SWITCH_URL");
    EXPECT_EQ(sky::firmwareSwitchUrl().rfind("https://", 0), 0u);
}

} // namespace
