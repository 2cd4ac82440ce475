#include "bridge/profiles/unsupported/unsupported.h"

#include "bridge/panel/panel_link.h"
#include "bridge/profiles/kit/frame.h"
#include "bridge/sim/dispatch_core.h"

#include <array>
#include <mutex>

namespace {

// The read requests of this profile's burst, by area: the presence answer and the add-on
// answers from which the simulator worker chooses the next profile.
constexpr std::array<int, 7> unsupportBurst{19, 46, 47, 48, 51, 118, 277};

static_assert(burstFits(unsupportShape, unsupportBurst));
constexpr DispatchCore unsupportCore = dispatchCoreOf(unsupportShape, unsupportBurst);

constexpr ProfileLoop unsupportLoop{reducedFrame, {}, dispatchRoutineunsupport};

} // namespace

void unsupport_init() {
    std::lock_guard lock(panelLinkLock);
    sendMSFSdefn();
    labelsetting("0", "", "", "");
    sendheadingdisable();
    sendspeeddisable();
    sendaltdisable();
    sendvsdisable();
    sendALLon();
}

void loop_unsupport() {
    loop_common(unsupportLoop);
}

void dispatchRoutineunsupport(SIMCONNECT_RECV* pData, DWORD cbData, void*) {
    dispatchRoutinecommon(pData, cbData, unsupportCore);
}
