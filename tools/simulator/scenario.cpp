/*
 * Reads a simulator scenario from JSON and works out what a rule makes of a value when its event
 * arrives. The reading helpers throw with a message that mostly names the entry at fault;
 * parseScenario turns these exceptions and the JSON library's own into an error text, so a
 * scenario is taken whole or not at all. ruleResult leans on the checks made while reading: it
 * takes operands as numbers and, for a wrapping rule, both limits as present. A Rule built in
 * another way has to keep the same conditions.
 */
#include "tools/simulator/scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>

namespace standin {
namespace {

using nlohmann::json;

// Ties each edition name a scenario may give to the application major number kept in the Scenario.
struct Edition {
    const char* name;
    int applicationMajor;
};
constexpr Edition kEditions[] = {{"MSFS 2020", 11}, {"MSFS 2024", 12}};

// Booleans become 1.0 or 0.0, so what comes out is either a number or a text.
Value toValue(const json& j, const std::string& what) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>() ? 1.0 : 0.0;
    throw std::runtime_error(what + ": value must be a number, a string or a boolean");
}

double toNumber(const json& j, const std::string& what) {
    if (j.is_number()) return j.get<double>();
    if (j.is_boolean()) return j.get<bool>() ? 1.0 : 0.0;
    throw std::runtime_error(what + ": value must be a number");
}

// "variable": NAME or "area": NAME, exactly one of them.
void readTarget(const json& j, const std::string& what, Rule::Target& target, std::string& name) {
    const bool hasVar = j.contains("variable");
    const bool hasArea = j.contains("area");
    // Equal flags mean that both names or neither were given.
    if (hasVar == hasArea) throw std::runtime_error(what + ": give exactly one of variable, area");
    target = hasVar ? Rule::Target::Variable : Rule::Target::Area;
    name = j.at(hasVar ? "variable" : "area").get<std::string>();
}

// true takes the data word as it is; a number scales it (0.01: Mach x100 to Mach).
double readFactor(const json& j, const std::string& what, const char* key) {
    // Only true stands for the factor 1; false falls through to the error.
    if (j.is_boolean() && j.get<bool>()) return 1.0;
    if (j.is_number()) return j.get<double>();
    throw std::runtime_error(what + ": " + key + " is true or a factor");
}

// {"<data word>": value, ...}: each key a whole number that fits the 32-bit data word.
std::map<std::int32_t, Value> readDataValues(const json& j, const std::string& what) {
    std::map<std::int32_t, Value> out;
    for (const auto& [key, v] : j.items()) {
        std::size_t used = 0;
        long long word = 0;
        try {
            word = std::stoll(key, &used);
        } catch (const std::exception&) {
            // A key without digits and one too large for long long both land here, and 0 sends
            // them to the same error as a key with trailing text.
            used = 0;
        }
        // The number must use up the whole key: "12x" stops after 2 of 3 characters and is
        // refused. A key such as "2147483648" parses but lies one above the largest data word.
        if (used == 0 || used != key.size() || word < std::numeric_limits<std::int32_t>::min() ||
            word > std::numeric_limits<std::int32_t>::max())
            throw std::runtime_error(what + ": set_from_data key " + key +
                                     " is not a 32-bit whole number");
        // Two spellings of one number, such as "1" and "01", share an entry, and the one visited
        // later stays.
        out[static_cast<std::int32_t>(word)] = toValue(v, what);
    }
    if (out.empty()) throw std::runtime_error(what + ": set_from_data lists no data word");
    return out;
}

void readOp(const json& j, const std::string& what, Rule& r) {
    constexpr const char* kOps[] = {"add", "set", "set_from_data", "add_from_data", "toggle"};
    const auto given = std::count_if(std::begin(kOps), std::end(kOps),
                                     [&](const char* op) { return j.contains(op); });
    // Refuses both a rule without an operation and one with several. The branches below can
    // therefore test in any order, and the last two may take set_from_data as present.
    if (given != 1)
        throw std::runtime_error(what +
                                 ": give exactly one of add, set, set_from_data, add_from_data, "
                                 "toggle");
    if (j.contains("add")) {
        r.op = Rule::Op::Add;
        r.value = toNumber(j.at("add"), what);
    } else if (j.contains("set")) {
        r.op = Rule::Op::Set;
        r.value = toValue(j.at("set"), what);
    } else if (j.contains("add_from_data")) {
        r.op = Rule::Op::AddFromData;
        r.value = readFactor(j.at("add_from_data"), what, "add_from_data");
    } else if (j.contains("toggle")) {
        // true: between 0 and 1; [a, b]: between a and b.
        r.op = Rule::Op::Toggle;
        const auto& t = j.at("toggle");
        if (t.is_boolean() && t.get<bool>()) {
            r.value = 0.0;
            r.other = 1.0;
        } else if (t.is_array() && t.size() == 2 && t[0].is_number() && t[1].is_number()) {
            r.value = t[0].get<double>();
            r.other = t[1].get<double>();
        } else {
            throw std::runtime_error(what + ": toggle is true or two numbers");
        }
    } else if (j.at("set_from_data").is_object()) {
        r.op = Rule::Op::SetFromMap;
        r.dataValues = readDataValues(j.at("set_from_data"), what);
    } else {
        r.op = Rule::Op::SetFromData;
        r.value = readFactor(j.at("set_from_data"), what, "set_from_data");
    }
}

// One text among the mapped values is enough to make the whole rule count as text, even when its
// other entries are numbers, because the data word that will arrive is not known while reading.
bool makesText(const Rule& r) {
    if (std::holds_alternative<std::string>(r.value)) return true;
    return std::any_of(r.dataValues.begin(), r.dataValues.end(), [](const auto& entry) {
        return std::holds_alternative<std::string>(entry.second);
    });
}

void readLimits(const json& j, const std::string& what, Rule& r) {
    if (j.contains("min")) r.min = toNumber(j.at("min"), what);
    if (j.contains("max")) r.max = toNumber(j.at("max"), what);
    r.wrap = j.value("wrap", false);
    if ((r.min || r.max) && makesText(r)) throw std::runtime_error(what + ": limits need numbers");
    // Equal limits pass here and pin the value to one number; wrapping asks for more, below.
    if (r.min && r.max && !(*r.min <= *r.max))
        throw std::runtime_error(what + ": min must not lie above max");
    // Wrapping divides by the distance between the limits, so both must be there and differ: a
    // span of 0 would make fmod return NaN.
    if (r.wrap && !(r.min && r.max && *r.min < *r.max))
        throw std::runtime_error(what + ": wrap needs min below max");
}

Rule readRule(const json& j, std::size_t index) {
    const std::string what = "rules[" + std::to_string(index) + "]";
    Rule r;
    r.event = j.at("event").get<std::string>();
    readTarget(j, what, r.target, r.name);
    // Comes before the area and limit checks, since makesText looks at the values that readOp
    // stores.
    readOp(j, what, r);
    if (r.target == Rule::Target::Area && makesText(r))
        throw std::runtime_error(what + ": an area holds a number");
    readLimits(j, what, r);
    return r;
}

struct ActionName {
    const char* name;
    TimedAction::Kind kind;
};
constexpr ActionName kActions[] = {
    {"simstart", TimedAction::Kind::SimStart}, {"quit", TimedAction::Kind::Quit},
    {"set", TimedAction::Kind::SetVariable},   {"addon", TimedAction::Kind::Addon},
    {"sim_rate", TimedAction::Kind::SimRate},
};

TimedAction readAction(const json& j, std::size_t index) {
    const std::string what = "timeline[" + std::to_string(index) + "]";
    TimedAction a;
    a.atMs = j.at("at_ms").get<int>();
    if (a.atMs < 0) throw std::runtime_error(what + ": at_ms must not be negative");
    const auto action = j.at("action").get<std::string>();
    auto it = std::find_if(std::begin(kActions), std::end(kActions),
                           [&](const ActionName& n) { return action == n.name; });
    if (it == std::end(kActions)) throw std::runtime_error(what + ": unknown action " + action);
    a.kind = it->kind;
    if (a.kind == TimedAction::Kind::SetVariable) {
        Rule::Target target;
        readTarget(j, what, target, a.name);
        // The scenario writes "set" for both targets; the kind is settled here, once readTarget
        // has told which name was given.
        if (target == Rule::Target::Area) a.kind = TimedAction::Kind::SetArea;
        a.value = toValue(j.at("value"), what);
        if (a.kind == TimedAction::Kind::SetArea && !std::holds_alternative<double>(a.value))
            throw std::runtime_error(what + ": an area holds a number");
    } else if (a.kind == TimedAction::Kind::Addon || a.kind == TimedAction::Kind::SimRate) {
        // Actions that reach neither branch, simstart and quit, need no value, and one given with
        // them is not looked at.
        a.value = toNumber(j.at("value"), what);
    }
    return a;
}

Scenario readScenario(const json& j) {
    if (!j.is_object()) throw std::runtime_error("a scenario is a JSON object");
    Scenario s;
    const auto edition = j.value("edition", std::string("MSFS 2020"));
    auto ed = std::find_if(std::begin(kEditions), std::end(kEditions),
                           [&](const Edition& e) { return edition == e.name; });
    if (ed == std::end(kEditions))
        throw std::runtime_error("edition must be \"MSFS 2020\" or \"MSFS 2024\"");
    s.applicationMajor = ed->applicationMajor;
    s.frameHz = j.value("frame_hz", 30.0);
    if (!(s.frameHz >= 1.0 && s.frameHz <= 1000.0))
        throw std::runtime_error("frame_hz must lie within 1 to 1000");
    s.simRate = j.value("sim_rate", 1.0);
    if (j.contains("variables"))
        for (const auto& [name, v] : j.at("variables").items())
            s.variables[name] = toValue(v, "variables." + name);
    // Written after the variables object, so atc_model and title win over "ATC MODEL" and "TITLE"
    // entries in it.
    if (j.contains("atc_model")) s.variables["ATC MODEL"] = j.at("atc_model").get<std::string>();
    if (j.contains("title")) s.variables["TITLE"] = j.at("title").get<std::string>();
    if (j.contains("addon")) {
        const auto& addon = j.at("addon");
        // An addon object that does not mention installed counts as installed.
        s.addonInstalled = addon.value("installed", true);
        if (addon.contains("areas"))
            for (const auto& [name, v] : addon.at("areas").items())
                s.areas[name] = toNumber(v, "addon.areas." + name);
    }
    if (j.contains("rules"))
        for (std::size_t i = 0; i < j.at("rules").size(); ++i)
            s.rules.push_back(readRule(j.at("rules").at(i), i));
    if (j.contains("timeline"))
        for (std::size_t i = 0; i < j.at("timeline").size(); ++i)
            s.timeline.push_back(readAction(j.at("timeline").at(i), i));
    // Puts the actions in time order whatever their order in the file. The sort is stable, so two
    // actions at 500 ms keep the order in which they were written. It runs after reading, so the
    // index in an error message is the position in the file.
    std::stable_sort(s.timeline.begin(), s.timeline.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.atMs < b.atMs; });
    return s;
}

} // namespace

