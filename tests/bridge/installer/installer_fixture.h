// Shared helpers of the installer tests: a private temporary tree per test, the
// application-data environment pointed into it, a recording install page and log, and
// waits replaced by a recording hook.
#pragma once

#include "bridge/installer/addon_install.h"
#include "platform/clock.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tree_snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sky::test {

namespace fs = std::filesystem;

// The install page as the tests see it.
struct RecordingPage : InstallPage {
    std::array<std::optional<EditionHalf>, 2> halves;
    std::vector<int> progress;
    bool installEnabled = true;
    bool folderNotFound = false;
    int mainPageShown = 0;

    void showEditionHalf(int v, const EditionHalf& half) override {
        halves[static_cast<std::size_t>(v)] = half;
    }
    void setInstallEnabled(bool enabled) override { installEnabled = enabled; }
    void setProgress(int value) override { progress.push_back(value); }
    void setFolderNotFoundVisible(bool visible) override { folderNotFound = visible; }
    void changetoscreentwo() override { ++mainPageShown; }
};

// A temporary tree per test: roaming and local application-data folders, a settings
// folder with the two path files, the add-on folder to copy, and room for Community
// folders.  Waits are recorded and take no time; `onWait` runs at each.
class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        root = fs::temp_directory_path() /
               ("sky-installer-" + name + "-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter++));
        fs::remove_all(root);
        roaming = root / "roaming";
        local = root / "local";
        settings = root / "settings";
        addon = root / "program" / "Velmora" / "Velmora_WASM_V2.0.7";
        for (const auto& d : {roaming, local, settings}) fs::create_directories(d);
        writeFile(addon / "manifest.json", "{\"package_version\": \"2.0.7\"}\n");
        env.set("APPDATA", roaming.string());
        env.set("LOCALAPPDATA", local.string());
        env.set("WINEPREFIX", std::nullopt);
        setup.pathFile = settings / "path.txt";
        setup.path2024File = settings / "path2024.txt";
        setup.addon = addon;
        setup.log = [this](std::string_view text) { log.emplace_back(text); };
        WASM_folder.clear();
        WASM_folder2024.clear();
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A Community folder under the tree, created with the given entries (folders).
    fs::path community(const std::string& name,
                       std::initializer_list<std::string_view> entries = {}) {
        const fs::path c = root / name / "Community";
        fs::create_directories(c);
        for (auto e : entries) fs::create_directories(c / e);
        return c;
    }

    fs::path root, roaming, local, settings, addon;
    ScopedEnv env;
    InstallerSetup setup;
    std::vector<std::string> log;
    std::vector<int> waits;
    std::function<void(int)> onWait;
    ScopedSleep sleep{[this](int ms) {
        waits.push_back(ms);
        if (onWait) onWait(ms);
    }};
};

} // namespace sky::test
