#include "platform/plain_file.h"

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
    explicit FileBuffer(int fd) : fd_(fd) {
        setg(data_.data(), data_.data() + 1, data_.data() + 1);
    }
    ~FileBuffer() override {
        if (fd_ >= 0) ::close(fd_);
    }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // The last character read stays in front, so that one can be put back.
        if (gptr() > eback()) data_[0] = gptr()[-1];
        ssize_t n = 0;
        do {
            n = ::read(fd_, data_.data() + 1, data_.size() - 1);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(data_.data(), data_.data() + 1, data_.data() + 1 + n);
        return traits_type::to_int_type(*gptr());
    }

  private:
    int fd_;
    std::array<char, 4096> data_{};
};

} // namespace

PlainFileIn::PlainFileIn(const std::filesystem::path& file) : std::istream(nullptr) {
    const int fd = missingOrRegular(file) ? openRegular(file, O_RDONLY) : -1;
    if (fd < 0) {
        setstate(std::ios::failbit);
        return;
    }
    buffer_ = std::make_unique<FileBuffer>(fd);
    rdbuf(buffer_.get());
}

PlainFileIn::~PlainFileIn() = default;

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
