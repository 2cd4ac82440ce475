// A local HTTPS server for the firmware switch, started by a test: Python's http.server
// wrapped in TLS with certificates made for the test.  Paths: /Y, /Yn ("Y\n"), /N, /404,
// /loop (a redirect loop), /huge, /hang (never answers).
#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace apptest {

class HttpsServer {
  public:
    HttpsServer();  // makes the "trusted" and "stranger" certificates
    ~HttpsServer(); // stops the server, removes its folder
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    // Serves with the certificate of that name; false when it did not come up.
    bool start(const std::string& certName);
    void stop();

    std::string url(const std::string& path) const;
    std::filesystem::path trustedCertificate() const { return dir_ / "trusted.crt"; }
    void setPort(int port) { port_ = port; }

  private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace apptest
