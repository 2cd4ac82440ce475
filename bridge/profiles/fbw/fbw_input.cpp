// The FlyByWire loop steps: the profile frame around each variant's code table, pumping the
// variant's dispatch routine.
#include "bridge/profiles/fbw/fbw.h"

#include "bridge/profiles/kit/frame.h"

namespace {

constexpr ProfileLoop classicLoop{fullFrame, {}, dispatchRoutinefbw};
constexpr ProfileLoop newLoop{fullFrame, {}, dispatchRoutinefbw_new};

} // namespace

void loop_fbw() {
    loop_common(classicLoop);
}

void loop_fbw_new() {
    loop_common(newLoop);
}
