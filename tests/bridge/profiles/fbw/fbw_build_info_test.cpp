// The FlyByWire build check: the build-info files as the check reads them, and the results
// applied by the running simulator edition only once the session has told it.
#include "bridge/profiles/fbw/fbw_build_info.h"

#include <gtest/gtest.h>

#include "bridge/sim/dispatch_core.h"
#include "bridge/sim/identification.h"
#include "tests/bridge/profiles/fbw/fbw_session.h"
#include "tests/support/hostile_files.h"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

// A folder of the test's own, removed with its content at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skybridge-fbw-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class BuildInfo : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path file(const std::string& content) {
        auto f = dir.path() / ("info" + std::to_string(++n) + ".json");
        std::ofstream(f, std::ios::binary) << content;
        return f;
    }
    int n = 0;
};

std::string buildInfo(const std::string& releaseLine) {
    return "{\n    \"built\": \"2024-11-02T10:00:00+00:00\",\n" + releaseLine +
           "\n    \"sha\": \"abc\"\n}\n";
}

TEST_F(BuildInfo, ReleaseNameCases) {
    using namespace sky::buildinfo;
    struct Case {
        const char* name;
        std::string content; // empty: no file
        int a32nxDevelopment;
        int a339xNew;
    };
    const Case cases[] = {
        {"missing file", "", 1, 1},
        {"stable release", buildInfo("    \"pretty_release_name\": \"stable\","), 0, 1},
        {"development build", buildInfo("    \"pretty_release_name\": \"development\","), 1, 1},
        {"0.12.0 holds 0.1", buildInfo("    \"pretty_release_name\": \"0.12.0\","), 1, 0},
        {"1.2.0 is new", buildInfo("    \"pretty_release_name\": \"1.2.0-rc\","), 1, 1},
        {"indented by six", buildInfo("      \"pretty_release_name\": \"stable\","), 1, 1},
        {"indented by a tab", buildInfo("\t\"pretty_release_name\": \"stable 0.5\","), 1, 1},
        {"first word of the file skipped", "    \"pretty_release_name\": \"stable\",\n", 1, 1},
        {"first line after its first word", "{    \"pretty_release_name\": \"stable\",", 0, 1},
        {"no line end", "{\n    \"pretty_release_name\": \"stable\"", 0, 1},
        {"CR LF lines", "{\r\n    \"pretty_release_name\": \"stable\",\r\n}\r\n", 0, 1},
        {"binary",
         std::string("\x7f"
                     "ELF\0\0\x01\n\xff\xfe\0\n",
                     12),
         1, 1},
        {"too short a line", "{\n    \"pretty_release_name\"\n", 1, 1},
        {"first release line counts",
         buildInfo("    \"pretty_release_name\": \"x\",\n    \"pretty_release_name\": \"stable\","),
         1, 1},
    };
    for (const auto& c : cases) {
        const auto path = c.content.empty() ? dir.path() / "absent.json" : file(c.content);
        const std::string line = releaseNameLine(path);
        EXPECT_EQ(a32nxIsDevelopment(line), c.a32nxDevelopment) << c.name;
        EXPECT_EQ(a339xIsNew(line), c.a339xNew) << c.name;
    }
}

TEST_F(BuildInfo, HugeFilesAreReadOnlyInPart) {
    using namespace sky::buildinfo;
    // One endless line, then a release line far behind it: neither blocks nor counts.
    const std::string huge(8 * 1024 * 1024, 'x');
    EXPECT_EQ(releaseNameLine(file("{\n" + huge + "\n    \"pretty_release_name\": \"stable\",\n")),
              "");
    EXPECT_EQ(releaseNameLine(file("{\n" + huge)), "");
    EXPECT_EQ(releaseNameLine(dir.path()), ""); // a folder, not a file
}

