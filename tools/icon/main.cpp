// skybridge-icon FILE: writes the program's icon, as the program draws it at its largest
// size, to FILE as a PNG image.  Exit status 0 when written.
#include "bridge/app/pictures.h"

#include <cstdio>

namespace {

constexpr int kIconSize = 64;

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skybridge-icon FILE\n");
        return 2;
    }
    if (!programIconImage(kIconSize).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "skybridge-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
