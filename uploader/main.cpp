// fwloader: puts the Dorvik panel's firmware back to the build the bridge expects.
#include "uploader/entry.h"

int main(int argc, char** argv) {
    return fwloader::runUploader(argc, argv);
}
