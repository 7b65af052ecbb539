#pragma once
// Plays a battle script through the battle interface and writes the battle's log. Every action is
// a player's gesture at the screen position of its card, cell or button, injected into the
// engine's input (a click is a move, a press and a release on consecutive frames; a drag moves in
// steps), so a script goes through the same pointer tests and handlers as a mouse or a finger.
// The log holds, once a second, the bread, experience, waves opened and the living allies and
// enemies; every action, placement, bread and experience change, death and character act (buffs,
// throws and hits, bread baked, beans, carries and drops, shapeshifts, launches) as an event; and
// the outcome. The runner lives for the whole run (a restart keeps it) and ends the run when the
// script's duration is over, when an enemy reaches the house, or when the player went home.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Characters/Common/CharacterAction.h"
#include "Manager/BattleScript.h"
#include "core/Core.h"
#include "routines/Routine.h"

namespace Items::Cards {
class Card;
}
namespace Characters::Common {
class Character;
class Equipment;
}

namespace Manager {

class GameManager;

class BattleScriptRunner : public Engine::Component {
    BF_COMPONENT(BattleScriptRunner)
public:
    static BattleScriptRunner* Instance() { return Engine::Instance<BattleScriptRunner>::Get(); }

    // A persistent root node running `script`; the log goes to `logPath` when it is not empty.
    // With `exitAtEnd` the program is asked to exit once the run is over.
    static BattleScriptRunner* Install(BattleScript script, std::string logPath, bool exitAtEnd);
    // The ids of the deck's cards, read from the ally definitions (what a script may name).
    static std::vector<std::string> DeckIds();

    BattleScript script;
    std::string logPath;
    bool exitAtEnd = true;
    int32_t seed = 0;
    bool hasSeed = false;

    // {"seed", "script", "duration", "samples": [...], "events": [...], "outcome": {...}}
    const nlohmann::json& Log() const { return _log; }
    bool IsFinished() const { return _finished; }
    // Seconds of the run so far: the sum of the frames' real times.
    double Clock() const { return _clock; }
    // Writes the log (once): with no outcome yet the run was cut short.
    void Finish(const std::string& result);

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroying() override;

private:
    Engine::Routine Play();
    Engine::Routine Perform(const BattleScript::Action& action);
    Engine::Routine Click(Engine::Vec2 at);
    Engine::Routine Drag(Engine::Vec2 from, Engine::Vec2 to);
    // Waits (up to a few seconds) for a hand card of this id that stands in the hand's list (or
    // floats selected above it), scrolls the hand until it is on the screen, and returns it through
    // `out`; none when there is no such card.
    Engine::Routine FindHandCard(std::string id, Engine::Handle<Items::Cards::Card>* out);
    Engine::Routine OpenPausePanel();
    // Growth: the detail popup of an ally, its buttons, and the pieces of the inventory.
    Engine::Routine OpenCharacter(const BattleScript::Action& action);
    Engine::Routine PressDetailButton(const BattleScript::Action& action);
    Engine::Routine EquipPiece(const BattleScript::Action& action);
    Engine::Routine UnequipPiece(const BattleScript::Action& action);
    // The pieces each ally wears and the inventory holds.
    static nlohmann::json EquipmentSample();
    void OnEquipAddedToCharacter(Characters::Common::Equipment* equipment);
    void OnEquipRemovedFromCharacter(Characters::Common::Equipment* equipment);
    Engine::Routine PressSpeed(const BattleScript::Action& action);
    // The test panel: shown with its key and opened by its title when needed, then the button.
    Engine::Routine PressPanelButton(const BattleScript::Action& action);
    // Sends the ally of a cell home through the removal button: a click and a tap, or a drag.
    Engine::Routine PerformRemove(const BattleScript::Action& action);

    void Event(nlohmann::json event);
    void Skip(const BattleScript::Action& action, const std::string& reason);
    void Sample(double t);
    void WatchCharacters();
    void SnapshotCells();
    void OnBreadCountChanged(int change);
    void OnExpCountChanged(int change);
    void OnCardDropped(Items::Cards::Card* card);
    void OnCharacterAction(Characters::Common::Character* actor, Characters::Common::CharacterAction action,
                           Characters::Common::Character* other, int number);
    void WriteLog() const;

    nlohmann::json _log;
    double _clock = 0;
    double _nextSample = 1;
    int _breadBefore = 0;  // the bread at the end of the last frame
    bool _finished = false;
    bool _listening = false;
    bool _isInstance = false;
    std::string _scene;
    Engine::Handle<GameManager> _battle;
    bool _sawBattle = false;
    // Cells that held an ally at the last look, row-major.
    std::vector<bool> _occupied;
    // Characters already logged as dead, while they are still in the living lists.
    std::vector<Engine::Handle<Engine::Component>> _dead;
};

}  // namespace Manager
