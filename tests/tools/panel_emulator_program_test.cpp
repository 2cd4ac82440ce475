// The panel-emulator program as a person uses it: commands from the bridge side show
// up as readable lines, typed lines go to the bridge.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bridge/panel/serial_port.h"
#include "tests/support/temp_ports.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the emulator program as a child process and checks both of its sides: its standard input
// and output through pipes, and its serial line through the bridge's port functions. The
// constructor starts the child, waitForLine() collects what it prints, type() feeds it a line, and
// stop() ends it and keeps its exit status. The test waits for the "panel on" line before it opens
// the port, whose number must be the one passed with --com.
class Program {
  public:
    explicit Program(const std::filesystem::path& ports) {
        // With O_CLOEXEC the executed program does not inherit these four descriptors; the dup2
        // copies on 0 and 1 lack the flag and stay open.
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl(PANEL_EMULATOR_PROGRAM, "panel-emulator", "--ports", ports.c_str(), "--com",
                    "8", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Program() {
        stop();
        ::close(input_);
        ::close(output_);
    }

    // Waits for an output line equal to `want`; the lines read on the way are kept.
    bool waitForLine(const std::string& want) {
        // One deadline for the whole call, so a stream of other lines cannot prolong the wait.
        const auto end = Clock::now() + 5s;
        for (;;) {
            // Buffered lines are used up before more is read. What follows a match stays in
            // pending_ for the next call, so lines must be awaited in the order they are printed.
            for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
                const std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                lines_ += line + "\n";
                if (line == want) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            pollfd p{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[256];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    void type(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Can be called again: once the child is reaped, pid_ is -1 and the saved status is returned.
    // A child killed by the signal instead of exiting gives -1.
    int stop() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    const std::string& lines() const { return lines_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, status_ = -1;
    std::string pending_, lines_;
};

// Gathers at least `want` bytes, or whatever came within 3 s. The last chunk is added whole, so
// surplus bytes show up in the comparison.
std::string readAll(HANDLE port, std::size_t want) {
    std::string got;
    char buffer[256];
    for (const auto end = Clock::now() + 3s; got.size() < want && Clock::now() < end;)
        if (ReciveData(port, buffer, 255) == 1)
            got += buffer;
        else
            std::this_thread::sleep_for(1ms);
    return got;
}

TEST(PanelEmulatorProgram, ShowsWhatTheCommandsDoAndSendsTypedLines) {
    sky::test::TempPorts ports;
    Program program(ports.dir());
    ASSERT_TRUE(program.waitForLine("panel on " + (ports.dir() / "COM8").string()));

    HANDLE port = OpenPort(8);
    ASSERT_NE(port, nullptr);
    SendData(port, "S250,H90,d,P,%0,C,");
    EXPECT_TRUE(program.waitForLine("AP1 lamp: 1")) << program.lines();
    EXPECT_TRUE(program.waitForLine("label mask: 0")) << program.lines();
    EXPECT_NE(program.lines().find("speed window: 250\nheading window: 90\nspeed dashes: 1\n"),
              std::string::npos)
        << program.lines();

    // Takes the answer to the "C," sent above off the line, so that the next read finds only the
    // typed text.
    EXPECT_EQ(readAll(port, 8), "901;956;");
    program.type("13,250;");
    EXPECT_EQ(readAll(port, 7), "13,250;");
    ClosePort(port);
    EXPECT_EQ(program.stop(), 0);
}

} // namespace