// Gives the new value for a target that holds `current`, with `data` as the event's data word. The
// result is empty only when a mapped rule has no entry for that word; limits are applied after the
// operation.
std::optional<Value> ruleResult(const Rule& r, std::int32_t data, double current) {
    Value v;
    switch (r.op) {
    case Rule::Op::Add:
        v = current + std::get<double>(r.value);
        break;
    case Rule::Op::Set:
        v = r.value;
        break;
    case Rule::Op::SetFromData:
        // The factor scales the word: 78 with 0.01 gives 0.78, and a plain true gives 78.
        v = data * std::get<double>(r.value);
        break;
    case Rule::Op::AddFromData:
        v = current + data * std::get<double>(r.value);
        break;
    case Rule::Op::Toggle:
        // Any value other than the first one goes to the first: with [2, 5], 2 becomes 5, while 5
        // and also 3 become 2.
        v = current == std::get<double>(r.value) ? r.other : std::get<double>(r.value);
        break;
    case Rule::Op::SetFromMap: {
        auto it = r.dataValues.find(data);
        if (it == r.dataValues.end()) return std::nullopt;
        v = it->second;
        break;
    }
    }
    auto* number = std::get_if<double>(&v);
    // Text skips the limits, which readLimits refuses for rules that make text.
    if (number == nullptr) return v;
    if (r.wrap) {
        const double span = *r.max - *r.min;
        *number = *r.min + std::fmod(std::fmod(*number - *r.min, span) + span, span);
        if (*number >= *r.max) *number = *r.min; // fmod's rounding at the very top
    } else {
        // Without wrap the value stops at the limit, and either limit may stand alone.
        if (r.min) *number = std::max(*number, *r.min);
        if (r.max) *number = std::min(*number, *r.max);
    }
    return v;
}

std::optional<Scenario> parseScenario(const std::string& text, std::string& error) {
    try {
        return readScenario(json::parse(text));
    } catch (const std::exception& e) {
        // `error` is written only on failure; after a success it holds whatever the caller had in
        // it.
        error = e.what();
        return std::nullopt;
    }
}

std::optional<Scenario> loadScenario(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty file arrives here as an empty text, which is not JSON and so comes back as a parse
    // error.
    return parseScenario(text.str(), error);
}

} // namespace standin
