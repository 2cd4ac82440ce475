// The catalogue registration against the in-process simulator stand-in, and the
// relations between the tables that the add-on exchange relies on.
#include "bridge/sim/catalogues.h"
#include "tools/simulator/standin.h"
#include "tools/simulator/test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace cat = sky::catalogue;

class Registration : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        sim = std::make_unique<standin::Standin>(standin::Scenario{}, endpoint.port());
        // A failed assertion returns from SetUp at once, so start() is not reached, and gtest then
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(sim->listen(error, true)) << error;
        sim->start();
    }
    void TearDown() override {
        // A test may have closed its session already. It must then also have set the handle to
        // null, or the session would be closed twice.
        if (hSimconnect != nullptr) SimConnect_Close(hSimconnect);
        hSimconnect = nullptr;
        sim.reset();
    }
    // Opens a session, registers the catalogues and waits until the stand-in holds
    // the last registration.
    standin::SessionInfo registerSession(std::size_t index) {
        // EXPECT is used because gtest's ASSERT macros need a function returning void; after a
        // failure here the remaining calls still run.
        EXPECT_EQ(standin::openWhenAnswered(hSimconnect), SIMCONNECT_S_OK);
        initsimvar();
        initlvar();
        initcommands();
        EXPECT_TRUE(standin::awaitRegistrations(*sim, index, 10000));
        return sim->session(index);
    }

    standin::TestEndpoint endpoint;
    std::unique_ptr<standin::Standin> sim;
};

