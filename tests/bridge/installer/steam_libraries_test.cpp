// Steam's library list: the KeyValues text read for library paths only, and the libraries
// and game prefixes found from a home folder.
#include "bridge/installer/steam_libraries.h"
#include "installer_fixture.h"
#include "tests/support/hostile_files.h"

#include <algorithm>

namespace sky::test {
namespace {

using Paths = std::vector<std::string>;

// Works on text alone, without files, so paths are returned whether or not they exist; that check
// belongs to steamLibraries.
TEST(SteamLibraryList, LibraryPathsOnly) {
    struct Case {
        const char* name;
        std::string vdf;
        Paths paths;
    };
    // The full layout, with keys that must be passed over: the numbers inside "apps" look like
    // entry names but lie one level too deep.
    const std::string twoLibraries = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/pilot/.local/share/Steam"
		"label"		""
		"contentid"		"3141592653589793238"
		"totalsize"		"0"
		"apps"
		{
			"228980"		"512913213"
		}
	}
	"1"
	{
		"path"		"/mnt/games/SteamLibrary"
		"label"		"games"
		"apps"
		{
			"2537590"		"123456789"
		}
	}
}
)";
    std::string deep;
    // Opens 5000 blocks and closes none, so the path behind them lies far deeper than any real
    // list goes.
    for (int i = 0; i < 5000; ++i) deep += "\"k\" { ";
    // A path counts only directly inside a numbered entry of "libraryfolders", only if absolute,
    // and only the first in its entry. A fault in the text ends the reading but keeps what was
    // found: the list cut off inside the second path still gives the first. Escapes are decoded
    // before the check, so the two characters \n in "/mnt/a\nb" become a line feed and that path
    // is dropped, while the entry after it still counts.
    const std::vector<Case> cases = {
        {"as Steam writes it",
         twoLibraries,
         {"/home/pilot/.local/share/Steam", "/mnt/games/SteamLibrary"}},
        {"keys in other letter case, bare words, one line",
         R"(LibraryFolders { "0" { PATH /mnt/a } "1" { "Path" "/mnt/b" } })",
         {"/mnt/a", "/mnt/b"}},
        {"the older list of plain values names no library entry",
         R"("LibraryFolders" { "TimeNextStatsReport" "1700000000" "1" "/mnt/old" })",
         {}},
        {"a path elsewhere than in an entry",
         R"("libraryfolders" { "path" "/root-level" "0" { "apps" { "path" "/in-apps" } } })",
         {}},
        {"another root", R"("other" { "0" { "path" "/mnt/a" } })", {}},
        {"an entry that is not numbered", R"("libraryfolders" { "x0" { "path" "/mnt/a" } })", {}},
        {"relative paths and control characters are left out",
         R"("libraryfolders" { "0" { "path" "games" } "1" { "path" "/mnt/a\nb" }
            "2" { "path" "/mnt/c" } })",
         {"/mnt/c"}},
        {"only an entry's first path",
         R"("libraryfolders" { "0" { "path" "/mnt/a" "apps" { } "path" "/mnt/b" } })",
         {"/mnt/a"}},
        {"escapes, comments and conditions",
         "// written by hand\n\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a \\\"b\\\"\\\\c\" "
         "[$LINUX] // the disk\n } }",
         {"/mnt/a \"b\"\\c"}},
        {"cut off inside a string: what came before counts",
         twoLibraries.substr(0, twoLibraries.find("/mnt/games")),
         {"/home/pilot/.local/share/Steam"}},
        {"a brace out of place ends the reading",
         R"("libraryfolders" { "0" { "path" "/mnt/a" } } } "1" { "path" "/mnt/b" })",
         {"/mnt/a"}},
        {"a key without a value", R"("libraryfolders" { "0" { "path" } })", {}},
        {"nesting deeper than a list",
         "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/a\" " + deep + "\"path\" \"/mnt/b\" } }",
         {"/mnt/a"}},
        {"an unclosed condition",
         R"("libraryfolders" { "0" { "path" "/mnt/a" } [$LINUX )",
         {"/mnt/a"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libraryFolderPaths(c.vdf), c.paths);
    }
}

// A home folder with Steam's default library and its list.
class SteamHomeTest : public InstallerTest {
  protected:
    void SetUp() override {
        InstallerTest::SetUp();
        home = root / "home";
        steam = home / ".local/share/Steam";
        fs::create_directories(steam / "steamapps");
        fs::create_directories(home / ".steam");
        // The link's target is relative to .steam, so it leads back to home/.local/share/Steam.
        // The default library thereby has two names, which the tests use to check that it is
        // reported once.
        fs::create_directory_symlink("../.local/share/Steam", home / ".steam/steam");
    }

    // Builds the smallest list that is read: numbered entries with a path each. Paths go in
    // without escaping, so they must not hold quotes or backslashes.
    static std::string listText(const std::vector<fs::path>& libraries) {
        std::string vdf = "\"libraryfolders\"\n{\n";
        for (std::size_t i = 0; i < libraries.size(); ++i) {
            vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" +
                   libraries[i].string() + "\"\n\t}\n";
        }
        return vdf + "}\n";
    }

    // The parameter hides the fixture's root here: it is the Steam folder whose list is written.
    void writeList(const fs::path& root, const std::vector<fs::path>& libraries) {
        writeFile(root / "steamapps/libraryfolders.vdf", listText(libraries));
    }

    fs::path home, steam;
};

