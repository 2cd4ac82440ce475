// Files from outside at their worst, for the tests of every reader of them: a line without
// an end far longer than any cap (sparse, so it costs no disk), a file that claims size 0 and
// reads longer (a /proc file, reached by a link; one with text of the test's own where the
// test must know where its line ends lie), a FIFO in the file's place, and a name that keeps
// switching between a plain file and a FIFO while a reader reads it again and again.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sky::test {

enum class Hostile {
    EndlessLine,    // `head`, then gigabytes without a line end
    ClaimsSizeZero, // a link to a /proc file that claims size 0 and reads longer than any cap
    Fifo,           // a FIFO with nobody at the other end
};

inline const char* hostileName(Hostile kind) {
    constexpr const char* names[] = {"an endless line", "a file that claims size 0",
                                     "a FIFO in the file's place"};
    return names[static_cast<int>(kind)];
}

// Makes /proc/self/smaps read longer than every cap of the programs while it lives: one
// mapping split into thousands that the kernel lists one by one (about a kilobyte each).
class LongProcFile {
  public:
    LongProcFile() {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        size_ = 2 * kPieces * page;
        base_ = ::mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED) throw std::runtime_error("mmap failed");
        for (std::size_t i = 0; i < kPieces; ++i) {
            ::mprotect(static_cast<char*>(base_) + 2 * i * page, page, PROT_READ);
        }
    }
    ~LongProcFile() { ::munmap(base_, size_); }
    LongProcFile(const LongProcFile&) = delete;
    LongProcFile& operator=(const LongProcFile&) = delete;

    static std::filesystem::path path() { return "/proc/self/smaps"; }

  private:
    static constexpr std::size_t kPieces = 4000;
    void* base_ = nullptr;
    std::size_t size_ = 0;
};

// A /proc file that claims size 0 and reads as `text` followed by one NUL: the environment
// of an idle `cat` of the test's own, which lives as long as this does.  What lies at any
// offset is the test's choice, whatever the machine and wherever the program is; `text` holds
// no NUL and stays under the kernel's bound on one environment string (128 KiB).
class ProcFileHolding {
  public:
    explicit ProcFileHolding(std::string text) : text_(std::move(text)) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char name[] = "cat";
        char* argv[] = {name, nullptr};
        char* envp[] = {text_.data(), nullptr};
        const int spawned = ::posix_spawnp(&pid_, "cat", &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toCat_ = in[1];
        fromCat_ = out[0];
        if (spawned != 0) pid_ = -1;
        // The spawn returns while the new program may still be setting up; a byte echoed back
        // shows it running, its environment in place.
        char echo = 0;
        if (pid_ < 0 || ::write(toCat_, "x", 1) != 1 || ::read(fromCat_, &echo, 1) != 1) {
            end();
            throw std::runtime_error("cannot start cat");
        }
    }
    ~ProcFileHolding() { end(); }
    ProcFileHolding(const ProcFileHolding&) = delete;
    ProcFileHolding& operator=(const ProcFileHolding&) = delete;

    std::filesystem::path path() const {
        return std::filesystem::path("/proc") / std::to_string(pid_) / "environ";
    }

  private:
    // Its input closed, `cat` ends.
    void end() {
        ::close(toCat_);
        ::close(fromCat_);
        while (pid_ > 0 && ::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) continue;
    }

    std::string text_;
    pid_t pid_ = -1;
    int toCat_ = -1, fromCat_ = -1;
};

inline void makeFifo(const std::filesystem::path& file) {
    if (::mkfifo(file.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

// Puts the hostile file `kind` at `file`, in place of whatever was there.
inline void makeHostile(Hostile kind, const std::filesystem::path& file, std::string_view head) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    switch (kind) {
    case Hostile::EndlessLine: {
        std::ofstream(file, std::ios::binary) << head;
        constexpr std::uintmax_t kFourGiB = std::uintmax_t{4} << 30;
        std::filesystem::resize_file(file, kFourGiB);
        break;
    }
    case Hostile::ClaimsSizeZero:
        std::filesystem::create_symlink(LongProcFile::path(), file);
        break;
    case Hostile::Fifo:
        makeFifo(file);
        break;
    }
}

// While it lives, `target` keeps switching between a plain file holding `plainText` and a
// FIFO.  Whoever opens the FIFO and waits there is released by a writer that hands it
// `fifoText`: a reader that never blocks never sees that text, so seeing it shows a read that
// would have blocked for good.
class SwappingFifo {
  public:
    SwappingFifo(const std::filesystem::path& target, std::string_view plainText,
                 std::string fifoText)
        : target_(target), plain_(sibling(".plain")), fifo_(sibling(".fifo")),
          next_(sibling(".next")), fifoText_(std::move(fifoText)) {
        std::ofstream(plain_, std::ios::binary) << plainText;
        makeFifo(fifo_);
        thread_ = std::thread([this] { run(); });
    }
    ~SwappingFifo() {
        stop_ = true;
        thread_.join();
        std::error_code ec;
        for (const auto& p : {plain_, fifo_, next_}) std::filesystem::remove(p, ec);
    }
    SwappingFifo(const SwappingFifo&) = delete;
    SwappingFifo& operator=(const SwappingFifo&) = delete;

    // How many times the name has been a plain file and then a FIFO.
    int rounds() const { return rounds_; }
    // How many times someone had the FIFO open when its text was handed over: each is an open
    // of the name that would have waited for good without this writer.
    int readersReleased() const { return released_; }

  private:
    std::filesystem::path sibling(const char* suffix) const {
        return target_.parent_path() / (target_.filename().string() + suffix);
    }

    // The name switches in one step (a new link renamed over it), as a swap by hand would.
    void putInPlace(const std::filesystem::path& from) {
        ::link(from.c_str(), next_.c_str());
        ::rename(next_.c_str(), target_.c_str());
    }

    void releaseAWaitingReader() {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return; // nobody has the FIFO open for reading
        ++released_;
        [[maybe_unused]] const auto n = ::write(fd, fifoText_.data(), fifoText_.size());
        ::close(fd);
    }

    void run() {
        // A reader that closes the FIFO before the text is written must not end the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            putInPlace(plain_);
            releaseAWaitingReader();
            putInPlace(fifo_);
            releaseAWaitingReader();
            ++rounds_;
        }
        putInPlace(plain_);
        releaseAWaitingReader();
    }

    std::filesystem::path target_, plain_, fifo_, next_;
    std::string fifoText_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::atomic<int> released_{0};
    std::thread thread_;
};

// Runs `readOnce` again and again while the name switches, until the switching has gone
// round `rounds` times and the reader has seen both the plain file and something else at
// least `rounds` times; `readOnce` returns whether it read the plain file.
template <typename ReadOnce>
void readWhileSwapping(const SwappingFifo& swap, int rounds, ReadOnce readOnce) {
    int plain = 0, other = 0;
    while (swap.rounds() < rounds || plain < rounds || other < rounds) {
        (readOnce() ? plain : other)++;
    }
}

} // namespace sky::test
