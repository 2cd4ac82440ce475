// The iniBuilds side sync: the add-on's sync event, both altimeters set to the panel's baro
// where they differ (a side in STD keeps its setting), and the first officer's FD (not on the
// A350) and LS switched to the captain's.
#include "tests/bridge/profiles/ini/ini_session.h"

#include <gtest/gtest.h>

namespace ini_test {
namespace {

class IniSideSync : public IniSession {
  protected:
    // The cases leave their panel baro values in globals, so these are cleared before the session
    // ends and can't reach a later test.
    void TearDown() override {
        baro_value = 0;
        baro_initial_brute = 0;
        IniSession::TearDown();
    }
};

// The defaults give both sides the same setting; a difference in either hg or hpa alone is enough
// to set the altimeters. Mode 3 is STD.
struct Altimeter {
    float hg = 29.92f, hpa = 1013;
    int mode = 0;
};

struct Case {
    const char* what;
    Altimeter captain{}, firstOfficer{};
    // The panel's value is either hundredths of inHg, such as 2992, or whole hPa, such as 1013.
    // The hPa value is sent times 16: 1013 gives 16208.
    float panelBaro = 2992;
    // 0 means that the panel has sent no baro value yet, and then neither altimeter is set even if
    // they differ.
    int panelReported = 1;
    Variant variant = Variant::A320;
    int fd1 = 0, fd2 = 0, ls1 = 0, ls2 = 0;
    // Only the events that follow the sync event, in the order they must be sent.
    Events after{};
};

// Designated initialisers must follow the order in which the members are declared, so variant
// comes before fd1 and after comes last.
const Case cases[] = {
    {.what = "sides alike"},
    {.what = "inHg differs: both sides to the panel's 29.92",
     .firstOfficer = {.hg = 30.01f},
     .after = {ev(444, 16216), ev(623, 16216)}},
    {.what = "hPa differs",
     .firstOfficer = {.hpa = 1020},
     .after = {ev(444, 16216), ev(623, 16216)}},
    {.what = "captain in STD keeps his setting",
     .captain = {.mode = 3},
     .firstOfficer = {.hpa = 1020},
     .after = {ev(623, 16216)}},
    {.what = "first officer in STD keeps his setting",
     .firstOfficer = {.hpa = 1020, .mode = 3},
     .after = {ev(444, 16216)}},
    {.what = "both in STD", .captain = {.mode = 3}, .firstOfficer = {.hpa = 1020, .mode = 3}},
    {.what = "an hPa panel value",
     .firstOfficer = {.hpa = 1020},
     .panelBaro = 1013,
     .after = {ev(444, 16208), ev(623, 16208)}},
    {.what = "no baro value from the panel yet: nothing set",
     .firstOfficer = {.hpa = 1020},
     .panelBaro = 0,
     .panelReported = 0},
    {.what = "captain's FD on", .fd1 = 1, .after = {ev(415)}},
    {.what = "captain's FD off", .fd2 = 1, .after = {ev(419)}},
    {.what = "the A350's FD serves both sides", .variant = Variant::A350, .fd1 = 1},
    {.what = "captain's LS on", .ls1 = 1, .after = {ev(417)}},
    {.what = "captain's LS off", .ls2 = 1, .after = {ev(421)}},
    {.what = "the A350's LS", .variant = Variant::A350, .ls1 = 1, .after = {ev(417)}},
    {.what = "baro, then FD, then LS",
     .firstOfficer = {.hpa = 1020},
     .fd1 = 1,
     .ls2 = 1,
     .after = {ev(444, 16216), ev(623, 16216), ev(415), ev(421)}},
};

TEST_F(IniSideSync, EachStepWhereTheSidesDiffer) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the add-on's values and selects the A320, so it has to run before the variant and
        // the case's values are stored.
        iniTestStart();
        setVariant(c.variant);
        INI_EFIS_BARO_HG = c.captain.hg;
        INI_EFIS_BARO_HPA = c.captain.hpa;
        INI_EFIS_BAROMODE = c.captain.mode;
        INI_ECAM_BARO_HG = c.firstOfficer.hg;
        INI_ECAM_BARO_HPA = c.firstOfficer.hpa;
        INI_ECAM_BAROMODE = c.firstOfficer.mode;
        baro_value = c.panelBaro;
        baro_initial_brute = c.panelReported;
        A320v2_FD1 = c.fd1;
        A320v2_FD2 = c.fd2;
        A320v2_LS1 = c.ls1;
        A320v2_LS2 = c.ls2;
        // The sync event 622 is expected first in every case, even when the sides are alike.
        Events expected = {ev(622)};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // Comparing the full list also proves that no switch or altimeter event goes out where the
        // sides agree.
        EXPECT_EQ(eventsOf(efisBothIni), expected);
    }
}

} // namespace
} // namespace ini_test
