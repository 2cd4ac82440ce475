/*
 * Turns script steps and noted sightings into tab-separated lines and back, so that separate
 * programs can share them through two files in one folder. Writing goes through lineOf, which
 * escapes each field; reading goes through linesOf and fieldsOf, which split at the tabs first and
 * unescape afterwards. The readers pass over a line with the wrong number of fields or an unknown
 * kind, and a file that cannot be opened reads as an empty list. A script is replaced as a whole,
 * while notes are appended.
 */
#include "tools/scripted_user/user_script.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace sky::user {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScriptFile = "script.txt";
constexpr const char* kNotesFile = "seen.txt";

constexpr std::array<std::pair<Kind, std::string_view>, 2> kKindNames{{
    {Kind::Answer, "answer"},
    {Kind::Press, "press"},
}};

std::string kindName(Kind kind) {
    for (const auto& [k, name] : kKindNames)
        if (k == kind) return std::string(name);
    return {};
}

bool kindNamed(std::string_view name, Kind& kind) {
    for (const auto& [k, n] : kKindNames) {
        if (n == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// Undoes escape(). A backslash before a character other than n or t yields that character, which
// covers the doubled backslash; a lone one at the end of the text is kept.
std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Moves past the escaped character so that it cannot start another escape: backslash,
        // backslash, n gives a backslash and an n, not a line break.
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

// Empty fields count, also after a trailing tab, so a note whose last field is empty still has its
// six fields.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const auto tab = line.find('\t', from);
        fields.push_back(unescape(line.substr(from, tab - from)));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

std::string lineOf(const std::vector<std::string>& fields) {
    std::string line;
    for (const auto& f : fields) {
        // Compares addresses, not texts: a later field that equals the first one still gets its
        // tab.
        if (&f != &fields.front()) line += '\t';
        line += escape(f);
    }
    return line + "\n";
}

std::vector<std::vector<std::string>> linesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(fieldsOf(line));
    return lines;
}

} // namespace

void writeScript(const fs::path& folder, const std::vector<Step>& steps) {
    std::ofstream out(folder / kScriptFile, std::ios::binary | std::ios::trunc);
    for (const auto& s : steps) out << lineOf({kindName(s.kind), s.window, s.button});
}

std::vector<Step> readScript(const fs::path& folder) {
    std::vector<Step> steps;
    for (const auto& f : linesOf(folder / kScriptFile)) {
        Step step;
        if (f.size() == 3 && kindNamed(f[0], step.kind)) {
            step.window = f[1];
            step.button = f[2];
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

void note(const fs::path& folder, const Seen& seen) {
    const std::string line = lineOf({seen.program, std::to_string(seen.pid), kindName(seen.kind),
                                     seen.window, seen.text, seen.button});
    // O_APPEND places the write at the file's end as it is at that moment, whichever program wrote
    // last.
    const int fd =
        ::open((folder / kNotesFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

std::vector<Seen> readNotes(const fs::path& folder) {
    std::vector<Seen> notes;
    for (const auto& f : linesOf(folder / kNotesFile)) {
        Seen seen;
        if (f.size() != 6 || !kindNamed(f[2], seen.kind)) continue;
        seen.program = f[0];
        // A pid field without a number reads as 0, and the note is still kept.
        seen.pid = std::strtol(f[1].c_str(), nullptr, 10);
        seen.window = f[3];
        seen.text = f[4];
        seen.button = f[5];
        notes.push_back(std::move(seen));
    }
    return notes;
}

// Uses the same kPluginKey that the plugin compares its key with, so the two stay in step.
std::map<std::string, std::string> environment(const fs::path& pluginRoot, const fs::path& folder) {
    return {
        {"QT_PLUGIN_PATH", pluginRoot.string()},
        // The text after the key reaches the plugin as its argument: the folder.
        {"QT_QPA_GENERIC_PLUGINS", std::string(kPluginKey) + ":" + folder.string()},
    };
}

} // namespace sky::user
