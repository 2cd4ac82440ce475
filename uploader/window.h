// The uploader's window: it lists the COM ports that may hold the panel, lets the user pick
// one and press "Upload", decides from the panel's answer whether to flash at once, to ask
// first or to refuse, runs the programmer, judges its report, reads the build date back, keeps
// the report in the upload log, and starts the bridge when the window closes, whatever the
// outcome.  It owns the counters of the refusal ladder and of failed flashes, which last as
// long as the process.  Window thread only.
#pragma once

#include <QWidget>

#include <fstream>
#include <string>

class QCloseEvent;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace fwloader {

// Set by each scan: the listed captions that name the found port, or, when nothing was
// found, the listed captions that name a CH340.
extern int number_CH340;
// Upload presses on a silent port while the scan counted no, one, more than one caption
// (and, for the last two, the chosen port was no CH340's).
extern int failcasenoCH;
extern int failcaseoneCH;
extern int failcasemorethanoneCH;
// Failed flashes (set back to 1 after the third).
extern int fail;

} // namespace fwloader

namespace STOCKFIRMWAREUPDATER {

inline constexpr const char* kWindowTitle = "fwloader";

class UI : public QWidget {
    Q_OBJECT
  public:
    // Builds the controls, chooses the log, scans and lists the ports; "Upload" is enabled
    // before the window is first shown.
    UI();
    ~UI() override;

    void button1_Click(); // Upload
    void button2_Click(); // Search

    QLabel* label1 = nullptr;
    QComboBox* comboBox1 = nullptr;
    QPushButton* button2 = nullptr;
    QLabel* label4 = nullptr;
    QLabel* label5 = nullptr;
    QPushButton* button1 = nullptr;
    QLabel* label2 = nullptr;
    QProgressBar* progressBar1 = nullptr;
    QLabel* label3 = nullptr;

  signals:
    // The window has closed (and the bridge has been started).
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void InitializeComponent();
    void scanAndList();
    void listFound(int port);
    void listNotFound();
    // The ladder for a silent port: true when the user agreed to flash.
    bool ladder(int port, bool ch340);
    void flash(int port, const std::string& portName);
    void countedFailure();
    void showResult(const char* text, const QColor& colour);
    void showHint(const char* text);
    // Step 9 of every press: the controls come back and the log is closed.
    void endPress();
    void CLOSED();

    std::ofstream log_;
    bool pressing_ = false;
    bool closeAfterPress_ = false;
    bool closedRun_ = false;
};

} // namespace STOCKFIRMWAREUPDATER
