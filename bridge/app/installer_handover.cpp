#include "bridge/app/installer_handover.h"

#include "bridge/app/window.h"

// Until the add-on installer is built the window goes straight to its main page.
void WASMINSTALL(int) {
    if (MyForm* form = MyForm::instance()) form->changetoscreentwo();
}
