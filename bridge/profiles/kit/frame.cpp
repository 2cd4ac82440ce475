#include "bridge/profiles/kit/frame.h"

#include "bridge/display/display_records.h"
#include "bridge/panel/panel_input.h"
#include "bridge/panel/panel_link.h"
#include "bridge/sim/catalogues.h"
#include "bridge/sim/session.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <atomic>

int inCase = 0;
HRESULT hresult = 0;

namespace {

void waitOneMillisecond() {
    sky::sleepMs(1);
}

std::atomic<PassWait> passWait{waitOneMillisecond};

void checkAnswered(int) {
    hardwarecheckfail.store(0);
}
void efisPresent(int) {
    EFIS_connected.store(1);
}
void efisAbsent(int) {
    EFIS_connected.store(0);
}
void refreshRequested(int) {
    resetDISPLAY();
}

// Link-level codes that every profile handles alike: the check answer and the EFIS module report.
constexpr std::array<CodeRow, 3> linkCodes{{
    onCodes<checkAnswered>(901, 901),
    onCodes<efisPresent>(956, 956),
    onCodes<efisAbsent>(957, 957),
}};
constexpr int refreshRequestCode = 999;
constexpr CodeRow refreshRow = onCodes<refreshRequested>(refreshRequestCode, refreshRequestCode);

// What handles `code` in this frame: the link codes, then the refresh request where the frame
// takes it, then the profile's table.  A dropped code (0) does nothing.
const CodeRow* frameRow(const ProfileLoop& profile, int code) {
    if (code == 0) return nullptr;
    if (const CodeRow* link = findRow(linkCodes, code)) return link;
    if (code == refreshRequestCode) return profile.rules.refreshRequest ? &refreshRow : nullptr;
    return findRow(profile.codes, code);
}

} // namespace

const CodeRow* findRow(CodeTable codes, int code) {
    auto row = std::find_if(codes.begin(), codes.end(),
                            [code](const CodeRow& r) { return r.holds(code); });
    return row == codes.end() ? nullptr : &*row;
}

void loop_common(const ProfileLoop& profile) {
    const FrameRules& rules = profile.rules;
    if (hardwareconnected.load() == 1 && split != nullptr) {
        inCase = 0;
        inCase = takeMessage(rules.efisFilter);
        if (const CodeRow* row = frameRow(profile, inCase)) row->handler(*row, inCase);
    }
    passWait.load(std::memory_order_relaxed)();
    if (!rules.pumpOnlyWhileSimOn || MSFSON.load() == 1)
        hresult = SimConnect_CallDispatch(hSimconnect, profile.dispatch, nullptr);
}

void setPassWait(PassWait wait) {
    passWait.store(wait != nullptr ? wait : waitOneMillisecond);
}
