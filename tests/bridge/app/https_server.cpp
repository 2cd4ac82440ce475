/*
 * Runs a small Python HTTPS server as a child process, so that client code can be tested over real
 * TLS. The constructor prepares a temporary folder with two certificates and the script; start()
 * launches the interpreter on one of them and learns the port from a file the script writes. url()
 * relies on that port, so it is useful only after start() or setPort(). The destructor ends the
 * child before it removes the folder.
 */
#include "tests/bridge/app/https_server.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace apptest {

namespace {

// Binding to port 0 lets the system pick a free port, so parallel tests do not collide. The number
// is written under a temporary name and then renamed, so whoever sees the port file finds it
// complete, with the socket already listening.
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

bool makeCert(const fs::path& dir, const std::string& name) {
    const std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                            "-nodes -days 1 -subj /CN=localhost"
                            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                            (dir / (name + ".key")).string() + "' -out '" +
                            (dir / (name + ".crt")).string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

HttpsServer::HttpsServer() {
    char tmpl[] = "/tmp/skyswitchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    if (!makeCert(dir_, "trusted") || !makeCert(dir_, "stranger"))
        throw std::runtime_error("openssl could not make the test certificates");
    std::ofstream(dir_ / "server.py") << serverScript;
}

HttpsServer::~HttpsServer() {
    stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

bool HttpsServer::start(const std::string& certName) {
    const fs::path portFile = dir_ / ("port-" + certName);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        const std::string script = (dir_ / "server.py").string();
        const std::string cert = (dir_ / (certName + ".crt")).string();
        const std::string key = (dir_ / (certName + ".key")).string();
        const std::string port = portFile.string();
        execlp("python3", "python3", script.c_str(), cert.c_str(), key.c_str(), port.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if python3 could not be run. _exit skips the exit handlers and buffered
        // output the child copied from the test program.
        _exit(127);
    }
    // Generous: under a loaded parallel test run the interpreter starts slowly.
    for (int i = 0; i < 1200 && !fs::exists(portFile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait lasts up to 1200 × 25 ms = 30 s. On failure pid_ stays set, so stop() still ends
    // and reaps the child.
    if (!fs::exists(portFile)) return false;
    std::ifstream(portFile) >> port_;
    return true;
}

void HttpsServer::stop() {
    // The guard matters: kill() with -1 would signal every process the user may signal. Resetting
    // pid_ afterwards makes a second call harmless.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string HttpsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace apptest
