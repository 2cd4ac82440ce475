// Files from outside at their worst, for the tests of every reader of them: a line without
// an end far longer than any cap (sparse, so it costs no disk), a file that claims size 0 and
// reads longer than every cap (a /proc file of the test's own, reached by a link, whose text
// the test chooses), a FIFO in the file's place, and a name that keeps switching between a
// plain file and a FIFO while a reader reads it again and again.
#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sky::test {

enum class Hostile {
    EndlessLine,    // `head`, then gigabytes without a line end
    ClaimsSizeZero, // a link to a /proc file that claims size 0 and reads longer than every cap
    Fifo,           // a FIFO with nobody at the other end
};

inline const char* hostileName(Hostile kind) {
    constexpr const char* names[] = {"an endless line", "a file that claims size 0",
                                     "a FIFO in the file's place"};
    return names[static_cast<int>(kind)];
}

// A /proc file that claims size 0 and reads as `text` followed by one NUL: the environment
// of an idle `cat` of the test's own, which lives as long as this does.  What lies at any
// offset is the test's choice, whatever the machine and wherever the program is.  Each NUL
// in `text` ends one environment string, and the kernel takes none of 128 KiB or more (its
// NUL included), so a longer text needs a NUL at least that often; all together it takes up
// to a quarter of the stack limit (2 MiB under the usual 8 MiB).
class ProcFileHolding {
  public:
    static constexpr std::size_t kLongestString = 128 * 1024 - 1;

    explicit ProcFileHolding(std::string text) : text_(std::move(text)) {
        std::vector<char*> envp;
        for (std::size_t at = 0; at <= text_.size(); at += std::strlen(&text_[at]) + 1) {
            if (std::strlen(&text_[at]) > kLongestString)
                throw std::length_error("an environment string the kernel would refuse");
            envp.push_back(&text_[at]);
        }
        envp.push_back(nullptr);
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
        const int spawned = ::posix_spawnp(&pid_, "cat", &actions, nullptr, argv, envp.data());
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
            throw std::runtime_error(std::string("cannot start cat: ") +
                                     std::strerror(spawned != 0 ? spawned : errno));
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

// The programs' readers stop at 1 MiB at most (the Steam library list and UserCfg.opt; the
// others at 64 KiB or less) and hold lines of 499 characters or more: a file that claims size
// 0 goes on past every cap in lines far shorter than any line limit.
inline constexpr std::size_t kFillerLine = 64; // bytes, its end included
inline constexpr std::size_t kFillerBlock = 64 * 1024;
inline constexpr std::size_t kFillerBytes = (std::size_t{1} << 20) + kFillerBlock;

// `head`, then kFillerBytes of lines of kFillerLine bytes (dots and a line end), then
// `pastTheCaps`.  The last dot of each kFillerBlock bytes of lines is a NUL, where one of
// ProcFileHolding's environment strings ends and the next begins; every reader takes a NUL
// for a byte like any other.
inline std::string pastEveryCap(std::string_view head, std::string_view pastTheCaps) {
    std::string line(kFillerLine - 1, '.');
    line += '\n';
    std::string text(head);
    for (std::size_t at = 0; at < kFillerBytes; at += kFillerLine) {
        const bool blockEnds = (at + kFillerLine) % kFillerBlock == 0;
        line[kFillerLine - 2] = blockEnds ? '\0' : '.';
        text += line;
    }
    return text += pastTheCaps;
}

// What a hostile file needs while a test reads it: for a file that claims size 0, the process
// whose /proc file it links to; nothing for the others.
using HostileFile = std::unique_ptr<ProcFileHolding>;

// Puts the hostile file `kind` at `file`, in place of whatever was there, beginning with
// `head`.  A file that claims size 0 ends with `pastTheCaps` (see pastEveryCap) and the NUL
// of ProcFileHolding: a reader sees them only when it reads on past its cap.
[[nodiscard]] inline HostileFile makeHostile(Hostile kind, const std::filesystem::path& file,
                                             std::string_view head,
                                             std::string_view pastTheCaps = {}) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    HostileFile holder;
    switch (kind) {
    case Hostile::EndlessLine: {
        std::ofstream(file, std::ios::binary) << head;
        constexpr std::uintmax_t kFourGiB = std::uintmax_t{4} << 30;
        std::filesystem::resize_file(file, kFourGiB);
        break;
    }
    case Hostile::ClaimsSizeZero:
        holder = std::make_unique<ProcFileHolding>(pastEveryCap(head, pastTheCaps));
        std::filesystem::create_symlink(holder->path(), file);
        break;
    case Hostile::Fifo:
        makeFifo(file);
        break;
    }
    return holder;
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
