#pragma once
// A battle script: a list of timed player actions that a run plays through the battle interface
// (for tests, balance runs and replays). It is read and checked whole before the battle: an unknown
// action, a card that is not in the deck, a cell off the board, a time out of order or a malformed
// file refuses the script with a message naming the entry, and nothing is played.
//
//   { "duration": 120,
//     "actions": [ { "at": 1.0, "action": "deck", "card": "Baker_A1" },
//                  { "at": 3.5, "action": "start" },
//                  { "at": 7.0, "action": "drag", "card": "Baker_A1", "row": 2, "col": 3 } ] }
//
// "at" is seconds of real time since the run began, added up frame by frame (a pause does not stop
// it); an action begins at its time or when the one before it has finished, whichever is later.
#include <string>
#include <vector>

namespace Manager {

class BattleScript {
public:
    enum class Kind : int {
        Deck,     // click a deck card: it moves into the hand (before the battle)
        Start,    // press the start button
        Back,     // press the back button (before the battle): home
        Select,   // click a hand card: selects it in the battle, sends it back before
        Tap,      // tap a cell (places the selected card on a free cell)
        Drag,     // drag a hand card to the right onto a cell
        Pause,    // the pause button
        Resume,   // the pause panel's resume button
        Restart,  // the pause panel's restart button (opening the panel first when it is closed)
        Home,     // the pause panel's home button (the same)
        Locate,   // no input: logs where a card, a cell or a button is on the screen
        Open,     // tap the ally standing on a cell: its detail popup opens (or closes, when shown)
        LevelUp,  // the detail popup's level-up button
        Reset,    // the detail popup's reset button
        Equip,    // drag an inventory piece of a kind onto the ally standing on a cell
        Unequip,  // click a piece of a kind worn by the character shown in the detail popup
        Speed,    // the speed button: switches between 1x and 2x
        Panel,    // press a button of the developer test panel (showing and opening it first)
        Remove,      // click the removal button, then tap the cell: its ally goes home
        RemoveDrag,  // drag from the removal button onto the ally standing on the cell
    };
    struct Action {
        int index = 0;  // position in the file's list, for messages
        double at = 0;
        Kind kind = Kind::Start;
        std::string card;    // Deck, Select, Drag, Locate
        int row = -1;        // Tap, Drag, Locate, Remove, RemoveDrag
        int col = -1;
        std::string button;  // Locate: start, back, pause, resume, restart, home, speed, remove; Panel: its button
        std::string piece;   // Equip, Unequip: an equipment kind's id
    };

    static constexpr double MaxDuration = 7200;

    double duration = 0;  // seconds of real time the run lasts
    std::vector<Action> actions;
    std::string file;

    // Reads and checks a script; false with `error` naming the file and the entry. `deck` lists the
    // ids of the deck's cards.
    static bool Parse(const std::string& text, const std::string& fileName, const std::vector<std::string>& deck,
                      BattleScript& out, std::string& error);
    static bool Load(const std::string& path, const std::vector<std::string>& deck, BattleScript& out,
                     std::string& error);
    // The equipment kinds a script may name (the ids under the equipment folder).
    static std::vector<std::string> EquipmentIds();

    static const char* KindName(Kind kind);
    // The test panel's buttons a "panel" action may press (their object names in the panel).
    static const std::vector<std::string>& PanelButtons();
};

}  // namespace Manager
