#include "bridge/profiles/kit/frame.h"

#include "bridge/app/sim_worker.h"
#include "bridge/app/supervision.h"
#include "bridge/display/display_records.h"
#include "bridge/panel/decimal.h"
#include "bridge/panel/panel_input.h"
#include "bridge/sim/catalogues.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>

int inCase = 0;
HRESULT hresult = 0;

namespace {

struct Codes {
    int first;
    int last;
    constexpr bool holds(int code) const { return code >= first && code <= last; }
};

// The EFIS module's codes, dropped while the module is absent.  956 and 957 (module present,
// absent) are the panel's own report and always count.
constexpr std::array<Codes, 5> efisCodes{{{61, 89}, {94, 95}, {101, 104}, {950, 955}, {958, 989}}};

constexpr int buildDateFirst = 20230000;
constexpr int buildDateLast = 30000000;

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

int takeMessage(const FrameRules& rules) {
    int code = sky::leadingInt(split);
    dropFirstMessage();
    if (code >= buildDateFirst && code <= buildDateLast) builddate.store(code);
    if (rules.efisFilter && EFIS_connected.load() == 0 && isEfisCode(code)) code = 0;
    return code;
}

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

bool isEfisCode(int code) {
    return std::any_of(efisCodes.begin(), efisCodes.end(),
                       [code](const Codes& r) { return r.holds(code); });
}

void loop_common(const ProfileLoop& profile) {
    const FrameRules& rules = profile.rules;
    if (hardwareconnected.load() == 1 && split != nullptr) {
        inCase = 0;
        inCase = takeMessage(rules);
        if (const CodeRow* row = frameRow(profile, inCase)) row->handler(*row, inCase);
    }
    if (!rules.pumpOnlyWhileSimOn || MSFSON.load() == 1)
        hresult = SimConnect_CallDispatch(hSimconnect, profile.dispatch, nullptr);
    sky::sleepMs(1);
}