TEST_F(SteamHomeTest, EachLibraryOnceAndOnlyThoseThere) {
    const fs::path second = root / "second", third = root / "third";
    // These have to exist, since a library that is not there is dropped, as root / "gone" is.
    fs::create_directories(second);
    fs::create_directories(third);
    fs::create_directory_symlink(second, root / "second-again");
    // The list names the default library by its other name, a gone one, and one twice.
    writeList(steam, {home / ".steam/steam", second, root / "gone", root / "second-again", third});
    // The default library comes first, then the list's order. Of several names for one folder the
    // first met is kept: second, not second-again.
    EXPECT_EQ(steamLibraries(home), (std::vector<fs::path>{steam, second, third}));
}

TEST_F(SteamHomeTest, ThousandsOfLibrariesEachOnceHoweverReached) {
    // Every library is named twice, by its path and by another name (a link, or a "." step),
    // and the default library once more by its other name.
    constexpr int count = 3000;
    // The order matters too: all plain paths are listed before the other names, so the plain path
    // is the name that must be kept.
    std::vector<fs::path> listed, expected = {steam};
    for (int i = 0; i < count; ++i) {
        const fs::path library = root / "libraries" / std::to_string(i);
        fs::create_directories(library);
        expected.push_back(library);
        listed.push_back(library);
    }
    for (int i = 0; i < count; ++i) {
        const fs::path library = root / "libraries" / std::to_string(i);
        // Even numbers get a link and odd ones a "." step, so comparing the text of the paths
        // would not find the duplicates. With the last entry the list has 6001 lines for 3001
        // libraries.
        if (i % 2 == 0) {
            fs::create_directory_symlink(library, root / ("link-" + std::to_string(i)));
            listed.push_back(root / ("link-" + std::to_string(i)));
        } else {
            listed.push_back(library / ".");
        }
    }
    listed.push_back(home / ".steam/steam");
    writeList(steam, listed);
    EXPECT_EQ(steamLibraries(home), expected);
}

TEST_F(SteamHomeTest, AHostileListNamesNoMoreThanItsTextBeforeTheFault) {
    const fs::path second = root / "second", pastTheCap = root / "past-the-cap";
    fs::create_directories(second);
    // Exists on disk, so if the text past the fault were read, this library would be reported and
    // the test would fail. Were it absent, it would be dropped anyway and prove nothing.
    fs::create_directories(pastTheCap);
    const fs::path list = steam / "steamapps/libraryfolders.vdf";
    const struct {
        Hostile kind;
        // The default library is there in each case because it does not depend on the list. From
        // the FIFO nothing is read, so the second library is missing only there.
        std::vector<fs::path> libraries;
    } cases[] = {
        {Hostile::EndlessLine, {steam, second}},
        {Hostile::ClaimsSizeZero, {steam, second}},
        {Hostile::Fifo, {steam}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hostileName(c.kind));
        const auto hostile = makeHostile(c.kind, list, listText({second}), listText({pastTheCap}));
        EXPECT_EQ(steamLibraries(home), c.libraries);
    }
}

TEST_F(SteamHomeTest, AListSwitchingToAFifoNeverHoldsTheWindow) {
    const fs::path plain = root / "plain", fifo = root / "fifo";
    fs::create_directories(plain);
    // Has to exist for the same reason: an absent folder would never be reported, wherever its
    // name was read.
    fs::create_directories(fifo);
    SwappingFifo swap(steam / "steamapps/libraryfolders.vdf", listText({plain}), listText({fifo}));
    readWhileSwapping(swap, 200, [&] {
        const auto libraries = steamLibraries(home);
        // Both folders may be missing from a result while the file switches, but the FIFO's must
        // not appear.
        EXPECT_EQ(std::ranges::count(libraries, fifo), 0);
        return std::ranges::count(libraries, plain) == 1;
    });
}

TEST_F(SteamHomeTest, DefaultLibraryWithoutAList) {
    EXPECT_EQ(steamLibraries(home), std::vector<fs::path>{steam});
}

TEST_F(SteamHomeTest, DefaultLibraryReachedOnlyThroughDotSteam) {
    // Where Steam lives under ~/.steam itself, as some distributions install it.
    fs::remove_all(home / ".local");
    // Removes the link itself, which now leads nowhere; creating the new one under the same name
    // would fail while it is there.
    fs::remove(home / ".steam/steam");
    const fs::path installed = home / ".steam/debian-installation";
    fs::create_directories(installed / "steamapps");
    fs::create_directory_symlink("debian-installation", home / ".steam/steam");
    const fs::path second = root / "second";
    fs::create_directories(second);
    writeList(installed, {installed, second});
    // The list names the same library by its real path, but the name it was first found by is
    // kept.
    EXPECT_EQ(steamLibraries(home), (std::vector<fs::path>{home / ".steam/steam", second}));
}

TEST_F(SteamHomeTest, NoSteam) {
    // A home folder that does not exist gives an empty list, not an error.
    fs::remove_all(home);
    EXPECT_EQ(steamLibraries(home), std::vector<fs::path>{});
}

TEST_F(InstallerTest, TheFirstLibraryWithTheGamesPrefixWins) {
    const fs::path a = root / "a", b = root / "b", c = root / "c";
    // A game folder without pfx does not count, so the search passes a and stops at b; c has a
    // prefix too but comes later.
    fs::create_directories(a / "steamapps/compatdata/1250410"); // no pfx yet
    fs::create_directories(b / "steamapps/compatdata/1250410/pfx");
    fs::create_directories(c / "steamapps/compatdata/1250410/pfx");
    const std::vector<fs::path> libraries = {a, b, c};
    EXPECT_EQ(steamPrefix(libraries, "1250410"), b / "steamapps/compatdata/1250410/pfx");
    // No library has a folder for this game, which gives no value and not an empty path.
    EXPECT_EQ(steamPrefix(libraries, "2537590"), std::nullopt);
}

} // namespace
} // namespace sky::test
