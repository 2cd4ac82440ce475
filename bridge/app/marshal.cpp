/*
 * Carries changes from other threads to the window thread. A piece of work goes into the
 * handedOver queue, and a Qt event wakes the one HandOver object, which takes the front piece and
 * runs it. runOnWindowThread waits for its piece to finish, postToWindowThread does not, and the
 * control helpers are small changes given to the former. askFromWorker adds a second wait, for the
 * user's answer. Both waits keep looking at workersStopping(), so a worker gets away even when the
 * window thread no longer handles events.
 */
#include "bridge/app/marshal.h"

#include "bridge/app/widgets.h"
#include "bridge/app/window.h"
#include "bridge/app/workers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// Doubles as the row index into kDetectionCases, so it must stay within 0 to 3.
std::int32_t MSFSversiondetected = 0;

namespace {

// Nothing here signals a waiting worker when the program starts to end, so each wait wakes after
// this time at the latest to look for itself.
constexpr auto kPollSlice = std::chrono::milliseconds(20);

// A local static is built at first use, so the source can be set or read without regard to the
// start-up order of globals.
std::function<CommunityDetection()>& detectionSource() {
    static std::function<CommunityDetection()> source;
    return source;
}

// Shared by the waiting caller and the queued work, because the caller may give up before the work
// runs.
struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

// Marks the message boxes of worker prompts among the window's children.
constexpr const char* kWorkerPrompt = "skyWorkerPrompt";

// What the user answered a worker's prompt; nothing when the box went without an answer.
struct PromptAnswer {
    std::mutex mutex;
    std::condition_variable cv;
    bool settled = false;
    std::optional<QMessageBox::StandardButton> button;

    // The first answer wins. A closed box settles with its button; its later destruction settles
    // with nothing, which must not overwrite that.
    void settle(std::optional<QMessageBox::StandardButton> given) {
        std::lock_guard lock(mutex);
        if (settled) return;
        settled = true;
        button = given;
        cv.notify_all();
    }
};

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// One row per 2020 detection case: what the install page says and proposes.
struct DetectionCase {
    const char* verify;
    const char* caution;
    enum Choice { Store, SteamChoice, Neither } choice;
};

constexpr const char* kCautionVerify =
    "Caution: Verify the correct Community location or modify before install.";

// The row order is the numbering of detectionCase(). When both editions are found, the Store one
// is proposed.
constexpr std::array<DetectionCase, 4> kDetectionCases{{
    {"Steam and Windows Store are detected.", kCautionVerify, DetectionCase::Store},
    {"Windows Store Version is detected.", kCautionVerify, DetectionCase::Store},
    {"Steam Version is detected.", kCautionVerify, DetectionCase::SteamChoice},
    {"The MSFS community folder can't be found.", "Please locate in the following section.",
     DetectionCase::Neither},
}};

constexpr const char* kNoFolderHint =
    "Unable to locate MSFS Community folder. Please manually select it here if you are using "
    "boxed edition or have custom\u00a0location.";

// The test for both must come first, or the single tests would catch that case. Steam alone fails
// the first two tests and gives 2.
int detectionCase(const CommunityDetection& d) {
    if (d.steamDetected && d.storeDetected) return 0;
    if (d.storeDetected) return 1;
    if (d.steamDetected) return 2;
    return 3;
}

constexpr auto kHandOverEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// The work the workers handed over to the window thread, in order, and the lock of our own that
// orders the hand-over: all a worker prepared before handing work over is seen by the window
// thread (Qt orders its own queue with locks ThreadSanitizer does not see).  Qt's event only
// wakes the window thread for the work.
std::mutex handOverLock;
// Events carry no work of their own: each wake-up takes whatever is at the front, so pieces start
// in the order they were pushed.
std::deque<std::function<void()>> handedOver;

// Runs the work handed over, one piece per wake-up, on the thread it lives on.
class HandOver : public QObject {
  protected:
    // The piece is moved out and the lock released before it runs. A piece may hand over more work
    // or open a nested event loop, and either would deadlock if handOverLock were still held.
    bool event(QEvent* e) override {
        std::function<void()> work;
        bool wake = false;
        {
            std::lock_guard lock(handOverLock);
            wake = e->type() == kHandOverEvent;
            if (wake && !handedOver.empty()) {
                work = std::move(handedOver.front());
                handedOver.pop_front();
            }
        }
        if (!wake) return QObject::event(e);
        if (work) work();
        return true;
    }
};

// Hands `work` over to the window's thread, where the one HandOver lives for the rest of the
// program.
void handOver(const MyForm& form, std::function<void()> work) {
    // The first caller creates the object on its own thread and then moves it, as Qt lets an
    // object be pushed to another thread only from the one it lives on. Other callers wait until
    // this static is ready.
    static HandOver* const box = [&form] {
        auto* created = new HandOver;
        created->moveToThread(form.thread());
        return created;
    }();
    auto* wake = new QEvent(kHandOverEvent);
    {
        // The work must be queued before the event is posted. The other way round, the wake-up
        // could find an empty queue and leave the piece lying until the next one.
        std::lock_guard lock(handOverLock);
        handedOver.push_back(std::move(work));
    }
    QCoreApplication::postEvent(box, wake);
}

} // namespace

