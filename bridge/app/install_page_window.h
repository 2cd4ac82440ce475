// The install page of the bridge's window: the installer's click handlers on its controls,
// the start-up hand-over and the installer's view of the page.  Window thread, except
// delete_wrong_WASM (simulator worker).
#pragma once

#include "bridge/installer/addon_install.h"

class MyForm;

// The files, add-on folder and log the bridge's installer works with.
sky::InstallerSetup installerSetup();

// Connects the install page's options, browse buttons and Install button to their
// handlers.  Called once, by the start-up hand-over.
void connectInstallPage(MyForm& form);

// The handlers of the install page's controls.
void STEAM_CheckedChanged(MyForm& form);
void WINDOWS_CheckedChanged(MyForm& form);
void steam2024_clicked(MyForm& form);
void ES2024_clicked(MyForm& form);
void FILEEXPLORER_CLICK(MyForm& form);
void button1_Click(MyForm& form);
void INSTALL_CLICK(MyForm& form);

// Removes the current add-on from the saved Community folders (the simulator worker asks
// for it when the add-on stays silent and the user chooses to install again).
void delete_wrong_WASM();
