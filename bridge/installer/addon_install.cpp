/*
 * Installs the add-on into the Community folders and decides at start-up whether the install page
 * is needed. WASMINSTALL cleans the saved folders and tests them for the current version;
 * installClick cleans the folders from the two boxes, copies the add-on and saves the texts. Both
 * go through removeOldVersions, and the loops judge success by listing the folder again, not by
 * what a delete or copy returned. The waits block the calling thread. WASM_folder and
 * WASM_folder2024 have to be set before changetoscreentwo, since the worker it starts reads them.
 */
#include "bridge/installer/addon_install.h"

#include "bridge/installer/addon_folders.h"
#include "bridge/installer/addon_versions.h"
#include "bridge/installer/saved_folders.h"
#include "platform/clock.h"
#include "platform/program_path.h"

#include <algorithm>

namespace sky {
namespace fs = std::filesystem;

std::string WASM_folder;
std::string WASM_folder2024;
// currentWASMname is a compile-time constant, so this initialiser does not depend on the order in
// which source files are initialised.
std::string WASMpath = (programDirectory() / "Velmora" / currentWASMname).string();

namespace {

constexpr int lookWaitMs = 500;
constexpr int stepWaitMs = 500;
constexpr int wrongWaitMs = 100;
// Bounds the looks per old version and also the passes per folder in delete_wrong_WASM.
constexpr int maxLooks = 5;
constexpr int maxCopies = 5;

void log(const InstallerSetup& setup, std::string_view text) {
    // The log hook may be empty, and calling an empty std::function throws.
    if (setup.log) setup.log(text);
}

bool removeOldAndCheck(const fs::path& file, const InstallerSetup& setup) {
    const fs::path folder = fs::path(savedFolderText(file));
    if (folder.empty()) return false;
    // Passing false means that a folder without old versions costs no waiting at start-up.
    removeOldVersions(folder, editionLogTexts[0], false, setup);
    return folderHolds(folder, currentWASMname);
}

// Copies the add-on into `folder` until a look finds it there, at most five copies.
bool installPasses(const fs::path& folder, const EditionLogTexts& texts, int progress,
                   const InstallerSetup& setup, InstallPage& page) {
    // With an empty folder the first pass copies and the second finds the add-on and returns true.
    // If it never appears, passes 0 to 4 copy and the sixth look gives up. The copy's own result
    // is ignored because the next look decides.
    for (int copies = 0;; ++copies) {
        const bool there = folderHolds(folder, currentWASMname);
        if (!there && copies == maxCopies) return false;
        if (there) {
            log(setup, texts.currentFound);
        } else {
            log(setup, texts.installing);
            copyFolderInto(setup.addon, folder);
        }
        page.setProgress(progress);
        sleepMs(stepWaitMs);
        if (there) return true;
    }
}

// One edition's part of the Install button: its box text, whether it names a usable
// folder, its log texts and progress values.
struct EditionInstall {
    // Refers to installClick's argument, so an EditionInstall must not outlive that call.
    const std::string& text;
    bool valid;
    const EditionLogTexts& texts;
    int progressAfterRemoval;
    int progressPerPass;
    bool installed = false;
};

} // namespace

bool savepath(const InstallerSetup& setup) {
    return readSavedFolder(setup.pathFile, WASM_folder);
}

bool savepath2024(const InstallerSetup& setup) {
    return readSavedFolder(setup.path2024File, WASM_folder2024);
}

bool detectexistingWASMfolder(const InstallerSetup& setup) {
    return removeOldAndCheck(setup.pathFile, setup);
}

bool detectexisting2024WASMfolder(const InstallerSetup& setup) {
    return removeOldAndCheck(setup.path2024File, setup);
}

void removeOldVersions(const fs::path& folder, const EditionLogTexts& texts, bool waitEveryLook,
                       const InstallerSetup& setup) {
    // Stops below the current row, so the version in use is left in place.
    for (std::size_t i = 0; i < currentWASMrow; ++i) {
        const std::string_view name = WASMversionname[i];
        for (int look = 1; look <= maxLooks; ++look) {
            const bool found = folderHolds(folder, name);
            if (found) {
                log(setup, texts.previousFound);
                log(setup, texts.deleting);
                // Passing the add-on source as `keep` protects it if the chosen folder happens to
                // contain it.
                deleteEntry(folder, name, setup.addon);
            }
            // With `waitEveryLook`, a folder holding none of the 17 old versions still takes 17 x
            // 500 ms = 8.5 s; without it, no time is spent waiting.
            if (found || waitEveryLook) sleepMs(lookWaitMs);
            if (!found) break;
            // The number logged is the table row, so row 3 gives "ERROR CODE - 3" with the 2020
            // texts.
            if (look == maxLooks) {
                log(setup, std::string(texts.errorPrefix) + std::to_string(i) +
                               std::string(deleteErrorSuffix));
            }
        }
    }
}

void WASMINSTALL(int detectexisting, const InstallerSetup& setup, InstallerState& state,
                 InstallPage& page) {
    // Both reads are made whatever `detectexisting` is, because they also fill WASM_folder and
    // WASM_folder2024.
    const bool s20 = savepath(setup);
    const bool s24 = savepath2024(setup);
    readKnownFolders(state);
    if (detectexisting == 1) {
        bool mainPage = false;
        if (s20 && s24) {
            // Both results are taken before they are combined; a direct && would leave the 2024
            // folder uncleaned whenever the 2020 one lacks the add-on.
            const bool h20 = detectexistingWASMfolder(setup);
            const bool h24 = detectexisting2024WASMfolder(setup);
            mainPage = h20 && h24;
        } else if (s20) {
            mainPage = detectexistingWASMfolder(setup);
        } else if (s24) {
            mainPage = detectexisting2024WASMfolder(setup);
        }
        if (mainPage) page.changetoscreentwo();
    }
    // Runs even after the switch to the main page, so the install page is filled in either case.
    // It relies on readKnownFolders having run above.
    const auto halves = detectInstalls(state);
    page.showEditionHalf(MSFS2020, halves[0]);
    page.showEditionHalf(MSFS2024, halves[1]);
}

void installClick(const std::string& P20, const std::string& P24, const InstallerSetup& setup,
                  InstallPage& page) {
    page.setInstallEnabled(false);
    page.setProgress(20);
    sleepMs(stepWaitMs);
    // Validity is settled once here and then steers the removal, the final result and the saving.
    std::array<EditionInstall, 2> editions = {{
        {P20, isUsableFolder(P20), editionLogTexts[0], 40, 50},
        {P24, isUsableFolder(P24), editionLogTexts[1], 70, 80},
    }};
    if (!editions[0].valid && !editions[1].valid) {
        page.setFolderNotFoundVisible(true);
        page.setInstallEnabled(true);
        return;
    }
    page.setFolderNotFoundVisible(false);
    page.setProgress(30);
    for (EditionInstall& e : editions) {
        if (!e.valid) continue;
        removeOldVersions(e.text, e.texts, true, setup);
        page.setProgress(e.progressAfterRemoval);
        e.installed = installPasses(e.text, e.texts, e.progressPerPass, setup, page);
    }

    // Before the page changes: the main page starts the simulator worker, which reads them.
    WASM_folder = P20;
    WASM_folder2024 = P24;
    // An edition without a usable folder does not count against success. The early return above
    // guarantees that at least one is valid, so this cannot succeed with nothing installed.
    const bool done = std::ranges::all_of(
        editions, [](const EditionInstall& e) { return !e.valid || e.installed; });
    if (done) {
        page.changetoscreentwo();
    } else {
        page.setFolderNotFoundVisible(true);
        page.setInstallEnabled(true);
    }
    page.setProgress(90);
    sleepMs(stepWaitMs);
    // Reached whether or not the installation succeeded, so the box texts are handed over for
    // saving in both cases.
    writeSavedFolder(setup.pathFile, P20, editions[0].valid);
    writeSavedFolder(setup.path2024File, P24, editions[1].valid);
}

void delete_wrong_WASM(const InstallerSetup& setup) {
    for (const fs::path& file : {setup.path2024File, setup.pathFile}) {
        const fs::path folder = fs::path(savedFolderText(file));
        if (!isUsableFolder(folder)) continue;
        // An add-on that goes at the first delete costs two passes, 200 ms; one that stays costs
        // five, 500 ms, per folder.
        for (int pass = 0; pass < maxLooks; ++pass) {
            const bool found = folderHolds(folder, currentWASMname);
            if (found) deleteEntry(folder, currentWASMname, setup.addon);
            sleepMs(wrongWaitMs);
            if (!found) break;
        }
    }
}

} // namespace sky
