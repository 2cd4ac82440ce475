// The programs' own small files (settings, saved folders, the log, configuration files they
// read): only regular files are read or written.  A name that leads to a FIFO, a device or
// a socket counts as missing, and nothing here ever waits on one: the kind of file is checked
// on the path before it is opened, and the open itself never blocks and is checked again,
// so an object swapped in between is refused as well.  Any thread.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <streambuf>
#include <string_view>

namespace sky {

// An input stream over a regular file; it starts failed (as an ifstream that could not open
// the file) when the file is missing, unreadable or not a regular file.
class PlainFileIn : public std::istream {
  public:
    explicit PlainFileIn(const std::filesystem::path& file);
    ~PlainFileIn() override;
    PlainFileIn(const PlainFileIn&) = delete;
    PlainFileIn& operator=(const PlainFileIn&) = delete;

  private:
    std::unique_ptr<std::streambuf> buffer_;
};

// Replaces the regular file's content with `text` (or appends it with `append`), creating
// the file when missing but never its folder.  False, with nothing written, when the name
// leads to anything but a regular file or the write fails.
bool writePlainFile(const std::filesystem::path& file, std::string_view text, bool append = false);

} // namespace sky
