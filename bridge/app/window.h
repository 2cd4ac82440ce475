// The bridge's window (MyForm): a borderless 597 x 335 window with an install page and a
// main page (FCU and EFIS tabs), the tray icon, the start of the two workers, and the
// shutdown that leaves the panel dark.  Every member runs on the window thread; workers
// reach the controls through the marshalling helpers (marshal.h).
#pragma once

#include "bridge/app/pictures.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>

class ImageButton;
class ManualOptionButton;
class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QAction;

inline constexpr const char* kWindowTitle = "Velmora MSFS 2020 2024 RWK";

// 1 while the window is minimised or in the tray; read by both workers.
extern std::atomic<std::int32_t> minimized;
// 1 while the EFIS tab of the main page is shown; read by the supervision worker.
extern std::atomic<std::int32_t> EFIS_tab_status;
// 1 when the program was started with the "startup" argument (an automatic start).
extern std::atomic<std::int32_t> startup;
void startupset();

// The lamps of the main page: green shows "GREEN.Image", dark shows none.
enum class Lamp { HardwareLED, EFIS_LED, AddonLED };

class MyForm : public QWidget {
    Q_OBJECT
  public:
    // Builds the window, chooses the settings folder, starts the log, reads the auto start
    // setting, shows the tray icon and hands over to the add-on installer.
    MyForm();
    ~MyForm() override;

    // The one window of the program, or null.
    static MyForm* instance();

    // One choice of the main page (defined with the window's code).
    struct ChoiceRow;

    // Pages and workers.
    void changetoscreentwo();
    void startMSFSworker();
    void startSERIALTESTING();
    void EXPEDpreviousstatus();

    // Tabs, title strip, tray and shutdown.
    void EFIS_tab_Click();
    void FCU_tab_Click();
    void hideToTray();
    void noti_singleclick();
    void MINI();
    void closeLikeCloseButton();
    void RunWorkerCompleted1();
    void shutdownSequence();

    void setLamp(Lamp which, bool green);
    bool lampGreen(Lamp which) const;
    void setBackground(Picture which);
    Picture background() const { return background_; }
    // Balloons shown since start (the tray shows them only where a system tray exists).
    int balloonsShown() const { return balloonsShown_; }

    // Controls common to both pages.
    QLabel* movedialog = nullptr;
    ImageButton* Minimize_button = nullptr;
    ImageButton* Close_button = nullptr;
    QLabel* label6 = nullptr;
    QLabel* Versionnumber = nullptr;
    QLabel* label2 = nullptr;

    // Install page.
    QLabel* WASM_label1 = nullptr;
    QLabel* Caution = nullptr;
    QLabel* Verify = nullptr;
    QLabel* label3 = nullptr;
    ManualOptionButton* WindowsStore = nullptr;
    ManualOptionButton* Steam = nullptr;
    QPlainTextEdit* Path = nullptr;
    QPushButton* Fileexplorer = nullptr;
    QLabel* label5 = nullptr;
    QLabel* label4 = nullptr;
    ManualOptionButton* radioButton1 = nullptr;
    ManualOptionButton* radioButton2 = nullptr;
    QPlainTextEdit* textBox1 = nullptr;
    QPushButton* button1 = nullptr;
    QProgressBar* install_progress = nullptr;
    QPushButton* Install = nullptr;
    QLabel* foldernotfound = nullptr;

    // Main page.
    ImageButton* FCU_tab = nullptr;
    ImageButton* EFIS_tab = nullptr;
    ImageButton* Default = nullptr;
    ImageButton* to_conf = nullptr;
    ImageButton* FD = nullptr;
    ImageButton* LS = nullptr;
    ImageButton* efis_both = nullptr;
    ImageButton* efis_capt = nullptr;
    ImageButton* efis_fo = nullptr;
    ImageButton* efis_def = nullptr;
    ImageButton* efis_alt = nullptr;
    ImageButton* HardwareLED = nullptr;
    ImageButton* EFIS_LED = nullptr;
    ImageButton* AddonLED = nullptr;
    ImageButton* Reset = nullptr;
    QCheckBox* checkBox1 = nullptr;
    QLabel* firmwareversion = nullptr;

    // Tray and dialogs.
    QSystemTrayIcon* notifyIcon1 = nullptr;
    QMenu* contextMenuStrip1 = nullptr;
    QAction* quitToolStripMenuItem = nullptr;
    // The install page's folder dialogs: null until their Browse button is first pressed.
    QFileDialog* folderBrowserDialog1 = nullptr;
    QFileDialog* folderBrowserDialog2 = nullptr;

  signals:
    // The window has closed; main ends the program.
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildLayout();
    void buildTray();
    void connectHandlers();
    void MyForm_Load();
    void MyForm_FormClosed();
    void RESET_DOWN();
    void RESET_UP();
    void choiceSelected(const ChoiceRow& row);
    void showChoiceSelected(const ChoiceRow& row);
    void showStoredChoice(const std::atomic<std::int32_t>& setting);
    void setShownAll(std::initializer_list<QWidget*> widgets, bool shown);
    ImageButton* choiceControl(const ChoiceRow& row) const;
    ImageButton* lampControl(Lamp which) const;
    void focusVersionLabel();

    Picture background_ = Picture::Blankpage;
    bool dragging = false;
    QPoint offset;
    bool loaded_ = false;
    bool closedOnce_ = false;
    int balloonsShown_ = 0;
    QButtonGroup* expedChoices_ = nullptr;
    QButtonGroup* efisSideChoices_ = nullptr;
    QButtonGroup* selectorChoices_ = nullptr;
};
