// The marshalling helpers: how the workers (and any other thread) change the window.  Each
// helper runs its change on the window thread and returns when it is done; on the window
// thread it runs at once.  A caller must not hold the panel link lock while calling one.
// While the program is ending a waiting caller gives up and returns.
#pragma once

#include "bridge/app/pictures.h"

#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class MyForm;
enum class Lamp;

// Runs `change` on the window thread with the window and waits until it has run.  Returns
// false, without running it, when there is no window or the program is ending.
bool runOnWindowThread(const std::function<void(MyForm&)>& change);

// Queues `change` for the window thread and returns at once; it runs as soon as the window is
// free.  False, without queuing it, when there is no window or the program is ending.
bool postToWindowThread(std::function<void(MyForm&)> change);

// Show (install-page state) or hide (main-page state) one control by its name.
void setControlShown(const char* name, bool shown);

// Install-page controls: show.
inline void WASM_label1visible() {
    setControlShown("WASM_label1", true);
}
inline void Verifyvisible() {
    setControlShown("Verify", true);
}
inline void Cautionvisible() {
    setControlShown("Caution", true);
}
inline void label3visible() {
    setControlShown("label3", true);
}
inline void label4visible() {
    setControlShown("label4", true);
}
inline void label5visible() {
    setControlShown("label5", true);
}
inline void button1visible() {
    setControlShown("button1", true);
}
inline void textBox1visible() {
    setControlShown("textBox1", true);
}
inline void radioButton1visible() {
    setControlShown("radioButton1", true);
}
inline void radioButton2visible() {
    setControlShown("radioButton2", true);
}
inline void Fileexplorervisible() {
    setControlShown("Fileexplorer", true);
}
inline void Steamvisible() {
    setControlShown("Steam", true);
}
inline void WindowsStorevisible() {
    setControlShown("WindowsStore", true);
}
void install_progressvisible(); // show, value 0
void Installvisible();          // show, enabled
void Pathvisible();             // show Path and fill the 2020 detection texts

// Main-page controls: "visible" hides (install-page state), "invisible" shows.
inline void AUTOSTARTinvisible() {
    setControlShown("checkBox1", false);
}
inline void Resetvisible() {
    setControlShown("Reset", false);
}
inline void HardwareLEDvisible() {
    setControlShown("HardwareLED", false);
}
inline void AddonLEDvisible() {
    setControlShown("AddonLED", false);
}
inline void EFIS_LED_visible() {
    setControlShown("EFIS_LED", false);
}
inline void firmwareversion_visible() {
    setControlShown("firmwareversion", false);
}
inline void EFIS_tab_visible() {
    setControlShown("EFIS_tab", false);
}
inline void FCU_tab_visible() {
    setControlShown("FCU_tab", false);
}
inline void FDvisible() {
    setControlShown("FD", false);
}
inline void LSvisible() {
    setControlShown("LS", false);
}
inline void Defaultvisible() {
    setControlShown("Default", false);
}
inline void to_conf_visible() {
    setControlShown("to_conf", false);
}
inline void efis_both_visible() {
    setControlShown("efis_both", false);
}
inline void efis_capt_visible() {
    setControlShown("efis_capt", false);
}
inline void efis_fo_visible() {
    setControlShown("efis_fo", false);
}
inline void efis_def_visible() {
    setControlShown("efis_def", false);
}
inline void efis_alt_visible() {
    setControlShown("efis_alt", false);
}
inline void FDinvisible() {
    setControlShown("FD", true);
}
inline void LSinvisible() {
    setControlShown("LS", true);
}
inline void Defaultinvisible() {
    setControlShown("Default", true);
}
inline void to_conf_invisible() {
    setControlShown("to_conf", true);
}
inline void efis_both_invisible() {
    setControlShown("efis_both", true);
}
inline void efis_capt_invisible() {
    setControlShown("efis_capt", true);
}
inline void efis_fo_invisible() {
    setControlShown("efis_fo", true);
}
inline void efis_def_invisible() {
    setControlShown("efis_def", true);
}
inline void efis_alt_invisible() {
    setControlShown("efis_alt", true);
}

// Shows the build-date label with `text`.
void builddateupdate(const std::string& text);
// Sets the hidden carrier label's text; a change hides the window to the tray.
void miniupdate(const std::string& text);
// The tray request of a worker: miniupdate with "5" and "6" in turn.
void trayRequest();

// Lamps and page background.
void setLampFromAnyThread(Lamp which, bool green);
void setBackgroundFromAnyThread(Picture which);

// The install-page switch: brings the install page back from the main page.
void showInstallPageFromWorker();

// A worker's prompt: shows a message box and waits for the user's answer.  The box holds only
// the worker that asked; the window, its title buttons, its tabs, the tray and the other
// worker go on while it is open.  No answer (nullopt) when the program ends, or the box is
// taken down, before the user answered: the caller then acts on nothing.  Workers only.
std::optional<QMessageBox::StandardButton> askFromWorker(const QString& text,
                                                         const QString& caption,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::Icon icon);

// Takes down every worker prompt still open, unanswered (the window is closing).  Window
// thread.
void dropWorkerPrompts(MyForm& form);

// What the add-on installer detected of MSFS 2020, for Pathvisible.
struct CommunityDetection {
    bool steamDetected = false;
    bool storeDetected = false;
    std::string steampath; // the Steam edition's Community folder
    std::string MSpath;    // the Microsoft Store edition's Community folder
};
// The installer names where Pathvisible takes the detection from; until then nothing counts
// as detected.
void setCommunityDetectionSource(std::function<CommunityDetection()> source);
// The 2020 detection case Pathvisible found last: 0 both, 1 Store only, 2 Steam only,
// 3 neither.  Window thread.
extern std::int32_t MSFSversiondetected;
