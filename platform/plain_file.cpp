#include "platform/plain_file.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sky {

namespace {

// Whether the path is free for a regular file: missing, or a regular file now.
bool missingOrRegular(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Opens without ever waiting (a FIFO without a peer, a device that waits for carrier) and
// keeps the descriptor only when it is a regular file.
int openRegular(const std::filesystem::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class FileBuffer : public std::streambuf {
  public:
    FileBuffer(int fd, std::size_t byteCap) : fd_(fd), left_(byteCap) {
        setg(data_.data(), data_.data() + 1, data_.data() + 1);
    }
    ~FileBuffer() override {
        if (fd_ >= 0) ::close(fd_);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    bool overCap() const { return overCap_; }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // The last character read stays in front, so that one can be put back.
        if (gptr() > eback()) data_[0] = gptr()[-1];
        if (left_ == 0) {
            // One byte more tells a file that ends at the cap from one that goes on.
            char probe = 0;
            if (!overCap_ && readSome(&probe, 1) > 0) overCap_ = true;
            return traits_type::eof();
        }
        const ssize_t n = readSome(data_.data() + 1, std::min(data_.size() - 1, left_));
        if (n <= 0) return traits_type::eof();
        left_ -= static_cast<std::size_t>(n);
        setg(data_.data(), data_.data() + 1, data_.data() + 1 + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    ssize_t readSome(char* into, std::size_t size) {
        ssize_t n = 0;
        do {
            n = ::read(fd_, into, size);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    int fd_;
    std::size_t left_;
    bool overCap_ = false;
    std::array<char, 4096> data_{};
};

} // namespace

PlainFileIn::PlainFileIn(const std::filesystem::path& file, std::size_t byteCap)
    : std::istream(nullptr) {
    const int fd = missingOrRegular(file) ? openRegular(file, O_RDONLY) : -1;
    if (fd < 0) {
        setstate(std::ios::failbit);
        return;
    }
    buffer_ = std::make_unique<FileBuffer>(fd, byteCap);
    rdbuf(buffer_.get());
}

PlainFileIn::~PlainFileIn() = default;

PlainFileIn::Line PlainFileIn::nextLine(std::string& line, std::size_t lineCap) {
    line.clear();
    if (fail()) return Line::End;
    std::streambuf* in = rdbuf();
    bool any = false;
    bool tooLong = false;
    for (;;) {
        const int_type c = in->sbumpc();
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            setstate(std::ios::eofbit);
            if (!any) return Line::End;
            // A line without its end is the file's last only when the cap did not cut it.
            tooLong = tooLong || overCap();
            break;
        }
        any = true;
        const char ch = traits_type::to_char_type(c);
        if (ch == '\n') break;
        if (line.size() < lineCap) {
            line.push_back(ch);
        } else {
            tooLong = true;
        }
    }
    if (!tooLong) return Line::Read;
    line.clear();
    return Line::TooLong;
}

bool PlainFileIn::nextLineWithin(std::string& line, std::size_t lineCap) {
    for (Line read; (read = nextLine(line, lineCap)) != Line::End;) {
        if (read == Line::Read) return true;
    }
    return false;
}

std::string PlainFileIn::readRest() {
    std::string text;
    if (fail()) return text;
    std::array<char, 4096> chunk{};
    for (std::streamsize n; (n = rdbuf()->sgetn(chunk.data(), chunk.size())) > 0;) {
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    setstate(std::ios::eofbit);
    return text;
}

bool PlainFileIn::overCap() const {
    return buffer_ && static_cast<const FileBuffer*>(buffer_.get())->overCap();
}

bool writePlainFile(const std::filesystem::path& file, std::string_view text, bool append) {
    if (!missingOrRegular(file)) return false;
    const int fd = openRegular(file, O_WRONLY | O_CREAT | (append ? O_APPEND : 0));
    if (fd < 0) return false;
    bool ok = append || ::ftruncate(fd, 0) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

} // namespace sky
