/*
 * Binds the installer's logic to the controls of the window's install page. WASMINSTALL is the way
 * in: it connects the buttons, names the source of the detection results and starts the installer.
 * Later clicks run handlers that pass the shared installerState() or the box texts to the
 * installer. Results come back as an OptionClick that storeOption writes to the controls, or
 * through calls on WindowInstallPage. Both editions share this code by picking their controls from
 * one table.
 */
#include "bridge/app/install_page_window.h"

#include "bridge/app/folder_dialog.h"
#include "bridge/app/installer_handover.h"
#include "bridge/app/log.h"
#include "bridge/app/marshal.h"
#include "bridge/app/start_paths.h"
#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/installer/install_page.h"

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

namespace {

QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The box text as typed: the plain-text view would turn no-break spaces into spaces.
std::string boxText(const QPlainTextEdit* box) {
    // The raw text separates paragraphs with U+2029 and lines with U+2028, so both must become
    // '\n' before the installer gets the text.
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text.toStdString();
}

// One edition's controls on the page.
struct EditionControls {
    // These are pointers to members, not to widgets: the table can be constant, and a control is
    // found only together with a form.
    QLabel* MyForm::*detection;
    ManualOptionButton* MyForm::*ms;
    ManualOptionButton* MyForm::*steam;
    QPlainTextEdit* MyForm::*box;
    QFileDialog* MyForm::*dialog;
};

// The edition constants index this table, so the row order must follow their values: the first row
// holds the 2020 controls, the second the 2024 ones.
constexpr std::array<EditionControls, 2> editionControls = {{
    {&MyForm::Verify, &MyForm::WindowsStore, &MyForm::Steam, &MyForm::Path,
     &MyForm::folderBrowserDialog1},
    {&MyForm::label5, &MyForm::radioButton1, &MyForm::radioButton2, &MyForm::textBox1,
     &MyForm::folderBrowserDialog2},
}};

// The number must be 0 or 1; the index is not checked.
const EditionControls& controls(int MSFSversion) {
    return editionControls[static_cast<std::size_t>(MSFSversion)];
}

// The installer's view of the window's install page.
class WindowInstallPage : public sky::InstallPage {
  public:
    explicit WindowInstallPage(MyForm& form) : form_(form) {}

    void showEditionHalf(int MSFSversion, const sky::EditionHalf& half) override {
        const EditionControls& c = controls(MSFSversion);
        (form_.*c.detection)->setText(qtext(half.detection));
        // An optional value that is not set leaves its control as it stands, whereas the detection
        // text and the folder are written each time.
        if (half.caution) form_.Caution->setText(qtext(*half.caution));
        if (half.msChecked) (form_.*c.ms)->setChecked(*half.msChecked);
        if (half.steamChecked) (form_.*c.steam)->setChecked(*half.steamChecked);
        (form_.*c.box)->setPlainText(qtext(half.folder));
    }
    void setInstallEnabled(bool enabled) override { form_.Install->setEnabled(enabled); }
    void setProgress(int value) override {
        form_.install_progress->setValue(value);
        // The Install button's work holds the window thread: paint each step at once.
        form_.install_progress->repaint();
    }
    void setFolderNotFoundVisible(bool visible) override {
        form_.foldernotfound->setVisible(visible);
    }
    void changetoscreentwo() override { form_.changetoscreentwo(); }

