/*
 * Turns the simulator's ATC model text into the class code acf and the variant flags. model_name
 * picks the edition's table by MSFS2024, takes the first row that lists the exact text, and hands
 * its class and flag to apply, which updates the globals. One 2024 row sets INI_RR but leaves acf
 * alone; a330_title_test then settles acf from the title, so it has an effect only after that row
 * has matched. MSFS2024 must be set before a model is classified, or the 2020 table is used.
 */
#include "bridge/sim/identification.h"

#include <array>
#include <span>
#include <string_view>

std::atomic<int> acf{0};
int FBW_320 = 0;
int FBW_380 = 0;
int HEADWIND = 0;
int LVFR_330 = 0;
int INI_BEL = 0;
int INI_RR = 0;
int MSFS2024 = 0;

namespace {

// One bit per variant, so that an edition can name all the flags it clears in a single mask.
enum Flag : unsigned {
    kNone = 0,
    kFbw320 = 1u << 0,
    kFbw380 = 1u << 1,
    kHeadwind = 1u << 2,
    kLvfr330 = 1u << 3,
    kIniBel = 1u << 4,
    kIniRr = 1u << 5,
};

struct FlagVar {
    Flag flag;
    int* var;
};
// Ties each bit to its global. apply reaches the flags only through this list, so a new Flag needs
// an entry here to have any effect.
const std::array<FlagVar, 6> kFlagVars{{{kFbw320, &FBW_320},
                                        {kFbw380, &FBW_380},
                                        {kHeadwind, &HEADWIND},
                                        {kLvfr330, &LVFR_330},
                                        {kIniBel, &INI_BEL},
                                        {kIniRr, &INI_RR}}};

// Marks a row that leaves acf at its earlier value. It is negative so that it cannot clash with a
// class code, which starts at 0.
constexpr int kUnchanged = -1;

// One row: the model strings it matches, the class it gives and the flag it sets.
struct ModelRow {
    std::span<const std::string_view> models;
    int acf;
    Flag flag;
};

// One edition: rows in order, the class of "anything else", and the flags every
// row clears before it sets its own.
struct EditionTable {
    std::span<const ModelRow> rows;
    int otherwise;
    unsigned clears;
};

// The underscore before A330 matters: under the 2024 table this form gives class 3 with LVFR_330,
// while the form with a space in kHeadwindA330 gives class 2 with HEADWIND.
constexpr std::string_view kLvfrA330[] = {"ATCCOM.AC_MODEL_A330.0.text"};
constexpr std::string_view kA350[] = {"A350-900", "A350-1000"};
constexpr std::string_view kA380Forms[] = {
    "ATCCOM.AC_MODEL A388.0.text", "ATCCOM.AC_MODEL A380.0.text", "A380",
    "ATCCOM.AC_MODEL_A388.0.text", "ATCCOM.AC_MODEL_A380.0.text"};
constexpr std::string_view kA20N[] = {"A20N"};
constexpr std::string_view kBeluga[] = {"Beluga XL"};
constexpr std::string_view kEmpty[] = {""};
constexpr std::string_view kHeadwindA330[] = {"ATCCOM.AC_MODEL A330.0.text"};
constexpr std::string_view kAtccom2024[] = {
    "ATCCOM.AC_MODEL_A320.0.text", "ATCCOM.AC_MODEL A320.0.text", "ATCCOM.AC_MODEL_A21N.0.text",
    "ATCCOM.AC_MODEL_A318.0.text", "ATCCOM.AC_MODEL_A319.0.text", "ATCCOM.AC_MODEL A319.0.text",
    "ATCCOM.AC_MODEL_A321.0.text", "ATCCOM.AC_MODEL A321.0.text"};
constexpr std::string_view kAtccomA20N[] = {"ATCCOM.AC_MODEL_A20N.0.text"};
constexpr std::string_view kA310[] = {"ATCCOM.AC_MODEL A310.0.text"};
constexpr std::string_view kPlainSmall[] = {"A21N", "A319", "A318"};
constexpr std::string_view kA330[] = {"A330"};
constexpr std::string_view kA321[] = {"A321"};
constexpr std::string_view kA320[] = {"A320"};
constexpr std::string_view kAtccomA320[] = {"ATCCOM.AC_MODEL_A320.0.text"};
constexpr std::string_view kFslTitle[] = {"FSLabs A321-211 - FSL (SX-FSL)"};
constexpr std::string_view kAtccom2020[] = {
    "ATCCOM.AC_MODEL_A21N.0.text", "ATCCOM.AC_MODEL_A318.0.text", "ATCCOM.AC_MODEL_A319.0.text",
    "ATCCOM.AC_MODEL_A321.0.text"};

// The first matching row wins, so a text added to two rows would only ever reach the upper one.
// For example, "A330" gives class 2 here and leaves all six flags at 0, while the 2020 table gives
// class 2 and sets HEADWIND.
constexpr ModelRow kRows2024[] = {
    {kLvfrA330, 3, kLvfr330},
    {kA350, 6, kNone},
    {kA380Forms, 1, kFbw380},
    {kA20N, 1, kFbw320},
    {kBeluga, 1, kIniBel},
    {kEmpty, kUnchanged, kIniRr},
    {kHeadwindA330, 2, kHeadwind},
    {kAtccom2024, 3, kNone},
    {kAtccomA20N, 1, kFbw320},
    {kA310, 0, kNone},
    {kPlainSmall, 1, kNone},
    {kA330, 2, kNone},
    {kA321, 3, kNone},
    {kA320, 4, kNone},
};
static_assert(std::size(kRows2024) == 14); // and "anything else"

// The 2020 table leaves INI_BEL and INI_RR as they are.
constexpr ModelRow kRows2020[] = {
    {kLvfrA330, 3, kLvfr330}, {kA350, 6, kNone},       {kA380Forms, 1, kFbw380},
    {kA20N, 1, kFbw320},      {kA330, 2, kHeadwind},   {kAtccomA320, 3, kNone},
    {kFslTitle, 5, kNone},    {kAtccom2020, 3, kNone}, {kPlainSmall, 1, kNone},
    {kA321, 3, kNone},        {kA320, 4, kNone},
};
static_assert(std::size(kRows2020) == 11); // and "anything else"

constexpr EditionTable kTable2024{kRows2024, 0,
                                  kFbw320 | kFbw380 | kHeadwind | kLvfr330 | kIniBel | kIniRr};
constexpr EditionTable kTable2020{kRows2020, 0, kFbw320 | kFbw380 | kHeadwind | kLvfr330};

constexpr std::string_view kA330Titles[] = {
    "A330-200 (RR)",     "A330-300 (GE)",     "A330-300 (RR)",    "A330-200 (GE)",
    "A330-200 VIP (GE)", "A330-200 VIP (RR)", "A330-300P2F (GE)", "A330-300P2F (RR)",
    "A330-300 VIP (GE)", "A330-300 VIP (RR)"};
// Adding or dropping a title stops the build until this count is changed as well.
static_assert(std::size(kA330Titles) == 10);

bool listed(std::span<const std::string_view> list, std::string_view s) {
    for (auto entry : list)
        if (entry == s) return true;
    return false;
}

// Setting is tested before clearing, so the chosen flag ends at 1 even though the table's mask
// also holds it. A flag in neither the row nor the mask keeps its value. With kNone nothing is set
// and the mask alone acts. acf is stored after the flags.
void apply(const EditionTable& table, int classCode, Flag flag) {
    for (const auto& f : kFlagVars) {
        if (f.flag & flag)
            *f.var = 1;
        else if (f.flag & table.clears)
            *f.var = 0;
    }
    if (classCode != kUnchanged) acf = classCode;
}

} // namespace

void model_name(const char* acf_name) {
    const std::string_view model = acf_name != nullptr ? acf_name : "";
    const EditionTable& table = MSFS2024 == 1 ? kTable2024 : kTable2020;
    for (const auto& row : table.rows) {
        if (listed(row.models, model)) {
            apply(table, row.acf, row.flag);
            return;
        }
    }
    // No row matched: the class becomes 0 and the edition's flags are cleared, so nothing of the
    // previous aircraft's variant in that mask survives.
    apply(table, table.otherwise, kNone);
}

void a330_title_test(const char* title) {
    // Without this guard, a title would overwrite the class that model_name had already found.
    if (INI_RR != 1) return;
    acf = listed(kA330Titles, title != nullptr ? title : "") ? 1 : 0;
}
