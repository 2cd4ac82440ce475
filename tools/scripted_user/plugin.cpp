// The scripted user as a Qt input-device plugin (see CMakeLists.txt): loaded by the
// application object of every program started with its variables, it looks at the program's
// top-level windows every few milliseconds, also while a message box or a long press holds the
// window thread in a nested event loop.  Window thread only.
#include "tools/scripted_user/user_script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using sky::user::Kind;
using sky::user::Seen;
using sky::user::Step;

constexpr int kLookIntervalMs = 10;

constexpr std::array<std::pair<const char*, QMessageBox::StandardButton>, 4> kBoxButtons{{
    {"Yes", QMessageBox::Yes},
    {"No", QMessageBox::No},
    {"OK", QMessageBox::Ok},
    {"Cancel", QMessageBox::Cancel},
}};

QMessageBox::StandardButton boxButton(const std::string& name) {
    for (const auto& [n, button] : kBoxButtons)
        if (name == n) return button;
    return QMessageBox::NoButton;
}

// Clicks once the current look is over: the click may run a long handler with nested event
// loops, and the windows looked at may be gone after it.
void clickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

class ScriptedUser : public QObject {
  public:
    explicit ScriptedUser(std::filesystem::path folder)
        : folder_(std::move(folder)), steps_(sky::user::readScript(folder_)),
          program_(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString()) {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(kLookIntervalMs);
    }

  private:
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(w))
                answer(*box);
            else
                press(*w);
        }
    }

    void answer(QMessageBox& box) {
        if (box.property("scriptedUserSaw").toBool()) return;
        box.setProperty("scriptedUserSaw", true);
        Seen seen{program_,
                  ::getpid(),
                  Kind::Answer,
                  box.windowTitle().toStdString(),
                  box.text().toStdString(),
                  ""};
        for (const auto& step : steps_) {
            if (step.kind != Kind::Answer || step.window != seen.window) continue;
            if (QAbstractButton* button = box.button(boxButton(step.button))) {
                seen.button = step.button;
                clickLater(button);
            }
            break;
        }
        sky::user::note(folder_, seen);
    }

    void press(QWidget& window) {
        const std::string title = window.windowTitle().toStdString();
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const Step& step = steps_[i];
            if (step.kind != Kind::Press || step.window != title || pressed_.contains(i)) continue;
            for (QPushButton* button : window.findChildren<QPushButton*>()) {
                if (button->text().toStdString() != step.button || !button->isVisible() ||
                    !button->isEnabled())
                    continue;
                pressed_.insert(i);
                sky::user::note(folder_,
                                {program_, ::getpid(), Kind::Press, title, "", step.button});
                clickLater(button);
                break;
            }
        }
    }

    std::filesystem::path folder_;
    std::vector<Step> steps_;
    std::string program_;
    std::set<std::size_t> pressed_;
    QTimer timer_;
};

} // namespace

class ScriptedUserPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "scripted_user.json")

  public:
    // `folder` is the scripted user's folder: the text after the key in the plugin list.
    QObject* create(const QString& key, const QString& folder) override {
        if (key.compare(QLatin1String(sky::user::kPluginKey), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new ScriptedUser(folder.toStdString());
    }
};

#include "plugin.moc"
