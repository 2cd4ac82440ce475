// The window constructor's hand-over to the add-on installer, which decides whether the
// window opens on its install page or on its main page.  Window thread only.
#pragma once

// With 1, saved Community folders that hold the current add-on lead to the main page.
void WASMINSTALL(int detectexisting);