bool runOnWindowThread(const std::function<void(MyForm&)>& change) {
    MyForm* form = MyForm::instance();
    if (form == nullptr) return false;
    // Waiting here on the window thread would block the very event loop that has to run the work.
    if (QThread::currentThread() == form->thread()) {
        change(*form);
        return true;
    }
    if (workersStopping()) return false;
    auto completion = std::make_shared<Completion>();
    // Turns null if the window is destroyed first. The change is then skipped, but done is still
    // set and the caller released.
    QPointer<MyForm> target(form);
    handOver(*form, [completion, change, target] {
        if (target) change(*target);
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->cv.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    while (!completion->done) {
        // The piece stays in the queue and may still run after this return, so a change must own
        // what it uses and not refer to the caller's locals.
        if (workersStopping()) return false;
        completion->cv.wait_for(lock, kPollSlice);
    }
    return true;
}

// Even on the window thread the change is queued, never run inside this call.
bool postToWindowThread(std::function<void(MyForm&)> change) {
    MyForm* form = MyForm::instance();
    if (form == nullptr || workersStopping()) return false;
    QPointer<MyForm> target(form);
    handOver(*form, [change = std::move(change), target] {
        if (target) change(*target);
    });
    return true;
}

void setControlShown(const char* name, bool shown) {
    // The name is copied because the work may outlast the caller. A name that matches no control
    // changes nothing.
    runOnWindowThread([name = std::string(name), shown](MyForm& form) {
        if (auto* w = form.findChild<QWidget*>(QString::fromStdString(name))) w->setVisible(shown);
    });
}

void install_progressvisible() {
    runOnWindowThread([](MyForm& form) {
        form.install_progress->setValue(0);
        form.install_progress->show();
    });
}

void Installvisible() {
    runOnWindowThread([](MyForm& form) {
        form.Install->setEnabled(true);
        form.Install->show();
    });
}

void Pathvisible() {
    const auto& source = detectionSource();
    // The source is called on the caller's thread, and the window thread gets a copy of the
    // result. With no source set, both flags are false and case 3 applies.
    const CommunityDetection detected = source ? source() : CommunityDetection{};
    runOnWindowThread([detected](MyForm& form) {
        form.Path->show();
        MSFSversiondetected = detectionCase(detected);
        const DetectionCase& row = kDetectionCases[static_cast<std::size_t>(MSFSversiondetected)];
        form.Verify->setText(row.verify);
        form.Caution->setText(row.caution);
        form.WindowsStore->setChecked(row.choice == DetectionCase::Store);
        form.Steam->setChecked(row.choice == DetectionCase::SteamChoice);
        const QString path = row.choice == DetectionCase::Store         ? qtext(detected.MSpath)
                             : row.choice == DetectionCase::SteamChoice ? qtext(detected.steampath)
                                                                        : QString(kNoFolderHint);
        form.Path->setPlainText(path);
    });
}

void builddateupdate(const std::string& text) {
    runOnWindowThread([text](MyForm& form) {
        form.firmwareversion->setText(qtext(text));
        form.firmwareversion->show();
    });
}

void miniupdate(const std::string& text) {
    runOnWindowThread([text](MyForm& form) {
        const QString next = qtext(text);
        // The same text again ends here, so only a real change reaches MINI().
        if (form.label2->text() == next) return;
        form.label2->setText(next);
        form.MINI();
    });
}

void trayRequest() {
    static std::atomic<bool> five{true};
    // miniupdate ignores a repeated text, so the text has to alternate: the first call sends "5",
    // the second "6", the third "5" again.
    miniupdate(five.exchange(!five) ? "5" : "6");
}

void setLampFromAnyThread(Lamp which, bool green) {
    runOnWindowThread([which, green](MyForm& form) { form.setLamp(which, green); });
}

void setBackgroundFromAnyThread(Picture which) {
    runOnWindowThread([which](MyForm& form) { form.setBackground(which); });
}

// Each call waits for the window thread separately, so the page changes in steps and other queued
// work can run in between. Once the program is ending, the remaining calls from a worker return
// without effect.
void showInstallPageFromWorker() {
    setBackgroundFromAnyThread(Picture::Blankpage);
    WASM_label1visible();
    AUTOSTARTinvisible();
    Verifyvisible();
    label5visible();
    label4visible();
    label3visible();
    button1visible();
    textBox1visible();
    radioButton1visible();
    radioButton2visible();
    Cautionvisible();
    install_progressvisible();
    Fileexplorervisible();
    Installvisible();
    Pathvisible();
    FDvisible();
    Defaultvisible();
    LSvisible();
    HardwareLEDvisible();
    AddonLEDvisible();
    Resetvisible();
    Steamvisible();
    WindowsStorevisible();
    EFIS_tab_visible();
    FCU_tab_visible();
    efis_alt_visible();
    efis_def_visible();
    efis_fo_visible();
    efis_capt_visible();
    efis_both_visible();
    to_conf_visible();
    EFIS_LED_visible();
    firmwareversion_visible();
}

std::optional<QMessageBox::StandardButton> askFromWorker(const QString& text,
                                                         const QString& caption,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::Icon icon) {
    // Shared with the box, which may outlive a worker that stopped waiting.
    auto answer = std::make_shared<PromptAnswer>();
    // Captures copies, including a share of the answer. The early return below still counts as
    // shown; the stop check after the wait turns it into no answer.
    const bool shown = runOnWindowThread([=](MyForm& form) {
        if (workersStopping()) return; // the window closed while this waited its turn
        // Not modal: a modal box would hold the whole window until it is answered.
        auto* box = new QMessageBox(icon, caption, text, buttons, &form);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setProperty(kWorkerPrompt, true);
        // Closing the box answers as its Escape key does: No where it has one, else its OK.
        QAbstractButton* no = box->button(QMessageBox::No);
        box->setEscapeButton(no != nullptr ? no : box->button(QMessageBox::Ok));
        QObject::connect(box, &QMessageBox::finished, box, [answer, box] {
            QAbstractButton* pressed = box->clickedButton();
            // When no button was recorded as clicked, the escape button chosen above stands for
            // the answer.
            answer->settle(box->standardButton(pressed != nullptr ? pressed : box->escapeButton()));
        });
        // Covers a box deleted without being finished, as dropWorkerPrompts does; without this the
        // worker would wait on until the program stops.
        QObject::connect(box, &QObject::destroyed, [answer] { answer->settle(std::nullopt); });
        box->show();
    });
    if (!shown) return std::nullopt;
    std::unique_lock lock(answer->mutex);
    while (!answer->settled && !workersStopping()) answer->cv.wait_for(lock, kPollSlice);
    // Stopping outranks an answer already given, so the caller does not act on it while the
    // program ends.
    if (workersStopping()) return std::nullopt;
    return answer->button;
}

void dropWorkerPrompts(MyForm& form) {
    // Works on a list made beforehand, so deleting boxes during the loop is fine. Message boxes
    // without the mark stay open.
    for (auto* box : form.findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->property(kWorkerPrompt).toBool()) delete box; // unanswered: no answer at all
    }
}

void setCommunityDetectionSource(std::function<CommunityDetection()> source) {
    detectionSource() = std::move(source);
}
