// Settings files, the settings-folder choice and the log banner.
#include "bridge/app/log.h"
#include "bridge/app/settings.h"
#include "bridge/app/start_paths.h"
#include "tests/bridge/app/app_fixture.h"
#include "tests/support/hostile_files.h"

#include <gtest/gtest.h>
#include <string>

#include <thread>
#include <vector>

using apptest::BridgeEnv;
using apptest::readFile;
using apptest::writeFile;

namespace {

// A null content and an empty string are separate cases: the first leaves no file at all, the
// second a file of zero bytes. Both must read as 0.
struct ReadCase {
    const char* content; // nullptr: no file
    std::int32_t expected;
};

// The rule these rows pin down: leading white space, line breaks included, is skipped, a sign is
// accepted, and reading stops at the first character that is no digit, so "\n\t3 9" gives 3 and
// "7x" gives 7. A number too large for 32 bits gives 0, not the nearest limit.
const ReadCase kReadCases[] = {
    {nullptr, 0}, {"", 0},        {"abc", 0}, {" 2", 2},          {"7x", 7},
    {"1\n", 1},   {"\n\t3 9", 3}, {"-1", -1}, {"99999999999", 0},
};

// Pointers to the global paths, not copies, so a caller works with whatever the paths hold at that
// moment.
std::vector<std::filesystem::path*> valueFiles() {
    return {&expedpath, &efis_spath, &efis_cpath, &auto_path_s};
}

} // namespace

TEST(SettingsFiles, EveryValueFileFollowsTheReadRule) {
    BridgeEnv env;
    for (auto* file : valueFiles()) {
        for (const auto& c : kReadCases) {
            // Without this the row with no file would read what the previous row, or an earlier
            // test step, left behind.
            std::filesystem::remove(*file);
            if (c.content != nullptr) writeFile(*file, c.content);
            EXPECT_EQ(readSettingValue(*file), c.expected)
                << file->filename() << " holding \"" << (c.content ? c.content : "(none)") << '"';
        }
    }
}

TEST(SettingsFiles, HostileFilesReadAsTheirFirstWordOrZero) {
    BridgeEnv env;
    using sky::test::Hostile;
    // In the last ClaimsSizeZero row 4096 spaces fill offsets 0 to 4095, so the digit sits just
    // past them and must not be found.
    const struct {
        Hostile kind;
        std::string head;
        std::int32_t expected;
    } cases[] = {
        {Hostile::EndlessLine, "2", 2},
        {Hostile::EndlessLine, "\n\n", 0},
        {Hostile::ClaimsSizeZero, "2", 2},
        {Hostile::ClaimsSizeZero, std::string(4096, ' ') + "2", 0}, // no word within a page
        {Hostile::Fifo, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sky::test::hostileName(c.kind));
        const auto hostile = sky::test::makeHostile(c.kind, expedpath, c.head);
        EXPECT_EQ(readSettingValue(expedpath), c.expected);
    }
}

TEST(SettingsFiles, WriteReplacesTheFileWithTheDigitOnly) {
    BridgeEnv env;
    // The old text is longer than the new, so a write that failed to truncate would leave "1 and
    // some more text" and be caught.
    writeFile(expedpath, "3 and some more text\n");
    writeSettingValue(expedpath, 1);
    EXPECT_EQ(readFile(expedpath), "1");
}

TEST(SettingsFiles, WriteNeverCreatesTheSettingsFolder) {
    BridgeEnv env;
    std::filesystem::remove_all(env.settings());
    writeSettingValue(expedpath, 2);
    EXPECT_FALSE(std::filesystem::exists(env.settings()));
}

TEST(SettingsFolder, CompleteRoamingFolderHoldsEveryFile) {
    BridgeEnv env;
    const auto roaming = env.roaming() / "Velmora";
    std::filesystem::create_directories(roaming);
    for (auto name : {"Velmora_log.txt", "path.txt", "expedstatus.txt"})
        writeFile(roaming / name, "");
    EXPECT_EQ(chooseSettingsFolder(), roaming);
    // Only three files were created, yet all seven paths must move: the choice rests on those
    // three, and the others need not exist.
    for (auto* p :
         {&logpath, &pathpath, &path2024, &expedpath, &auto_path_s, &efis_spath, &efis_cpath})
        EXPECT_EQ(p->parent_path(), roaming) << *p;
    EXPECT_EQ(efis_spath.filename(), "efis_seletor.txt");
    EXPECT_EQ(path2024.filename(), "path2024.txt");
}

TEST(SettingsFolder, IncompleteRoamingFolderFallsBackToTheStartDirectory) {
    // Each of the three test files missing in turn, and the folder missing altogether.
    const std::vector<std::vector<const char*>> present = {
        {"Velmora_log.txt", "path.txt"},
        {"Velmora_log.txt", "expedstatus.txt"},
        {"path.txt", "expedstatus.txt"},
    };
    for (const auto& files : present) {
        // A fresh environment for each round, so that files from the round before cannot complete
        // the set.
        BridgeEnv env;
        const auto roaming = env.roaming() / "Velmora";
        std::filesystem::create_directories(roaming);
        for (auto name : files) writeFile(roaming / name, "");
        EXPECT_EQ(chooseSettingsFolder(), env.settings());
        EXPECT_EQ(logpath, env.settings() / "Velmora_log.txt");
        EXPECT_EQ(expedpath, env.settings() / "expedstatus.txt");
    }
    BridgeEnv env;
    EXPECT_EQ(chooseSettingsFolder(), env.settings());
}

TEST(Log, EveryStartTruncatesAndWritesTheBannerFirst) {
    BridgeEnv env;
    writeFile(logpath, "old run\n");
    logStart();
    logAppend("\nMSFS OFF.");
    // The banner ends its own line and the entry starts with a line break, hence the empty line
    // between them.
    EXPECT_EQ(readFile(logpath), "------Velmora MSFS RWK version 2.3.9 loaded------\n\nMSFS OFF.");
    logStart();
    EXPECT_EQ(readFile(logpath), "------Velmora MSFS RWK version 2.3.9 loaded------\n");
}

TEST(Log, AppendsFromManyThreadsNeverInterleave) {
    BridgeEnv env;
    logStart();
    // Every thread writes the same text, so the order of the threads doesn't matter: the file must
    // equal 4 x 50 = 200 whole copies after the banner, and a torn or lost entry breaks the match.
    const std::string entry = "\n-Velmora - connected Port: 7 -\n";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) logAppend(entry);
        });
    for (auto& t : threads) t.join();
    std::string expected = "------Velmora MSFS RWK version 2.3.9 loaded------\n";
    for (int i = 0; i < 200; ++i) expected += entry;
    EXPECT_EQ(readFile(logpath), expected);
}

TEST(Log, MissingSettingsFolderDropsTheLine) {
    BridgeEnv env;
    std::filesystem::remove_all(env.settings());
    // Both calls must get through without the folder, neither throwing nor creating the file.
    logStart();
    logAppend("\nMSFS ON.");
    EXPECT_FALSE(std::filesystem::exists(logpath));
}