  private:
    MyForm& form_;
};

// The installer decides both option states and the folder; this only copies its decision to the
// edition's controls, replacing whatever the box held.
void storeOption(MyForm& form, int MSFSversion, int store) {
    const sky::OptionClick click =
        sky::storeOptionClicked(sky::installerState(), MSFSversion, store);
    const EditionControls& c = controls(MSFSversion);
    (form.*c.steam)->setChecked(click.steamChecked);
    (form.*c.ms)->setChecked(click.msChecked);
    (form.*c.box)->setPlainText(qtext(click.folder));
}

// The edition's folder dialog, made at its first use: a dialog lists and watches its folder
// from the moment it exists, which a window that may never show it has no need to pay for.
QFileDialog* folderDialog(MyForm& form, const EditionControls& c) {
    // A reference to the form's own member, so the new dialog is kept there and the next browse
    // uses it again.
    QFileDialog*& dialog = form.*c.dialog;
    if (dialog == nullptr) dialog = makeFolderDialog(&form);
    return dialog;
}

void browse(MyForm& form, int MSFSversion) {
    const EditionControls& c = controls(MSFSversion);
    QFileDialog* dialog = folderDialog(form, c);
    // Without a start folder the dialog stays where it is: in the working folder at first, later
    // wherever it was left.
    if (const auto start = sky::browseStartFolder(sky::installerState(), MSFSversion)) {
        dialog->setDirectory(qtext(*start));
    }
    // exec() returns only when the dialog closes; a cancelled one leaves the box text alone.
    if (dialog->exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog->selectedFiles();
    if (!chosen.isEmpty()) (form.*c.box)->setPlainText(QDir::toNativeSeparators(chosen.first()));
}

} // namespace

// Built afresh at each call from the start-up paths. The log function captures nothing, so the
// setup also works on the simulator worker.
sky::InstallerSetup installerSetup() {
    sky::InstallerSetup setup;
    setup.pathFile = pathpath;
    setup.path2024File = path2024;
    setup.log = [](std::string_view entry) { logAppend(entry); };
    return setup;
}

void connectInstallPage(MyForm& form) {
    // Naming the form as the context ends the connection with the form, so no handler runs on a
    // destroyed window. The signal is clicked, which setChecked() does not send: code can set the
    // option buttons without starting a handler again.
    const auto on = [&form](QAbstractButton* button, void (*handler)(MyForm&)) {
        QObject::connect(button, &QAbstractButton::clicked, &form,
                         [&form, handler] { handler(form); });
    };
    on(form.Steam, &STEAM_CheckedChanged);
    on(form.WindowsStore, &WINDOWS_CheckedChanged);
    on(form.radioButton2, &steam2024_clicked);
    on(form.radioButton1, &ES2024_clicked);
    on(form.Fileexplorer, &FILEEXPLORER_CLICK);
    on(form.button1, &button1_Click);
    on(form.Install, &INSTALL_CLICK);
}

void STEAM_CheckedChanged(MyForm& form) {
    storeOption(form, sky::MSFS2020, sky::STEAM);
}

void WINDOWS_CheckedChanged(MyForm& form) {
    storeOption(form, sky::MSFS2020, sky::MICROSOFT_STORE);
    form.Versionnumber->setFocus();
}

void steam2024_clicked(MyForm& form) {
    storeOption(form, sky::MSFS2024, sky::STEAM);
}

void ES2024_clicked(MyForm& form) {
    storeOption(form, sky::MSFS2024, sky::MICROSOFT_STORE);
}

void FILEEXPLORER_CLICK(MyForm& form) {
    browse(form, sky::MSFS2020);
}

void button1_Click(MyForm& form) {
    browse(form, sky::MSFS2024);
}

// Takes both boxes as they read at the click, so a folder typed by hand counts like a detected
// one. The page object lives only for this call.
void INSTALL_CLICK(MyForm& form) {
    WindowInstallPage page(form);
    sky::installClick(boxText(form.Path), boxText(form.textBox1), installerSetup(), page);
}

// Touches no form or control, which is what lets a worker call it directly.
void delete_wrong_WASM() {
    sky::delete_wrong_WASM(installerSetup());
}

void WASMINSTALL(int detectexisting) {
    MyForm* form = MyForm::instance();
    if (form == nullptr) return;
    // A second connection would run each handler twice per click. The mark sits on the form
    // itself, so a new window would be connected afresh.
    if (!form->property("installPageConnected").toBool()) {
        connectInstallPage(*form);
        form->setProperty("installPageConnected", true);
    }
    // The install page brought back later shows what discovery found.
    setCommunityDetectionSource([] {
        // The state is read at each call, not captured now, so later results show up. The order of
        // the values must match the fields of CommunityDetection: Steam flag, Store flag, Steam
        // path, Store path.
        const sky::InstallerState& s = sky::installerState();
        return CommunityDetection{s.STEAMdetected, s.WSdetected, s.steampath, s.MSpath};
    });
    WindowInstallPage page(*form);
    sky::WASMINSTALL(detectexisting, installerSetup(), sky::installerState(), page);
}
