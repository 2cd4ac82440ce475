#include "bridge/app/entry.h"

#include "bridge/app/marshal.h"
#include "bridge/app/pictures.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"
#include "platform/termination_signals.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

constexpr const char* kAlreadyRunning =
    "Application is already running\n\nOnly instance open at a time.\n\nPlease double check "
    "the System Tray.";

std::filesystem::path workingDirectory() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : dir;
}

} // namespace

bool isAutomaticStart(const std::vector<std::string>& args) {
    if (args.size() < 2) return false;
    std::string joined = args[1];
    for (std::size_t i = 2; i < args.size(); ++i)
        joined += std::string(kArgumentJoinMarker) + args[i];
    return joined == kStartupArgument;
}

void raiseRunningInstance() {
    auto window = sky::FindWindowA(kWindowTitle);
    const bool raised = window && sky::OpenIcon(*window) && sky::SetForegroundWindow(*window);
    if (!raised) {
        QMessageBox::critical(nullptr, "Error", kAlreadyRunning, QMessageBox::Ok);
    }
}

std::unique_ptr<sky::WindowBeacon> publishWindow() {
    // A second start's requests are queued for the window thread and taken at once: a window
    // busy with a discovery or an install comes forward as soon as it is free, and the second
    // start ends without waiting for it.
    sky::WindowBeacon::Handlers handlers;
    handlers.openIcon = [] {
        return postToWindowThread([](MyForm& form) { form.noti_singleclick(); });
    };
    handlers.setForegroundWindow = [] {
        return postToWindowThread([](MyForm& form) {
            form.raise();
            form.activateWindow();
        });
    };
    return std::make_unique<sky::WindowBeacon>(kWindowTitle, std::move(handlers));
}

int runBridge(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    initStartValues(workingDirectory());

    QApplication app(argc, argv);
    // The window spends hours hidden in the tray: closing a message box meanwhile must not
    // end the program.  The window's own close does.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();

    sky::NamedMutex instanceMutex(kInstanceMutexName);
    if (instanceMutex.alreadyExisted()) {
        raiseRunningInstance();
        return -1;
    }
    const int signalFd = sky::watchTerminationSignals();

    {
        MyForm form;
        if (isAutomaticStart(args)) startupset();
        auto beacon = publishWindow();
        QObject::connect(&form, &MyForm::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        std::unique_ptr<QSocketNotifier> signalNotifier;
        if (signalFd >= 0) {
            signalNotifier = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
            QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &form,
                             [&form, signalFd] {
                                 char signo = 0;
                                 while (read(signalFd, &signo, 1) == 1) {
                                 }
                                 form.closeLikeCloseButton();
                             });
        }
        form.show();
        QApplication::exec();
        beacon.reset();
        stopWorkers();
    }
    return 0;
}