TEST_F(Registration, StandinHoldsEveryDefinitionAreaAndEvent) {
    const auto s = registerSession(0);

    // Whole maps are compared, so an extra subscription fails as surely as a missing one.
    EXPECT_EQ(s.systemEvents, (std::map<DWORD, std::string>{{1, "SimStart"}, {3, "frame"}}));
    EXPECT_EQ(s.groupPriorities, (std::map<DWORD, DWORD>{{0, SIMCONNECT_GROUP_PRIORITY_HIGHEST}}));

    // Ids 47 to 70 make 24 definitions, each with one request.
    ASSERT_EQ(s.dataDefinitions.size(), 24u);
    ASSERT_EQ(s.dataRequests.size(), 24u);
    for (int id = cat::kSimvarFirst; id <= cat::kSimvarLast; ++id) {
        SCOPED_TRACE(id);
        const auto row = cat::simvar(id);
        const auto& defs = s.dataDefinitions.at(static_cast<DWORD>(id));
        ASSERT_EQ(defs.size(), 1u);
        EXPECT_EQ(defs[0].name, row.name);
        EXPECT_EQ(defs[0].unit, row.unit);
        EXPECT_EQ(defs[0].type, row.type);
        // Definition, request and datum share one number. With tagged data the datum id travels
        // with the value, and the dispatcher accepts an item only when that id equals the request
        // id.
        EXPECT_EQ(defs[0].datumId, static_cast<DWORD>(id));
        const auto& r = s.dataRequests.at(static_cast<DWORD>(id));
        EXPECT_EQ(r.defineId, static_cast<DWORD>(id));
        EXPECT_EQ(r.objectId, SIMCONNECT_OBJECT_ID_USER);
        EXPECT_EQ(r.period, SIMCONNECT_PERIOD_SIM_FRAME);
        EXPECT_EQ(r.flags, SIMCONNECT_DATA_REQUEST_FLAG_TAGGED);
    }
    // Spot checks against transcription faults.
    EXPECT_EQ(s.dataDefinitions.at(50)[0].name, "ATC MODEL");
    EXPECT_EQ(s.dataDefinitions.at(50)[0].type, SIMCONNECT_DATATYPE_STRING256);
    EXPECT_EQ(s.dataDefinitions.at(48)[0].unit, "bool");
    EXPECT_EQ(s.dataDefinitions.at(52)[0].name, "AUTOPILOT AIRSPEED HOLD VAR:1");
    EXPECT_EQ(s.dataDefinitions.at(61)[0].unit, "feet per minute");
    EXPECT_EQ(s.dataDefinitions.at(66)[0].unit, "Seconds");
    EXPECT_EQ(s.dataDefinitions.at(70)[0].name, "KOHLSMAN SETTING HG:2");

    ASSERT_EQ(s.areas.size(), 284u);
    ASSERT_EQ(s.clientRequests.size(), 284u);
    ASSERT_EQ(s.clientDefinitions.size(), 284u);
    // Three numberings run side by side: area n has definition n - 1 and request n + 100. Area 48,
    // for example, uses definition 47 and request 148.
    for (int area = 1; area <= cat::kAreaCount; ++area) {
        SCOPED_TRACE(area);
        const auto& a = s.areas.at(static_cast<DWORD>(area));
        EXPECT_EQ(a.name, cat::areaName(area));
        EXPECT_TRUE(a.created);
        // Eight bytes hold the single double that each area carries.
        EXPECT_EQ(a.size, 8u);
        EXPECT_EQ(a.flags, 0u);
        const auto& def = s.clientDefinitions.at(static_cast<DWORD>(area - 1));
        ASSERT_EQ(def.size(), 1u);
        EXPECT_EQ(def[0].offset, SIMCONNECT_CLIENTDATAOFFSET_AUTO);
        EXPECT_EQ(def[0].size, 8u);
        EXPECT_EQ(def[0].datumId, SIMCONNECT_UNUSED);
        const auto& r = s.clientRequests.at(static_cast<DWORD>(area + 100));
        EXPECT_EQ(r.areaId, static_cast<DWORD>(area));
        EXPECT_EQ(r.defineId, static_cast<DWORD>(area - 1));
        EXPECT_EQ(r.period, area == 19 ? SIMCONNECT_CLIENT_DATA_PERIOD_VISUAL_FRAME
                                       : SIMCONNECT_CLIENT_DATA_PERIOD_ON_SET);
    }
    // The loop takes its expected names from the catalogue, so a misspelt row would agree with
    // itself. These literals pin rows independently, including 47 and 48, where the prefix
    // changes.
    EXPECT_EQ(s.areas.at(1).name, "Korventhal-SPD");
    EXPECT_EQ(s.areas.at(19).name, "Korventhal-fbw");
    EXPECT_EQ(s.areas.at(47).name, "Korventhal-A320");
    EXPECT_EQ(s.areas.at(48).name, "Velmora_PING");
    EXPECT_EQ(s.areas.at(118).name, "Velmora_INI");
    EXPECT_EQ(s.areas.at(179).name, "Velmora_INI_BEL_ALT_OUT");
    EXPECT_EQ(s.areas.at(277).name, "Velmora_FSL_STATE");
    EXPECT_EQ(s.areas.at(284).name, "Velmora_INI_ALT_OUT");

    // Map keys are unique and sorted, so 672 entries running from 201 to 872 leave no gap (872 -
    // 201 + 1 = 672).
    ASSERT_EQ(s.events.size(), 672u);
    EXPECT_EQ(s.events.begin()->first, 201u);
    EXPECT_EQ(s.events.rbegin()->first, 872u);
    for (const auto& [id, e] : s.events) {
        SCOPED_TRACE(id);
        EXPECT_EQ(e.name, cat::eventName(static_cast<int>(id)));
        EXPECT_EQ(e.group, 0u);
        // Only My.event and My.event2 are registered as not maskable.
        EXPECT_EQ(e.maskable, id != 240 && id != 251);
    }
    EXPECT_EQ(s.events.at(201).name, "AP_ALT_VAR_INC");
    EXPECT_EQ(s.events.at(205).name, "A32NX.FCU_HDG_INC");
    EXPECT_EQ(s.events.at(240).name, "My.event");
    EXPECT_EQ(s.events.at(251).name, "My.event2");
    // The upper-case and lower-case spellings of the prefix both occur and are distinct names;
    // making them uniform would break this check.
    EXPECT_EQ(s.events.at(260).name, "Korventhal-LVAR_ACCESS.AP1return");
    EXPECT_EQ(s.events.at(277).name, "Korventhal-lvar_access.fbwreturn");
    EXPECT_EQ(s.events.at(340).name, "Korventhal-lvar_access_fbw.VSDEC");
    EXPECT_EQ(s.events.at(345).name, "Velmora-lvar_access.PING");
    EXPECT_EQ(s.events.at(346).name, "Korventhal-lvar_access.showvs");
    EXPECT_EQ(s.events.at(499).name, "Velmora-lvar_access.INI");
    EXPECT_EQ(s.events.at(854).name, "Velmora-lvar_access.FSL_STATE");
    EXPECT_EQ(s.events.at(872).name, "Velmora-lvar_access.EVENT_INI_FDON");
}

TEST_F(Registration, ASecondConnectionRegistersTheSameFromScratch) {
    const auto first = registerSession(0);
    SimConnect_Close(hSimconnect);
    hSimconnect = nullptr;
    const auto second = registerSession(1);
    EXPECT_EQ(second.events.size(), first.events.size());
    EXPECT_EQ(second.areas.size(), first.areas.size());
    EXPECT_EQ(second.dataRequests.size(), first.dataRequests.size());
    // With the sizes equal, finding every first id in the second map proves the id sets equal;
    // at() throws if one is absent.
    for (const auto& [id, e] : first.events) EXPECT_EQ(second.events.at(id).name, e.name);
}

