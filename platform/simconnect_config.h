// Where the SimConnect client finds the simulator, as the simulator's own client library and
// its peers take it: the file SimConnect.cfg in the working directory, else in the user's home
// folder; configuration 0 is the section [SimConnect] (or [SimConnect.0]), configuration N the
// section [SimConnect.N], each with Protocol=IPv4, Address and Port.  Without a file, the
// simulator's own machine at the port its documentation uses.  Safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

inline constexpr const char* kSimConnectConfigName = "SimConnect.cfg";
inline constexpr const char* kDefaultSimConnectAddress = "127.0.0.1";
inline constexpr std::uint16_t kDefaultSimConnectPort = 500;

struct SimConnectEndpoint {
    std::string address; // dotted IPv4
    std::uint16_t port = 0;
    std::string source; // for the log: "built-in default" or "SimConnect.cfg in <folder>"
};

// An endpoint, or the reason there is none (one line, naming the file).
struct SimConnectConfig {
    std::optional<SimConnectEndpoint> endpoint;
    std::string error;
};

// Reads configuration `index` from the text of a SimConnect.cfg (named `file` in errors).
// Section and key names are matched without regard to case; lines starting with ';' or '#'
// are comments; keys other than Protocol, Address and Port are left alone.  Only IPv4 is
// served here, and the address must be written as one (or "localhost"): a host name would
// need a look-up that can hang.
SimConnectConfig parseSimConnectConfig(std::string_view text, unsigned index,
                                       const std::string& file);

// The configuration the client uses: the first of the folders (simConnectConfigFolders())
// that holds SimConnect.cfg decides, a broken file included; none holds one: the default.
SimConnectConfig findSimConnectConfig(unsigned index);

// The working directory, then the home folder ($HOME).
std::vector<std::filesystem::path> simConnectConfigFolders();

// Puts `folders` in the place of the working directory and the home folder for this process
// (tests that run the simulator stand-in in-process); an empty list restores them.
void setSimConnectConfigFolders(std::vector<std::filesystem::path> folders);

} // namespace sky
