#include "bridge/display/efis_sync.h"

void EFIS_both() {}
