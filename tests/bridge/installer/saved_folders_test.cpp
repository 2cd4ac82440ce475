// Reading and writing the saved Community folder files.
#include "bridge/installer/saved_folders.h"
#include "installer_fixture.h"
#include "tests/support/hostile_files.h"

namespace sky::test {
namespace {

TEST_F(InstallerTest, LastLineOfASavedFile) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        std::optional<std::string> last;
        // True also for a missing or empty file, so the return value alone does not tell that a
        // folder was found.
        bool saved;
    };
    // One character over what is read: 499 pass, 500 end the reading. In its row the result is
    // "/a", so neither the long line nor the "/b" after it counts.
    const std::string longLine(500, 'x');
    const std::vector<Case> cases = {
        {"missing", std::nullopt, std::nullopt, true},
        {"empty", "", std::nullopt, true},
        {"folder without line end", "/c/Community", "/c/Community", true},
        {"marker with CR LF", "94340634\r\n", "94340634", false},
        {"marker with LF", "94340634\n", "94340634", false},
        {"the last of several lines", "/a\r\n94340634\r\n/b", "/b", true},
        {"a marker after a folder", "/a\n94340634\r\n", "94340634", false},
        {"a long line ends the reading", "/a\n" + longLine + "\n/b\n", "/a", true},
        {"499 characters are read", std::string(499, 'y'), std::string(499, 'y'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(setup.pathFile);
        if (c.content) writeFile(setup.pathFile, *c.content);
        EXPECT_EQ(readLastLine(setup.pathFile), c.last);
        // A non-empty start value shows that folder is overwritten even when the file gives no
        // line.
        std::string folder = "previous";
        EXPECT_EQ(readSavedFolder(setup.pathFile, folder), c.saved);
        EXPECT_EQ(folder, c.last.value_or(""));
    }
}

TEST_F(InstallerTest, AHostileSavedFileHoldsNoFolder) {
    for (auto kind : {Hostile::EndlessLine, Hostile::ClaimsSizeZero, Hostile::Fifo}) {
        SCOPED_TRACE(hostileName(kind));
        const auto hostile = makeHostile(kind, setup.pathFile, "/a\n", "/past/the/cap");
        // The "/a" ahead of the fault is not used either: a file that cannot be read properly
        // gives no line at all.
        EXPECT_EQ(readLastLine(setup.pathFile), std::nullopt);
        std::string folder = "previous";
        EXPECT_TRUE(readSavedFolder(setup.pathFile, folder));
        EXPECT_EQ(folder, "");
    }
}

TEST_F(InstallerTest, ASavedFileSwitchingToAFifoNeverHoldsTheReader) {
    SwappingFifo swap(setup.pathFile, "/plain/Community", "/fifo/Community");
    readWhileSwapping(swap, 200, [&] {
        const std::string folder = savedFolderText(setup.pathFile);
        // An empty result is allowed while the files switch; only the FIFO's text must not appear.
        EXPECT_NE(folder, "/fifo/Community");
        return folder == "/plain/Community";
    });
}

TEST_F(InstallerTest, WritingReplacesTheWholeFile) {
    // Longer than what follows, so text left behind by a write that did not truncate would show.
    writeFile(setup.pathFile, "a much longer previous content\r\n");
    writeSavedFolder(setup.pathFile, "/c", true);
    EXPECT_EQ(readFile(setup.pathFile), "/c");
    // With false the folder is not written: the marker takes its place, with a CR LF that the
    // folder form lacks.
    writeSavedFolder(setup.pathFile, "/c", false);
    EXPECT_EQ(readFile(setup.pathFile), "94340634\r\n");
    // A settings folder that is not there: nothing is created.
    writeSavedFolder(root / "absent" / "path.txt", "/c", true);
    EXPECT_FALSE(fs::exists(root / "absent"));
}

} // namespace
} // namespace sky::test
