// The scripted user's script and notes, shared by the plugin (plugin.cpp) and the tests that
// load it.  A folder of the test's own holds both: "script.txt", the steps the user takes in
// every program it is loaded into, and "seen.txt", one line per message box it saw and per
// button it pressed, appended by every program.  Fields are separated by tabs; texts keep
// their line breaks, tabs and backslashes escaped ("\n", "\t", "\\").  Any thread.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sky::user {

// The key the plugin answers to in QT_QPA_GENERIC_PLUGINS.
inline constexpr const char* kPluginKey = "scripteduser";

enum class Kind { Answer, Press };

// Answer: press the button `button` ("Yes", "No", "OK", "Cancel") of every message box
// captioned `window`.  Press: press the push button reading `button` in the window titled
// `window`, once per program run, as soon as it is shown and enabled.
struct Step {
    Kind kind = Kind::Answer;
    std::string window;
    std::string button;
};

// What the user saw in one program: a message box, with the button it pressed ("" when no
// step answers that caption: the box stays open), or a press.
struct Seen {
    std::string program; // the program's file name
    long pid = 0;
    Kind kind = Kind::Answer;
    std::string window;
    std::string text; // the box's text; "" for a press
    std::string button;

    bool operator==(const Seen&) const = default;
};

void writeScript(const std::filesystem::path& folder, const std::vector<Step>& steps);
std::vector<Step> readScript(const std::filesystem::path& folder);
// Appends one line in a single write, so that programs noting at once do not mix lines.
void note(const std::filesystem::path& folder, const Seen& seen);
std::vector<Seen> readNotes(const std::filesystem::path& folder);

// The variables that load the scripted user, with its folder `folder`, into a Qt program and
// into every program that one starts: `pluginRoot` is the folder whose "generic" folder holds
// the plugin.  `folder` holds no ',' (the variable's list separator).
std::map<std::string, std::string> environment(const std::filesystem::path& pluginRoot,
                                               const std::filesystem::path& folder);

} // namespace sky::user
