// The programs' own small files and the files they read from outside (settings, saved folders,
// the log, configuration files, the simulator's and Steam's lists): only regular files are read
// or written.  A name that leads to a FIFO, a device or a socket counts as missing, and nothing
// here ever waits on one: the kind of file is checked on the path before it is opened, and the
// open itself never blocks and is checked again, so an object swapped in between is refused as
// well.  A read is bounded twice: never more bytes than its cap, whatever size the file claims,
// and never more of one line held than its line cap.  Any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace sky {

// An input stream over a regular file; it starts failed (as an ifstream that could not open
// the file) when the file is missing, unreadable or not a regular file.  At most `byteCap`
// bytes are read: past them the stream ends as if the file did.
class PlainFileIn : public std::istream {
  public:
    PlainFileIn(const std::filesystem::path& file, std::size_t byteCap);
    ~PlainFileIn() override;
    PlainFileIn(const PlainFileIn&) = delete;
    PlainFileIn& operator=(const PlainFileIn&) = delete;

    enum class Line { Read, TooLong, End };

    // The next line, without its "\n" (a "\r" before it stays), in `line`: Read.  A line of
    // more than `lineCap` characters, or one the byte cap cuts short, is read over to its end
    // without being held and comes back as TooLong with `line` empty.  The last line counts
    // without a line end.  End when nothing is left.
    Line nextLine(std::string& line, std::size_t lineCap);

    // The next line that nextLine reads whole, passing over the ones it gives as TooLong;
    // false when nothing is left.
    bool nextLineWithin(std::string& line, std::size_t lineCap);

    // The rest of the file, up to the byte cap.
    std::string readRest();

    // Whether the file went on past the byte cap (so what was read is not all of it).
    bool overCap() const;

  private:
    std::unique_ptr<std::streambuf> buffer_;
};

// Replaces the regular file's content with `text` (or appends it with `append`), creating
// the file when missing but never its folder.  False, with nothing written, when the name
// leads to anything but a regular file or the write fails.
bool writePlainFile(const std::filesystem::path& file, std::string_view text, bool append = false);

} // namespace sky
