// skybridge: the bridge between the simulator and the panel.
#include <cstdio>

int main()
{
    std::puts("skybridge: the window and workers are not built yet");
    return 0;
}
