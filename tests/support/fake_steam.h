// A home folder with Steam in it, for the tests of the simulator under Steam's compatibility
// layer: the default library (home/.local/share/Steam, also reached as home/.steam/steam),
// its list naming a second library and a library that is gone, and game prefixes with
// Steam's user and drive links.  While it lives, HOME names the home folder and the
// variables that would name the simulator's folders otherwise are unset.
#pragma once

#include "tests/support/scoped_env.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace sky::test {

class FakeSteam {
  public:
    static constexpr std::string_view app2020 = "1250410", app2024 = "2537590";

    explicit FakeSteam(const std::filesystem::path& root)
        : home(root / "home"), defaultLibrary(home / ".local/share/Steam"),
          secondLibrary(root / "Steam Library 2") {
        namespace fs = std::filesystem;
        fs::create_directories(defaultLibrary / "steamapps");
        fs::create_directories(secondLibrary / "steamapps");
        fs::create_directories(home / ".steam");
        fs::create_directory_symlink("../.local/share/Steam", home / ".steam/steam");
        writeList({home / ".steam/steam", root / "gone", secondLibrary});
        env.set("HOME", home.string());
        for (const char* name :
             {"APPDATA", "LOCALAPPDATA", "WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            env.set(name, std::nullopt);
        }
    }

    // Steam's list of libraries, in the order given.
    void writeList(const std::vector<std::filesystem::path>& libraries) const {
        std::string vdf = "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < libraries.size(); ++i) {
            vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" +
                   libraries[i].string() + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
        }
        std::ofstream(defaultLibrary / "steamapps/libraryfolders.vdf", std::ios::binary)
            << vdf << "}\n";
    }

    // The game's prefix in the library, with Steam's user, its application-data folders and
    // the drive links c: (drive_c) and z: (the root).
    static std::filesystem::path addPrefix(const std::filesystem::path& library,
                                           std::string_view appId) {
        namespace fs = std::filesystem;
        const fs::path prefix = library / "steamapps/compatdata" / appId / "pfx";
        fs::create_directories(roaming(prefix));
        fs::create_directories(local(prefix));
        fs::create_directories(prefix / "drive_c/users/Public");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
        fs::create_directory_symlink("/", prefix / "dosdevices/z:");
        return prefix;
    }

    static std::filesystem::path roaming(const std::filesystem::path& prefix) {
        return prefix / "drive_c/users/steamuser/AppData/Roaming";
    }
    static std::filesystem::path local(const std::filesystem::path& prefix) {
        return prefix / "drive_c/users/steamuser/AppData/Local";
    }

    ScopedEnv env;
    std::filesystem::path home, defaultLibrary, secondLibrary;
};

} // namespace sky::test
