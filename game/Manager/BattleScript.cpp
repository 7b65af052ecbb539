/*
 * Turns the JSON text of a battle script into a checked list of timed actions. Load reads the file
 * and hands its text to Parse, which checks the top-level fields and then walks the actions in
 * order, stopping at the first problem. One table of action kinds drives the work: it maps names
 * to kinds and says which fields each kind takes, so the field checks and the list of names in the
 * error message follow from it. Equipment ids come from the spawn factory at the time of the
 * check, while deck cards are passed in by the caller.
 */
#include "Manager/BattleScript.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "Commons/Tools/Const.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/Equipments/EquipmentData.h"

namespace Manager {

namespace {

using Json = nlohmann::json;

// One row of the action table. The flags do two jobs in Parse: a field whose flag is off is
// refused as unknown, and one whose flag is on is then required and checked.
struct KindInfo {
    const char* name;
    BattleScript::Kind kind;
    bool card, cell, button;  // the fields the action takes (required, except Locate's: one of them)
    bool piece = false;       // an equipment kind (required)
};
// The array size must match the rows. With too few rows the rest are zero-filled, and Parse would
// compare an action name against a null name.
constexpr std::array<KindInfo, 20> kKinds{{
    {"deck", BattleScript::Kind::Deck, true, false, false},
    {"start", BattleScript::Kind::Start, false, false, false},
    {"back", BattleScript::Kind::Back, false, false, false},
    {"select", BattleScript::Kind::Select, true, false, false},
    {"tap", BattleScript::Kind::Tap, false, true, false},
    {"drag", BattleScript::Kind::Drag, true, true, false},
    {"pause", BattleScript::Kind::Pause, false, false, false},
    {"resume", BattleScript::Kind::Resume, false, false, false},
    {"restart", BattleScript::Kind::Restart, false, false, false},
    {"home", BattleScript::Kind::Home, false, false, false},
    {"locate", BattleScript::Kind::Locate, true, true, true},
    {"open", BattleScript::Kind::Open, false, true, false},
    {"levelup", BattleScript::Kind::LevelUp, false, false, false},
    {"reset", BattleScript::Kind::Reset, false, false, false},
    {"equip", BattleScript::Kind::Equip, false, true, false, true},
    {"unequip", BattleScript::Kind::Unequip, false, false, false, true},
    {"speed", BattleScript::Kind::Speed, false, false, false},
    {"panel", BattleScript::Kind::Panel, false, false, true},
    {"remove", BattleScript::Kind::Remove, false, true, false},
    {"removedrag", BattleScript::Kind::RemoveDrag, false, true, false},
}};
// The names "locate" accepts; "panel" is checked against PanelButtons() instead. Parse's "unknown
// button" message spells this list out by hand, so change both together.
constexpr std::array<const char*, 8> kButtons{"start", "back", "pause", "resume", "restart", "home", "speed", "remove"};

std::string ActionNames() {
    std::string out;
    for (const KindInfo& k : kKinds) out += (out.empty() ? "" : ", ") + std::string(k.name);
    return out;
}

// A whole number that fits an int (JSON 2.0 counts, 2.5 does not).
bool WholeNumber(const Json& v, int& out) {
    if (v.is_number_integer()) {
        // The range is checked on the wide type, before the narrowing to int.
        const auto n = v.get<long long>();
        if (n < -1000000 || n > 1000000) return false;
        out = static_cast<int>(n);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Infinity and NaN go first, then fractions: 2.0 equals its floor and becomes 2, while 2.5
        // has floor 2 and is refused. The 1e6 limit keeps the cast to int in range.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > 1e6) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// The equipment kind of "equip" and "unequip": one of the kinds the game has.
bool ParsePiece(const Json& entry, BattleScript::Action& a, std::string& problem) {
    const auto piece = entry.find("piece");
    if (piece == entry.end() || !piece->is_string()) {
        problem = "field \"piece\" must name an equipment kind";
        return false;
    }
    // Stored before the lookup so that the message can quote it; on failure Parse drops the whole
    // action.
    a.piece = piece->get<std::string>();
    const std::vector<std::string> kinds = BattleScript::EquipmentIds();
    if (std::find(kinds.begin(), kinds.end(), a.piece) != kinds.end()) return true;
    std::string known;
    for (const std::string& k : kinds) known += (known.empty() ? "" : ", ") + k;
    problem = fmt::format("piece \"{}\" is no equipment kind (one of: {})", a.piece, known);
    return false;
}

}  // namespace

// Builds a fresh list on each call from what the spawn factory holds at that moment, skipping null
// entries. If the factory has no equipment, "equip" and "unequip" are refused for any piece.
std::vector<std::string> BattleScript::EquipmentIds() {
    std::vector<std::string> ids;
    for (const auto& data : Commons::Tools::SpawnFactory::Equipments())
        if (data) ids.push_back(data->equipId);
    return ids;
}

// The reverse lookup of the name search in Parse; a kind without a row in the table gives "?".
const char* BattleScript::KindName(Kind kind) {
    for (const KindInfo& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

// `out` is reset first and filled as entries pass, so after a failure it can hold the duration and
// the actions before the bad one. Go by the return value, not by the contents. `error` is written
// only on failure and is not cleared on success.
bool BattleScript::Parse(const std::string& text, const std::string& fileName, const std::vector<std::string>& deck,
                         BattleScript& out, std::string& error) {
    out = BattleScript{};
    out.file = fileName;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception& e) {  // a number too large for a double is out_of_range, not a parse_error
        error = fmt::format("{}: not a JSON file: {}", fileName, e.what());
        return false;
    }
    if (!root.is_object()) {
        error = fmt::format("{}: the script must be an object with \"duration\" and \"actions\"", fileName);
        return false;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "duration" && it.key() != "actions") {
            error = fmt::format("{}: unknown field \"{}\" (a script has \"duration\" and \"actions\")", fileName, it.key());
            return false;
        }
    const auto duration = root.find("duration");
    // The type test must come before get<double>(), which throws on a non-number, and this code is
    // outside the try block above. The field reads further down follow the same order.
    if (duration == root.end() || !duration->is_number() || !std::isfinite(duration->get<double>()) ||
        duration->get<double>() <= 0 || duration->get<double>() > MaxDuration) {
        error = fmt::format("{}: field \"duration\" must be a number of seconds above 0 and at most {}", fileName,
                            MaxDuration);
        return false;
    }
    out.duration = duration->get<double>();
    const auto actions = root.find("actions");
    if (actions == root.end() || !actions->is_array()) {
        error = fmt::format("{}: field \"actions\" must be a list of actions", fileName);
        return false;
    }

    double previous = 0;
    int index = 0;
    for (const Json& entry : *actions) {
        // Captures `index` by reference, so the message names the entry being read, counted from
        // 0. It returns false so that a check can report and leave Parse in one statement.
        auto fail = [&](const std::string& problem) {
            error = fmt::format("{}: action {}: {}", fileName, index, problem);
            return false;
        };
        if (!entry.is_object()) return fail("must be an object");
        Action a;
        a.index = index;
        const auto name = entry.find("action");
        if (name == entry.end() || !name->is_string()) return fail("field \"action\" must name the action");
        const std::string kindName = name->get<std::string>();
        const auto info = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindInfo& k) { return kindName == k.name; });
        if (info == kKinds.end())
            return fail(fmt::format("unknown action \"{}\" (one of: {})", kindName, ActionNames()));
        a.kind = info->kind;

        const auto at = entry.find("at");
        if (at == entry.end() || !at->is_number() || !std::isfinite(at->get<double>()) || at->get<double>() < 0)
            return fail("field \"at\" must be a number of seconds, 0 or more");
        a.at = at->get<double>();
        // Equal times pass: 1.0, 3.5, 3.5 is accepted, but a following 3.0 is refused.
        if (a.at < previous)
            return fail(fmt::format("\"at\" {} comes before the previous action's {}: actions must be in time order",
                                    a.at, previous));
        if (a.at > out.duration)
            return fail(fmt::format("\"at\" {} is after the end of the run (\"duration\" {})", a.at, out.duration));
        previous = a.at;

        // A field of the wrong kind is refused, not ignored: "tap" with a "card" fails here.
        // "locate" has the card, cell and button flags all set, so mixtures of those get through
        // and are sorted out by the next check.
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            const bool known = key == "action" || key == "at" || (key == "card" && info->card) ||
                               ((key == "row" || key == "col") && info->cell) || (key == "button" && info->button) ||
                               (key == "piece" && info->piece);
            if (!known) return fail(fmt::format("\"{}\" takes no field \"{}\"", kindName, key));
        }

        const bool isLocate = a.kind == Kind::Locate;
        const bool hasCard = entry.contains("card");
        // One of the two is enough to count as a cell. A "locate" with only "row" therefore gets
        // past the count below and is told that "col" is missing.
        const bool hasCell = entry.contains("row") || entry.contains("col");
        const bool hasButton = entry.contains("button");
        // Counts the targets: a card plus a row gives 2 and no target gives 0, and both are
        // refused.
        if (isLocate && int(hasCard) + int(hasCell) + int(hasButton) != 1)
            return fail("\"locate\" takes one of: \"card\", \"row\" and \"col\", or \"button\"");

        // For "deck", "select" and "drag" the card is required, so a missing one is reported here;
        // "locate" enters only when it was given one.
        if (info->card && (!isLocate || hasCard)) {
            const auto card = entry.find("card");
            if (card == entry.end() || !card->is_string()) return fail("field \"card\" must name a card of the deck");
            a.card = card->get<std::string>();
            if (std::find(deck.begin(), deck.end(), a.card) == deck.end())
                return fail(fmt::format("card \"{}\" is not in the deck", a.card));
        }
        if (info->cell && (!isLocate || hasCell)) {
            const auto row = entry.find("row");
            const auto col = entry.find("col");
            if (row == entry.end() || !WholeNumber(*row, a.row)) return fail("field \"row\" must be a whole number");
            if (col == entry.end() || !WholeNumber(*col, a.col)) return fail("field \"col\" must be a whole number");
            // The limits are exclusive: the last valid row is MaxRows - 1, as the message says.
            // Kinds without a cell keep row and col at -1.
            if (a.row < 0 || a.row >= Commons::Tools::Const::MaxRows || a.col < 0 || a.col >= Commons::Tools::Const::MaxCols)
                return fail(fmt::format("cell (row {}, col {}) is off the board (rows 0 to {}, columns 0 to {})", a.row,
                                        a.col, Commons::Tools::Const::MaxRows - 1, Commons::Tools::Const::MaxCols - 1));
        }
        // Handled apart from the branch below because the button is required here and comes from a
        // different list. That leaves "locate" as the one kind to reach the other branch, where a
        // button is optional.
        if (a.kind == Kind::Panel) {
            const auto button = entry.find("button");
            const auto& names = PanelButtons();
            if (button == entry.end() || !button->is_string() ||
                std::find(names.begin(), names.end(), button->get<std::string>()) == names.end()) {
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                return fail(fmt::format("\"panel\" needs a \"button\" of the test panel (one of: {})", list));
            }
            a.button = button->get<std::string>();
        } else if (info->button && hasButton) {
            const auto button = entry.find("button");
            if (!button->is_string()) return fail("field \"button\" must name a button");
            a.button = button->get<std::string>();
            if (std::find_if(kButtons.begin(), kButtons.end(), [&](const char* b) { return a.button == b; }) ==
                kButtons.end())
                return fail(fmt::format("unknown button \"{}\" (start, back, pause, resume, restart, home, speed or remove)", a.button));
        }
        // The kind's flag is tested first, so ParsePiece runs only for "equip" and "unequip".
        if (std::string problem; info->piece && !ParsePiece(entry, a, problem)) return fail(problem);
        // An action is stored only after all its checks, and `index` advances with it, so each
        // action's index equals its position in `out.actions`.
        out.actions.push_back(std::move(a));
        ++index;
    }
    return true;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Parse compares names exactly, including case.
const std::vector<std::string>& BattleScript::PanelButtons() {
    static const std::vector<std::string> names{"SpawnEnemy",     "SpawnEnemyAuto", "Spawn100Enemy",
                                                "LevelUpAllAlly", "KillAllAlly",    "LevelUpAllEnemy",
                                                "KillAllEnemy",   "AddEquipRandom", "AddEffectCardRandom",
                                                "AddAsset",       "NoRecharge"};
    return names;
}

// When the file cannot be opened, `out` is left as it was, whereas Parse resets it. The path
// doubles as the file name in Parse's messages.
bool BattleScript::Load(const std::string& path, const std::vector<std::string>& deck, BattleScript& out,
                        std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", path);
        return false;
    }
    std::stringstream text;
    // An empty file inserts nothing, so Parse gets an empty string and reports that it is not
    // JSON.
    text << in.rdbuf();
    return Parse(text.str(), path, deck, out, error);
}

}  // namespace Manager
