// The window's pictures, drawn by our own code at first use (page frames, lamp and choice
// marks, pressed button faces, the program icon).  Window thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

enum class Picture {
    Blankpage,      // the page frame; the window at start and the install page
    FCU_bkg,        // the main page with its FCU tab in front
    label1,         // the main page with its EFIS tab in front
    GREEN,          // a green dot: lamp on
    RED,            // a white dot: selected choice
    RESET_photo,    // the pressed RESET face
    close_photo,    // the pressed close symbol
    minimize_photo, // the pressed minimise symbol
    count
};

const QPixmap& picture(Picture which);

// The program's icon (window and tray).
QIcon programIcon();
// One size of it, `size` pixels square (the desktop entry's icon file is made from it).
// Needs no application object.
QImage programIconImage(int size);

// The family every text of the window uses.  Where it is missing, the application maps it
// to a free metric-compatible face (installFontSubstitutes()).
inline constexpr const char* kWindowFontFamily = "Microsoft Sans Serif";
void installFontSubstitutes();
QFont windowFont(double pointSize, bool bold = false);
