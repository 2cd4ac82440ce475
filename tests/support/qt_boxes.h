// For tests of a window: running the event loop until something holds, and answering the
// message boxes the window shows as a user would.  Needs a QApplication before either is used.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace sky::test {

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Answers every message box the window shows: records its caption and text, then presses the
// button `answer` gives for the caption (NoButton leaves the box open, as a user who has not
// answered yet).
class BoxAnswerer {
  public:
    struct Shown {
        QString caption;
        QString text;
    };
    using Answer = std::function<QMessageBox::StandardButton(const QString& caption)>;

    explicit BoxAnswerer(Answer answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(10);
    }
    void setAnswer(Answer answer) { answer_ = std::move(answer); }
    const std::vector<Shown>& shown() const { return shown_; }
    // The boxes shown since the last call.
    std::vector<Shown> take() {
        std::vector<Shown> recent(shown_.begin() + static_cast<long>(taken_), shown_.end());
        taken_ = shown_.size();
        return recent;
    }
    // The boxes shown with `caption` so far.
    int count(const QString& caption) const {
        return static_cast<int>(std::count_if(
            shown_.begin(), shown_.end(), [&](const Shown& s) { return s.caption == caption; }));
    }

  private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) continue;
            box->setProperty("answered", true);
            shown_.push_back({box->windowTitle(), box->text()});
            if (QAbstractButton* button = box->button(answer_(box->windowTitle()))) button->click();
        }
    }

    Answer answer_;
    std::vector<Shown> shown_;
    std::size_t taken_ = 0;
    QTimer timer_;
};

} // namespace sky::test
