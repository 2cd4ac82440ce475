// The programs' own files: regular files are read and written as usual; a FIFO or a device
// in their place counts as missing, at once, and is never read, written or replaced.
#include "platform/plain_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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
        sky::PlainFileIn in(file);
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
    sky::PlainFileIn in(file);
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
    EXPECT_FALSE(sky::PlainFileIn(dir_ / "none.txt"));
    EXPECT_FALSE(sky::writePlainFile(dir_ / "gone" / "a.txt", "1"));
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(PlainFile, FifoCountsAsMissingWithOrWithoutAPeer) {
    const fs::path pipe = fifo("settings.txt");
    // Nobody at the other end: an ordinary open would wait for ever.
    EXPECT_FALSE(sky::PlainFileIn(pipe));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1"));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1", true));

    // A peer holding both ends with a byte waiting: nothing is taken, nothing is added.
    const int peer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "7", 1), 1);
    EXPECT_FALSE(sky::PlainFileIn(pipe));
    EXPECT_FALSE(sky::writePlainFile(pipe, "1"));
    char buffer[8];
    EXPECT_EQ(::read(peer, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], '7');
    ::close(peer);

    const fs::path link = dir_ / "link.txt";
    fs::create_symlink(pipe, link);
    EXPECT_FALSE(sky::PlainFileIn(link));
    EXPECT_FALSE(sky::writePlainFile(link, "1"));
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // left in place, not replaced by a file
}

TEST_F(PlainFile, DevicesCountAsMissing) {
    EXPECT_FALSE(sky::PlainFileIn("/dev/zero")); // would never end
    EXPECT_FALSE(sky::writePlainFile("/dev/null", "1"));
    const fs::path link = dir_ / "zero.txt";
    fs::create_symlink("/dev/zero", link);
    EXPECT_FALSE(sky::PlainFileIn(link));
    EXPECT_FALSE(sky::PlainFileIn(dir_)); // a folder
    EXPECT_FALSE(sky::writePlainFile(dir_, "1"));
}

} // namespace
