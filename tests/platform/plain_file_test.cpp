// The programs' own files: regular files are read and written as usual; a FIFO or a device
// in their place counts as missing, at once, and is never read, written or replaced.
#include "platform/plain_file.h"

#include <gtest/gtest.h>

#include "tests/support/hostile_files.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCap = 1 << 20;

class PlainFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plainfile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path fifo(const char* name) {
        const fs::path p = dir_ / name;
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        return p;
    }
    static std::string contents(const fs::path& file) {
        std::ostringstream text;
        text << std::ifstream(file, std::ios::binary).rdbuf();
        return text.str();
    }
    static std::string readAll(const fs::path& file) {
        sky::PlainFileIn in(file, kCap);
        std::string text;
        for (char c; in.get(c);) text.push_back(c);
        return text;
    }
    fs::path dir_;
};

TEST_F(PlainFile, RegularFilesReadAndWriteAsUsual) {
    const fs::path file = dir_ / "a.txt";
    EXPECT_TRUE(sky::writePlainFile(file, "first"));
    EXPECT_TRUE(sky::writePlainFile(file, "2"));
    EXPECT_EQ(contents(file), "2");
    EXPECT_TRUE(sky::writePlainFile(file, " more", true));
    EXPECT_EQ(readAll(file), "2 more");

    // Longer than one buffer, every character put back once and read again.
    std::string big;
    for (int i = 0; i < 3000; ++i) big += std::to_string(i % 10) + "\n";
    ASSERT_TRUE(sky::writePlainFile(file, big));
    sky::PlainFileIn in(file, kCap);
    std::string read;
    for (char c; in.get(c);) {
        read.push_back(c);
        ASSERT_TRUE(in.unget());
        ASSERT_TRUE(in.get(c));
        ASSERT_EQ(c, read.back());
    }
    EXPECT_EQ(read, big);
    const fs::path link = dir_ / "link.txt";
    fs::create_symlink(file, link);
    EXPECT_EQ(readAll(link), big);
}

TEST_F(PlainFile, MissingFileAndMissingFolder) {
    EXPECT_FALSE(sky::PlainFileIn(dir_ / "none.txt", kCap));
    EXPECT_FALSE(sky::writePlainFile(dir_ / "gone" / "a.txt", "1"));
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(PlainFile, FifoCountsAsMissingWithOrWithoutAPeer) {
    const fs::path pipe = fifo("settings.txt");
    // Nobody at the other end: an ordinary open would wait for ever.
    EXPECT_FALSE(sky::PlainFileIn(pipe, kCap));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1"));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1", true));

    // A peer holding both ends with a byte waiting: nothing is taken, nothing is added.
    const int peer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "7", 1), 1);
    EXPECT_FALSE(sky::PlainFileIn(pipe, kCap));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1"));
    char buffer[8];
    EXPECT_EQ(::read(peer, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '7');
    ::close(peer);

    const fs::path link = dir_ / "link.txt";
    fs::create_symlink(pipe, link);
    EXPECT_FALSE(sky::PlainFileIn(link, kCap));
    EXPECT_FALSE(sky::writePlainFile(link, "1"));
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // left in place, not replaced by a file
}

TEST_F(PlainFile, DevicesCountAsMissing) {
    EXPECT_FALSE(sky::PlainFileIn("/dev/zero", kCap)); // would never end
    EXPECT_FALSE(sky::writePlainFile("/dev/null", "1"));
    const fs::path link = dir_ / "zero.txt";
    fs::create_symlink("/dev/zero", link);
    EXPECT_FALSE(sky::PlainFileIn(link, kCap));
    EXPECT_FALSE(sky::PlainFileIn(dir_, kCap)); // a folder
    EXPECT_FALSE(sky::writePlainFile(dir_, "1"));
}

// Each line as nextLine gives it: the text, or "<too long>", until the end.
std::vector<std::string> lines(const fs::path& file, std::size_t byteCap, std::size_t lineCap) {
    sky::PlainFileIn in(file, byteCap);
    std::vector<std::string> out;
    std::string line;
    for (sky::PlainFileIn::Line read;
         (read = in.nextLine(line, lineCap)) != sky::PlainFileIn::Line::End;) {
        out.push_back(read == sky::PlainFileIn::Line::Read ? line : "<too long>");
    }
    return out;
}

