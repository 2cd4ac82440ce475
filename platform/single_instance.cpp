/*
 * Lets one process of a session claim a name and lets later ones reach the window of the first.
 * Names become file names in the session folder, a lock file for NamedMutex and a socket for
 * WindowBeacon. FindWindowA() connects to that socket; OpenIcon() and SetForegroundWindow() then
 * send the line "open" or "fore", which the beacon's thread passes to a handler and answers with 1
 * or 0. Take the mutex before creating a beacon, since the beacon removes the socket file already
 * bearing its title.
 */
#include "platform/single_instance.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace sky {
namespace {

// How long a finder waits for the window's owner to answer one request.
constexpr int kReplyTimeoutMs = 5000;

// File names keep letters, digits, '-', '_' and '.'; anything else becomes '_'.  The
// "Local\" prefix only says "this session", which the folder already is.
std::string objectFileName(std::string_view kind, std::string_view name) {
    constexpr std::string_view local = "Local\\";
    if (name.substr(0, local.size()) == local) name.remove_prefix(local.size());
    // Replacing slashes keeps the result a single file inside the folder. Kind "mutex-" and name
    // "Local\My App" give "mutex-My_App".
    std::string out(kind);
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        out += keep ? c : '_';
    }
    return out;
}

// lstat() does not follow links, so a symbolic link fails the directory test. Mode 0700 passes;
// 0750 leaves 050 under the mask and is refused.
bool isPrivateFolderOfOurs(const std::filesystem::path& dir) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::optional<sockaddr_un> socketAddress(std::string_view title) {
    auto dir = sessionObjectsFolder();
    if (!dir) return std::nullopt;
    const std::string path = (*dir / objectFileName("win-", title)).string() + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Refused rather than cut, as a shortened path would name a different socket. The limit leaves
    // room for the terminating zero.
    if (path.size() >= sizeof(addr.sun_path)) return std::nullopt;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

void setTimeouts(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error here; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One line without its '\n'; nothing on end of stream, error or time-out.
std::optional<std::string> readLine(int fd) {
    std::string line;
    char c = 0;
    // Caps a line at 63 characters plus its newline, so a peer that sends none cannot keep the
    // loop going. Reading single bytes leaves what follows for the next call.
    while (line.size() < 64) {
        const ssize_t n = recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

bool request(WindowRef& window, std::string_view command) {
    if (!writeAll(window.fd(), std::string(command) + "\n")) return false;
    auto reply = readLine(window.fd());
    return reply && *reply == "1";
}

} // namespace

std::optional<std::filesystem::path> sessionObjectsFolder() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
        std::filesystem::path dir(run);
        if (isPrivateFolderOfOurs(dir)) return dir;
        // A variable that is set but unsuitable ends the search; the folder in /tmp is for when it
        // is unset or empty.
        return std::nullopt;
    }
    std::filesystem::path dir = "/tmp/sky-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700); // an existing one is checked below like a new one
    if (isPrivateFolderOfOurs(dir)) return dir;
    return std::nullopt;
}

NamedMutex::NamedMutex(std::string_view name) {
    auto dir = sessionObjectsFolder();
    if (!dir) return;
    const auto path = *dir / (objectFileName("mutex-", name) + ".lock");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    // The lock belongs to this one opening of the file, so a second NamedMutex of the same name in
    // the same process also finds it taken.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return;
    }
    alreadyExisted_ = errno == EWOULDBLOCK;
    close(fd);
}

NamedMutex::~NamedMutex() {
    // Closing releases the lock. The file stays, because removing it could let a newcomer lock a
    // fresh file of that name while another process still held the old one.
    if (fd_ >= 0) close(fd_);
}

struct WindowBeacon::Impl {
    Handlers handlers;
    std::string path;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;

    // Further clients wait until this one hangs up, fails or stays silent for kReplyTimeoutMs. A
    // handler must not destroy the beacon, since the destructor joins the thread it runs on.
    void serveClient(int fd) {
        setTimeouts(fd, kReplyTimeoutMs);
        while (auto line = readLine(fd)) {
            bool ok = false;
            if (*line == "open" && handlers.openIcon) ok = handlers.openIcon();
            if (*line == "fore" && handlers.setForegroundWindow)
                ok = handlers.setForegroundWindow();
            if (!writeAll(fd, ok ? "1\n" : "0\n")) break;
        }
        close(fd);
    }

    void run() {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            if (fds[0].revents & POLLIN) {
                const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) serveClient(client);
            }
        }
    }
};

WindowBeacon::WindowBeacon(std::string_view title, Handlers handlers)
    : impl_(std::make_unique<Impl>()) {
    impl_->handlers = std::move(handlers);
    auto addr = socketAddress(title);
    if (!addr) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // The owner of the single-instance mutex publishes the window, so a socket file left
    // by a crashed instance is stale.
    unlink(addr->sun_path);
    // On failure no thread starts and listenFd stays -1, which listening() and the destructor rely
    // on.
    if (bind(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) != 0 || listen(fd, 4) != 0 ||
        pipe2(impl_->wake, O_CLOEXEC) != 0) {
        close(fd);
        return;
    }
    impl_->listenFd = fd;
    impl_->path = addr->sun_path;
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

WindowBeacon::~WindowBeacon() {
    if (impl_->thread.joinable()) {
        const char c = 'x';
        [[maybe_unused]] auto n = write(impl_->wake[1], &c, 1);
        // Joined before the descriptors are closed, as run() still polls them.
        impl_->thread.join();
    }
    if (impl_->listenFd >= 0) {
        close(impl_->listenFd);
        unlink(impl_->path.c_str());
    }
    for (int fd : impl_->wake)
        if (fd >= 0) close(fd);
}

bool WindowBeacon::listening() const {
    return impl_->thread.joinable();
}

WindowRef::~WindowRef() {
    // The resulting end of stream lets serveClient() finish and the beacon turn to the next
    // finder.
    if (fd_ >= 0) close(fd_);
}

std::unique_ptr<WindowRef> FindWindowA(std::string_view title) {
    auto addr = socketAddress(title);
    if (!addr) return nullptr;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    if (connect(fd, reinterpret_cast<sockaddr*>(&*addr), sizeof *addr) != 0) {
        close(fd);
        return nullptr;
    }
    setTimeouts(fd, kReplyTimeoutMs);
    return std::make_unique<WindowRef>(fd);
}

bool OpenIcon(WindowRef& window) {
    return request(window, "open");
}

bool SetForegroundWindow(WindowRef& window) {
    return request(window, "fore");
}

} // namespace sky
