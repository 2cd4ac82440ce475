/*
 * Runs the uploader's window, or a message box when another instance already holds the named
 * mutex, until it is closed. The paths are set from the working directory before anything else,
 * because the window's constructor already reads them. Termination signals arrive as bytes on a
 * descriptor and become an ordinary close of whichever of the two is on screen.
 */
#include "uploader/entry.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QSocketNotifier>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "uploader/probes.h"
#include "uploader/window.h"

namespace fwloader {
namespace {

// When the working directory cannot be read, "." serves as the base and the start goes on.
std::filesystem::path workingDirectory() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : dir;
}

// Runs `onSignal` on the window thread for every termination signal.
std::unique_ptr<QSocketNotifier> watchSignals(int fd, QObject* context,
                                              std::function<void()> onSignal) {
    if (fd < 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, context,
                     [fd, onSignal = std::move(onSignal)] {
                         char signo = 0;
                         // Takes the waiting bytes, so that the notifier does not fire again for
                         // signals already answered.
                         while (read(fd, &signo, 1) == 1) {
                         }
                         onSignal();
                     });
    return notifier;
}

} // namespace

int runUploader(int argc, char** argv) {
    initPaths(workingDirectory());
    QApplication app(argc, argv);
    // The window's texts use this family; where it is missing, its metric twin stands in.
    QFont::insertSubstitution("Microsoft Sans Serif", "Liberation Sans");
    const int signalFd = sky::watchTerminationSignals();

    // Held until the process ends.
    sky::NamedMutex instanceMutex(kInstanceMutexName);
    if (instanceMutex.alreadyExisted()) {
        QMessageBox box(QMessageBox::Critical, "Error", kAlreadyRunning, QMessageBox::Ok);
        auto notifier = watchSignals(signalFd, &box, [&box] { box.reject(); });
        std::printf("%s\n", "already running");
        std::fflush(stdout);
        box.exec();
        return -1;
    }

    {
        // The notifier is declared after the window and so is destroyed before it; both are gone
        // before app, which no widget may outlive.
        STOCKFIRMWAREUPDATER::UI form;
        auto notifier = watchSignals(signalFd, &form, [&form] { form.close(); });
        form.show();
        QApplication::exec();
    }
    return 0;
}

} // namespace fwloader