TEST_F(PlainFile, LinesAreHeldUpToTheLineCapAndReadUpToTheByteCap) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text;
        std::size_t byteCap, lineCap;
        Lines lines;
        bool overCap;
    };
    const std::string big(100000, 'x');
    const Case cases[] = {
        {"lines as they are, CR kept, the last without a line end",
         "a\r\n\nb\nlast",
         100,
         8,
         {"a\r", "", "b", "last"},
         false},
        {"a line of exactly the line cap", "12345678\nz\n", 100, 8, {"12345678", "z"}, false},
        {"a longer line is passed over, the next still counts",
         "123456789\nz",
         100,
         8,
         {"<too long>", "z"},
         false},
        {"a long line past one buffer",
         "a\n" + big + "\nz\n",
         1 << 20,
         8,
         {"a", "<too long>", "z"},
         false},
        {"the file ends at the byte cap", "ab\ncd", 5, 8, {"ab", "cd"}, false},
        {"a line the byte cap cuts short is passed over",
         "ab\ncdef",
         5,
         8,
         {"ab", "<too long>"},
         true},
        {"a line end just inside the byte cap", "ab\ncd\nef", 6, 8, {"ab", "cd"}, true},
        {"empty", "", 100, 8, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "lines.txt";
        ASSERT_TRUE(sky::writePlainFile(file, c.text));
        EXPECT_EQ(lines(file, c.byteCap, c.lineCap), c.lines);
        Lines within;
        sky::PlainFileIn byLine(file, c.byteCap);
        for (std::string line; byLine.nextLineWithin(line, c.lineCap);) within.push_back(line);
        Lines held = c.lines;
        std::erase(held, "<too long>");
        EXPECT_EQ(within, held);
        sky::PlainFileIn in(file, c.byteCap);
        const std::string rest = in.readRest();
        EXPECT_EQ(rest, c.text.substr(0, c.byteCap));
        EXPECT_EQ(in.overCap(), c.overCap);
    }
}

// A reader of `file` with `byteCap`: the file's first bytes up to the cap (`start` holds
// them) and no more, and line by line `expected`.
void expectReadToTheCap(const fs::path& file, std::size_t byteCap, const std::string& start,
                        const std::vector<std::string>& expected) {
    sky::PlainFileIn in(file, byteCap);
    const std::string rest = in.readRest();
    EXPECT_EQ(rest.size(), byteCap);
    EXPECT_TRUE(rest == start.substr(0, byteCap)) << "not the file's first bytes";
    EXPECT_TRUE(in.overCap());
    const auto read = lines(file, byteCap, 4096);
    EXPECT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected) << "the last line read: " << (read.empty() ? "" : read.back());
}

// Line `i` of a file of lines 64 bytes long with their ends.
std::string row(int i) {
    std::string text = "row " + std::to_string(i) + " ";
    text.resize(63, '.');
    return text;
}

TEST_F(PlainFile, HostileFilesAreReadNoFurtherThanTheCap) {
    using Lines = std::vector<std::string>;
    constexpr std::size_t byteCap = 64 * 1024;
    constexpr int kRowsInCap = byteCap / 64;
    const fs::path file = dir_ / "outside.txt";

    // An endless line is never held.
    const auto endless = sky::test::makeHostile(sky::test::Hostile::EndlessLine, file, "first\n");
    expectReadToTheCap(file, byteCap, "first\n" + std::string(byteCap, '\0'),
                       {"first", "<too long>"});

    // A file that claims size 0, read on past the cap: nothing past it is read, whether the
    // cap falls just after a line end or inside a line.
    Lines whole;
    for (int i = 0; i < kRowsInCap; ++i) whole.push_back(row(i));
    Lines cut = {"first"};
    for (int i = 0; i < kRowsInCap - 1; ++i) cut.push_back(row(i));
    cut.push_back("<too long>");
    const struct {
        const char* name;
        std::string head;
        Lines lines;
    } cases[] = {
        {"the cap just after a line end", "", whole},
        {"the cap inside a line", "first\n", cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.head;
        for (int i = 0; i < kRowsInCap + 50; ++i) text += row(i) + "\n";
        const sky::test::ProcFileHolding longer(text);
        fs::remove(file);
        fs::create_symlink(longer.path(), file);
        EXPECT_EQ(fs::file_size(file), 0u);
        expectReadToTheCap(file, byteCap, text, c.lines);
    }

    const auto fifo = sky::test::makeHostile(sky::test::Hostile::Fifo, file, "");
    EXPECT_FALSE(sky::PlainFileIn(file, byteCap));
}

TEST_F(PlainFile, ANameSwitchingBetweenAFileAndAFifoNeverHoldsTheReader) {
    const fs::path file = dir_ / "switching.txt";
    sky::test::SwappingFifo swap(file, "plain\n", "from the fifo\n");
    sky::test::readWhileSwapping(swap, 200, [&] {
        sky::PlainFileIn in(file, 4096);
        const std::string text = in.readRest();
        EXPECT_NE(text, "from the fifo\n");
        return text == "plain\n";
    });
}

} // namespace
