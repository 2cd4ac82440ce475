#include "tools/simulator/scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace standin {
namespace {

using nlohmann::json;

struct Edition {
    const char* name;
    int applicationMajor;
};
constexpr Edition kEditions[] = {{"MSFS 2020", 11}, {"MSFS 2024", 12}};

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
    if (hasVar == hasArea) throw std::runtime_error(what + ": give exactly one of variable, area");
    target = hasVar ? Rule::Target::Variable : Rule::Target::Area;
    name = j.at(hasVar ? "variable" : "area").get<std::string>();
}

Rule readRule(const json& j, std::size_t index) {
    const std::string what = "rules[" + std::to_string(index) + "]";
    Rule r;
    r.event = j.at("event").get<std::string>();
    readTarget(j, what, r.target, r.name);
    const int ops =
        int(j.contains("add")) + int(j.contains("set")) + int(j.contains("set_from_data"));
    if (ops != 1) throw std::runtime_error(what + ": give exactly one of add, set, set_from_data");
    if (j.contains("add")) {
        r.op = Rule::Op::Add;
        r.value = toNumber(j.at("add"), what);
    } else if (j.contains("set")) {
        r.op = Rule::Op::Set;
        r.value = toValue(j.at("set"), what);
    } else {
        // true takes the data word as it is; a number scales it (0.01: Mach x100 to Mach).
        r.op = Rule::Op::SetFromData;
        const auto& factor = j.at("set_from_data");
        if (factor.is_boolean() && factor.get<bool>())
            r.value = 1.0;
        else if (factor.is_number())
            r.value = factor.get<double>();
        else
            throw std::runtime_error(what + ": set_from_data is true or a factor");
    }
    if (r.target == Rule::Target::Area && std::holds_alternative<std::string>(r.value))
        throw std::runtime_error(what + ": an area holds a number");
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
        if (target == Rule::Target::Area) a.kind = TimedAction::Kind::SetArea;
        a.value = toValue(j.at("value"), what);
        if (a.kind == TimedAction::Kind::SetArea && !std::holds_alternative<double>(a.value))
            throw std::runtime_error(what + ": an area holds a number");
    } else if (a.kind == TimedAction::Kind::Addon || a.kind == TimedAction::Kind::SimRate) {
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
    if (j.contains("atc_model")) s.variables["ATC MODEL"] = j.at("atc_model").get<std::string>();
    if (j.contains("title")) s.variables["TITLE"] = j.at("title").get<std::string>();
    if (j.contains("addon")) {
        const auto& addon = j.at("addon");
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
    std::stable_sort(s.timeline.begin(), s.timeline.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.atMs < b.atMs; });
    return s;
}

} // namespace

std::optional<Scenario> parseScenario(const std::string& text, std::string& error) {
    try {
        return readScenario(json::parse(text));
    } catch (const std::exception& e) {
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
    return parseScenario(text.str(), error);
}

} // namespace standin
