// The install page's folder pickers: a folders-only dialog, modal to the window alone, that
// lists a folder without opening any file in it.  Window thread.
#pragma once

class QFileDialog;
class QWidget;

// A new folder picker over `parent`, starting in the working folder.  Its listing learns each
// entry's kind from the entry's status alone: a file that is swapped for a FIFO, or is huge,
// never holds up the window or the dialog's own listing thread.
QFileDialog* makeFolderDialog(QWidget* parent);