TEST_F(Registration, DefinitionsGoInTheirOwnOrder) {
    registerSession(0);
    std::vector<int> defines;
    for (const auto& line : sim->records()) {
        // The marker is eight characters long, tabs included, so at + 8 is where the id starts;
        // stoi stops at the first character that is not a digit.
        auto at = line.find("\tdefine\t");
        if (at != std::string::npos) defines.push_back(std::stoi(line.substr(at + 8)));
    }
    // Definition 50 goes out before 49, so sorting the registration by id would fail here.
    std::vector<int> expected{47, 48, 50, 49, 51};
    for (int id = 52; id <= 70; ++id) expected.push_back(id);
    EXPECT_EQ(defines, expected);
}

// Relations between the tables, computed rather than restated.
TEST(Catalogue, ReadRequestEventsFollowTheAreaNames) {
    std::set<int> readEvents;
    const std::string velmora = "Velmora_";
    for (int area = 1; area <= cat::kAreaCount; ++area) {
        SCOPED_TRACE(area);
        const std::string name(cat::areaName(area));
        const int event = cat::readRequestEvent(area);
        ASSERT_GE(event, cat::kEventFirst);
        ASSERT_LE(event, cat::kEventLast);
        EXPECT_TRUE(readEvents.insert(event).second) << "read event used twice";
        const std::string eventName(cat::eventName(event));
        // From area 48 on, the event name derives exactly from the area name: Velmora_PING gives
        // Velmora-lvar_access.PING. Below 48 only the shared prefix is checked.
        if (area >= 48) {
            ASSERT_EQ(name.rfind(velmora, 0), 0u);
            EXPECT_EQ(eventName, "Velmora-lvar_access." + name.substr(velmora.size()));
        } else {
            EXPECT_EQ(name.rfind("Korventhal-", 0), 0u);
            EXPECT_EQ(eventName.rfind("Korventhal-", 0), 0u);
        }
    }
    // Names are unique within each table.
    std::set<std::string_view> areaNames;
    for (const auto& row : cat::lvardataname) areaNames.insert(row.name);
    EXPECT_EQ(areaNames.size(), 284u);
}

TEST(Catalogue, EventGroupsHaveTheirCounts) {
    struct Group {
        const char* prefix;
        int count;
    };
    // "Korventhal-lvar_access." is also the start of no other prefix; the fbw one is
    // checked first.
    const Group groups[] = {{"Korventhal-lvar_access_fbw.", 36},
                            {"Korventhal-lvar_access.", 78},
                            {"Korventhal-LVAR_ACCESS.", 5},
                            {"Velmora-lvar_access.", 288 + 237}};
    int plain = 0;
    std::map<std::string, int> counts;
    for (auto name : cat::lvareventname) {
        const Group* g = nullptr;
        for (const auto& candidate : groups)
            if (name.rfind(candidate.prefix, 0) == 0) {
                g = &candidate;
                break;
            }
        if (g != nullptr)
            ++counts[g->prefix];
        else
            ++plain;
    }
    // The 28 names without a listed prefix complete the table: 36 + 78 + 5 + 525 + 28 = 672.
    EXPECT_EQ(plain, 28);
    for (const auto& g : groups) EXPECT_EQ(counts[g.prefix], g.count) << g.prefix;
}

TEST(Catalogue, AddonSlotsAreOneToOneOverTheAreas) {
    std::set<int> slots;
    for (int area = 1; area <= cat::kAreaCount; ++area) {
        const int slot = cat::addonSlot(area);
        EXPECT_TRUE(slots.insert(slot).second) << area;
        // The round trip shows that areaForSlot undoes addonSlot for every area, so a change to
        // one needs the matching change in the other.
        EXPECT_EQ(cat::areaForSlot(slot), area);
    }
    // These values mark the edges of two swapped blocks: areas 48 to 56 take slots 74 to 82, and
    // areas 57 to 82 take slots 48 to 73. From 83 the numbers agree again.
    EXPECT_EQ(cat::addonSlot(48), 74);
    EXPECT_EQ(cat::addonSlot(56), 82);
    EXPECT_EQ(cat::addonSlot(57), 48);
    EXPECT_EQ(cat::addonSlot(82), 73);
    EXPECT_EQ(cat::addonSlot(83), 83);
    // Zero is the answer for a slot just outside either end of the range, and no area has that
    // number.
    EXPECT_EQ(cat::areaForSlot(0), 0);
    EXPECT_EQ(cat::areaForSlot(285), 0);
}

} // namespace
