// The simulator worker's decisions on their own: the build-info files and the count of failed
// dispatch calls.
#include "bridge/app/build_info.h"
#include "bridge/app/settings.h"
#include "bridge/app/sim_worker.h"
#include "bridge/profiles/kit/frame.h"
#include "tests/bridge/app/app_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class BuildInfo : public ::testing::Test {
  protected:
    apptest::TempDir dir;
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

TEST(DispatchCount, TwoHundredFailuresKeepTheSessionTheNextEndsIt) {
    apptest::resetSharedState();
    autostart = 0;
    MSFSON = 1;
    failcount = 0;
    hresult = SIMCONNECT_E_FAIL;
    for (int i = 0; i < kSessionEndFailures - 1; ++i) ASSERT_TRUE(dispatchCounted()) << i;
    hresult = SIMCONNECT_S_OK;
    EXPECT_TRUE(dispatchCounted());
    EXPECT_EQ(failcount, 0);
    hresult = SIMCONNECT_E_FAIL;
    for (int i = 0; i < kSessionEndFailures - 1; ++i) ASSERT_TRUE(dispatchCounted());
    EXPECT_FALSE(dispatchCounted());
    EXPECT_EQ(MSFSON, 0);
    EXPECT_EQ(failcount, kSessionEndFailures);
}

TEST(DispatchCount, ASuccessAfterAQuitRunsTheSessionOn) {
    apptest::resetSharedState();
    MSFSON = 0; // the quit message cleared it inside the dispatch
    failcount = 5;
    hresult = SIMCONNECT_S_OK;
    EXPECT_TRUE(dispatchCounted());
    EXPECT_EQ(MSFSON, 1);
    hresult = SIMCONNECT_E_FAIL;
    MSFSON = 0;
    EXPECT_FALSE(dispatchCounted()); // a failure with the session marked gone ends it
}

} // namespace
