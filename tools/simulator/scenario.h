// Scenarios of the simulator stand-in: edition, aircraft strings, variable and
// add-on area values, event rules and timed actions, read from JSON (the format
// is described in SCENARIOS.md beside this file).  Plain data; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

// A simulator variable's value: a number, or text for the string variables.
using Value = std::variant<double, std::string>;

struct Rule {
    enum class Target { Variable, Area };
    enum class Op { Add, Set, SetFromData, AddFromData, Toggle, SetFromMap };
    std::string event; // the event name as the client mapped it
    Target target = Target::Variable;
    std::string name;
    Op op = Op::Set;
    // add: the number; set: the value; set or add from data: the data word's factor;
    // toggle: the first of its two values
    Value value = 0.0;
    double other = 1.0;                       // toggle: the second of its two values
    std::map<std::int32_t, Value> dataValues; // set from map: data word -> value
    // Limits of a number the rule makes: kept within them, or with `wrap` brought round
    // into min up to but not including max.
    std::optional<double> min;
    std::optional<double> max;
    bool wrap = false;
};

struct TimedAction {
    enum class Kind { SimStart, Quit, SetVariable, SetArea, Addon, SimRate };
    int atMs = 0; // after the first session opened
    Kind kind = Kind::SimStart;
    std::string name;
    Value value = 0.0;
};

struct Scenario {
    int applicationMajor = 11; // 11 for MSFS 2020, 12 for MSFS 2024
    double frameHz = 30.0;
    double simRate = 1.0;
    std::map<std::string, Value> variables;
    bool addonInstalled = true;
    std::map<std::string, double> areas;
    std::vector<Rule> rules;
    std::vector<TimedAction> timeline; // ordered by time
};

// What rule `r` makes of its target, whose number is `current`, for an event carrying `data`
// (signed); nothing when it leaves the target alone (a data word its map does not list).
std::optional<Value> ruleResult(const Rule& r, std::int32_t data, double current);

// The scenario, or nothing with `error` set.
std::optional<Scenario> parseScenario(const std::string& json, std::string& error);
std::optional<Scenario> loadScenario(const std::filesystem::path& file, std::string& error);

} // namespace standin