TEST_F(BuildInfo, HostileFilesGiveTheReleaseLineOnlyBeforeTheirFault) {
    using namespace sky::test;
    const std::string release = "    \"pretty_release_name\": \"stable\",";
    const struct {
        Hostile kind;
        std::string head;
        std::string line;
    } cases[] = {
        {Hostile::EndlessLine, "{\n" + release + "\n", release},
        {Hostile::ClaimsSizeZero, "{\n" + release + "\n", release},
        {Hostile::ClaimsSizeZero, "{\n", ""}, // the release line only past the cap
        {Hostile::Fifo, "{\n" + release + "\n", ""},
    };
    const auto path = dir.path() / "hostile.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(hostileName(c.kind) + (" beginning " + c.head));
        const auto hostile = makeHostile(c.kind, path, c.head, release + "\n");
        EXPECT_EQ(sky::buildinfo::releaseNameLine(path), c.line);
    }
}

// Which folder's results a pass applies: the edition comes with the session's open message,
// and until it has come nothing is applied (a start on MSFS 2024 must not take the MSFS 2020
// results, which would stick for the run).
class BuildInfoApplied : public fbw_test::FbwSession {
  protected:
    BuildInfoApplied() : FbwSession(0, R"({"edition": "MSFS 2024"})") {}

    void TearDown() override {
        FBW_ver_dev = HEADWIND_new = 0;
        FbwSession::TearDown();
    }

    void pumpUntilOpen() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (MSFS_open_seen != 1 && std::chrono::steady_clock::now() < end) {
            SimConnect_CallDispatch(hSimconnect, dispatchRoutinefbw, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(MSFS_open_seen, 1);
    }
};

TEST_F(BuildInfoApplied, OnlyAfterTheOpenMessageAndForItsEdition) {
    // A development A32NX in the MSFS 2020 folder, a stable one in the MSFS 2024 folder; an
    // old Headwind for 2024 only.
    FBW_ver_dev_temp = 1;
    FBW_ver_dev_temp2024 = 0;
    HEADWIND_new_temp = 1;
    HEADWIND_new_temp2024 = 0;
    FBW_ver_checked = 1;
    MSFS2024 = 0; // what the previous session, or nothing, left
    MSFS_open_seen = 0;
    FBW_ver_dev = HEADWIND_new = 0;
    applyBuildInfo(); // a pass before the open message
    EXPECT_EQ(FBW_ver_dev, 0);
    EXPECT_EQ(HEADWIND_new, 0);
    EXPECT_EQ(FBW_ver_checked, 1);
    pumpUntilOpen();
    EXPECT_EQ(MSFS2024, 1);
    applyBuildInfo();
    EXPECT_EQ(FBW_ver_dev, 0);
    EXPECT_EQ(HEADWIND_new, 0);
    EXPECT_EQ(FBW_ver_checked, 2);
    // On MSFS 2020 the same results make the A32NX a development build, for the run.
    MSFS2024 = 0;
    applyBuildInfo();
    EXPECT_EQ(FBW_ver_dev, 1);
    EXPECT_EQ(HEADWIND_new, 1);
    FBW_ver_dev_temp = HEADWIND_new_temp = 0;
    applyBuildInfo();
    EXPECT_EQ(FBW_ver_dev, 1); // never cleared
}

TEST(BuildInfoCheck, ReadsEachEditionsFolderAndNoneThatWasNotSaved) {
    TempDir y2020, y2024;
    const auto write = [](const std::filesystem::path& file, const std::string& release) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "{\n    \"pretty_release_name\": \"" << release << "\",\n}\n";
    };
    write(sky::buildinfo::a32nxFile(y2020.path().string()), "development");
    write(sky::buildinfo::a32nxFile(y2024.path().string()), "stable");
    write(sky::buildinfo::a339xFile(y2024.path().string()), "0.5.1");
    checkBuildInfo(y2020.path().string(), y2024.path().string());
    EXPECT_EQ(FBW_ver_dev_temp, 1);
    EXPECT_EQ(FBW_ver_dev_temp2024, 0);
    EXPECT_EQ(HEADWIND_new_temp, 1); // no file: a new build
    EXPECT_EQ(HEADWIND_new_temp2024, 0);
    EXPECT_EQ(FBW_ver_checked, 1);
    checkBuildInfo("", "");
    EXPECT_EQ(FBW_ver_dev_temp2024, 1);
    EXPECT_EQ(HEADWIND_new_temp2024, 1);
    FBW_ver_checked = 0;
}

} // namespace
