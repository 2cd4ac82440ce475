// The program folder the build's install lays out: both programs side by side with what they
// read and run beside them, nothing that leads back into the build or source tree, and a
// desktop entry that starts the bridge in the folder.
#include "tests/support/program_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

bool isInside(const fs::path& path, const fs::path& folder) {
    const auto rel = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !rel.empty() && *rel.begin() != "..";
}

bool isExecutableFile(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

// The key=value lines of the desktop entry's group.
std::map<std::string, std::string> desktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream in(sky::test::readFile(file));
    std::string line;
    if (!std::getline(in, line) || line != "[Desktop Entry]") return keys;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

class ProgramFolder : public ::testing::Test {
  protected:
    ProgramFolder() : root_(sky::test::makeTempFolder("sky-folder")) {}
    ~ProgramFolder() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    const fs::path root_;
    // A space in the path, as in a user's "Flight Sim" folder.
    const fs::path folder_ = root_ / "Flight Sim" / "skybridge";
};

TEST_F(ProgramFolder, InstallLaysOutBothProgramsWhatTheyRunAndADesktopEntryForTheFolder) {
    std::string output;
    ASSERT_TRUE(sky::test::installProgramFolder(folder_, output)) << output;

    for (const char* program : {"skybridge", "fwloader"}) {
        EXPECT_TRUE(isExecutableFile(folder_ / program)) << program;
        EXPECT_FALSE(fs::is_symlink(folder_ / program)) << program;
    }
    // fwloader's programmer, its configuration and the image; skybridge's add-on folder.
    EXPECT_TRUE(isExecutableFile(folder_ / "avr" / "avrdude"));
    EXPECT_TRUE(fs::is_regular_file(folder_ / "avr" / "avrdude.conf"));
    const std::string image = "Dorvik_20241117.ino.hex";
    const std::string shipped =
        sky::test::readFile(fs::path(SKY_SOURCE_DIR) / "uploader" / "firmware" / image);
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(sky::test::readFile(folder_ / "firmware" / image), shipped);
    const fs::path addon = folder_ / "Velmora" / "Velmora_WASM_V2.0.7";
    EXPECT_TRUE(fs::is_regular_file(addon / "manifest.json"));
    EXPECT_TRUE(fs::is_regular_file(addon / "layout.json"));

    // Nothing in the folder leads back to where it was built.
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        if (!entry.is_symlink()) continue;
        const fs::path target = fs::canonical(entry.path());
        EXPECT_FALSE(isInside(target, SKY_BUILD_DIR)) << entry.path() << " -> " << target;
        EXPECT_FALSE(isInside(target, SKY_SOURCE_DIR)) << entry.path() << " -> " << target;
    }

    // The desktop entry starts the bridge with the folder as its working directory, and the
    // desktop's own checker finds nothing to say about it.
    const fs::path desktopFile = folder_ / "skybridge.desktop";
    const fs::path said = root_ / "validate.txt";
    EXPECT_EQ(sky::test::runToEnd({"desktop-file-validate", desktopFile.string()}, said), 0);
    EXPECT_EQ(sky::test::readFile(said), "");
    const auto entry = desktopEntry(desktopFile);
    EXPECT_EQ(entry.count("Type") ? entry.at("Type") : "", "Application");
    EXPECT_EQ(entry.count("Exec") ? entry.at("Exec") : "",
              std::string("\"").append((folder_ / "skybridge").string()).append("\""));
    EXPECT_EQ(entry.count("Path") ? entry.at("Path") : "", folder_.string());
    EXPECT_EQ(entry.count("Icon") ? entry.at("Icon") : "", (folder_ / "skybridge.png").string());
    EXPECT_EQ(sky::test::readFile(folder_ / "skybridge.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

} // namespace
