// A ports folder of the test's own, named by SKYBRIDGE_PORTS while it lives, so that
// tests running in parallel never share COM ports.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace sky::test {

class TempPorts {
  public:
    TempPorts() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skybridge-ports-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        if (const char* old = std::getenv("SKYBRIDGE_PORTS")) previous_ = old;
        ::setenv("SKYBRIDGE_PORTS", dir_.c_str(), 1);
    }
    ~TempPorts() {
        if (previous_)
            ::setenv("SKYBRIDGE_PORTS", previous_->c_str(), 1);
        else
            ::unsetenv("SKYBRIDGE_PORTS");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempPorts(const TempPorts&) = delete;
    TempPorts& operator=(const TempPorts&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::optional<std::string> previous_;
};

} // namespace sky::test
