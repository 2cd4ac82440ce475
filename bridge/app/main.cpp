// skybridge: the bridge between the simulator and the Dorvik panel.
#include "bridge/app/entry.h"

int main(int argc, char** argv) {
    return runBridge(argc, argv);
}
