#include "platform/port_captions.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/plain_file.h"
#include "platform/win_serial.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestDescription = 200;
// A description file holds one short line (the kernel's USB strings are at most 126
// characters); a page is more than any holds, and a longer line is none.
constexpr std::size_t kDescriptionFileBytes = 4096;
constexpr int kLastPort = 9999; // "COM" and at most four digits, as the port layer opens

// The names Windows gives the ports of the drivers it knows by a fixed description.
struct DriverName {
    std::string_view driver;
    std::string_view description;
};
constexpr std::array<DriverName, 1> kDriverNames{{{"ch341", "USB-SERIAL CH340"}}};

// The number of "COMn" (n from 1, no leading zero); 0 for any other name.
int portNumber(std::string_view name) {
    if (name.size() < 4 || name.size() > 7 || name.substr(0, 3) != "COM" || name[3] == '0')
        return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= kLastPort ? n : 0;
}

// The first line of a small text file, without control characters; nothing when the file
// cannot be read, its first line is empty, or the file is too long to be a description.
std::optional<std::string> firstLine(const fs::path& file) {
    PlainFileIn in(file, kDescriptionFileBytes);
    std::string line;
    if (in.nextLine(line, kDescriptionFileBytes) != PlainFileIn::Line::Read) return std::nullopt;
    in.readRest();
    if (in.overCap()) return std::nullopt;
    std::string clean;
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) continue;
        if (clean.size() == kLongestDescription) break;
        clean += c;
    }
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    if (clean.empty()) return std::nullopt;
    return clean;
}

} // namespace

std::vector<std::string> serialPortNames() {
    std::vector<std::pair<int, std::string>> found;
    const auto folder = portsFolder();
    if (!folder) return {};
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const int n = portNumber(name);
        std::error_code statError;
        // An entry whose device has gone is no port.
        if (n == 0 || !fs::exists(it->path(), statError)) continue;
        found.emplace_back(n, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& f : found) names.push_back(std::move(f.second));
    return names;
}

std::vector<std::string> serialPortCaptions() {
    std::vector<std::string> captions;
    for (const auto& name : serialPortNames())
        if (auto description = serialPortDescription(name))
            captions.push_back(*description + " (" + name + ")");
    return captions;
}

fs::path declaredDescriptionFile(const fs::path& entry) {
    return entry.parent_path() / (entry.filename().string() + ".description");
}

std::optional<std::string> usbSerialDescription(const fs::path& deviceDir) {
    std::error_code ec;
    const fs::path device = fs::canonical(deviceDir, ec);
    if (ec) return std::nullopt;
    // The port's device sits inside the USB interface's folder, which sits inside the USB
    // device's: the driver is named on the way up ("ch341-uart", then "ch341"), and the
    // device's folder holds the product string.
    for (fs::path dir = device; dir.has_relative_path() && dir != dir.parent_path();
         dir = dir.parent_path()) {
        std::error_code linkError;
        std::string driver = fs::read_symlink(dir / "driver", linkError).filename().string();
        if (driver.ends_with("-uart")) driver.resize(driver.size() - 5);
        for (const auto& d : kDriverNames)
            if (!linkError && driver == d.driver) return std::string(d.description);
        if (auto product = firstLine(dir / "product")) return product;
    }
    return std::nullopt;
}

std::optional<std::string> serialPortDescription(std::string_view name) {
    const auto folder = portsFolder();
    if (!folder || portNumber(name) == 0) return std::nullopt;
    const fs::path entry = *folder / std::string(name);
    if (auto declared = firstLine(declaredDescriptionFile(entry))) return declared;
    std::error_code ec;
    const fs::path device = fs::canonical(entry, ec);
    if (ec) return std::nullopt;
    const fs::path sysDevice = fs::path("/sys/class/tty") / device.filename() / "device";
    if (!fs::exists(sysDevice, ec)) return std::nullopt;
    return usbSerialDescription(sysDevice);
}

} // namespace sky
