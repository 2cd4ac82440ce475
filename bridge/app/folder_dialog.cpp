#include "bridge/app/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>

namespace {

// Answers from the status the listing already holds.  The stock provider asks the MIME
// database for a plain file's type and icon, which opens the file: a FIFO put in its place
// between the look and the open would hold that thread until someone writes to it.  Only
// folders are listed, so "Folder" and "File" say all the dialog needs.
class StatusOnlyIconProvider : public QFileIconProvider {
  public:
    // The two icons are taken here, on the window thread: the listing thread only copies them.
    StatusOnlyIconProvider()
        : folder_(QFileIconProvider::icon(Folder)), file_(QFileIconProvider::icon(File)) {}

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override { return info.isDir() ? folder_ : file_; }
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }

  private:
    const QIcon folder_, file_;
};

} // namespace

QFileDialog* makeFolderDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QString(), QDir::currentPath());
    // At once: the dialog's listing thread has begun on the working folder.  It keeps a
    // pointer to the provider and may use it until the dialog's own children (the listing
    // among them) are gone, which is when `destroyed` is sent.
    auto* provider = new StatusOnlyIconProvider;
    dialog->setIconProvider(provider);
    QObject::connect(dialog, &QObject::destroyed, [provider] { delete provider; });
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Modal to the window only: the tray's Quit and a worker's prompt still answer.
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}
