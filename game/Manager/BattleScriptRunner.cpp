/*
 * Plays a scripted battle by injecting mouse, wheel and key input at the screen positions of the
 * game's own objects, and records the course of the run as JSON. Two flows share one clock: Update
 * adds up real time, takes samples, looks for deaths and decides when the run is over, while the
 * Play routine waits on that clock and performs the actions one after another. Handlers subscribed
 * in Start add entries for what the game announces in between. The state Update saves at its end
 * (occupied cells, bread count) is what the drop handler compares with later. Finish closes the
 * log with the first result it is given, and from then on Update does nothing and Play starts no
 * further action.
 */
#include "Manager/BattleScriptRunner.h"

#include <cmath>
#include <fstream>

#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/CombatController.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Characters/Controller/StatsController.h"
#include "physics/Collider.h"
#include "UI/Components/EquipSlot.h"
#include "UI/Menu/InventoryPopup.h"
#include "UI/Popups/CharDetailPopup.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Items/Cards/Card.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "Manager/Scenes/GameScene.h"
#include "UI/Menu/BuffCardPopup.h"
#include "UI/Buttons/MenuItemButton.h"
#include "Test/TestPanel.h"
#include "UI/Buttons/RemoveCharacterButton.h"
#include "UI/Popups/SettingPopup.h"
#include "UI/Components/SpeedToggle.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/Popups/CardDeckPopup.h"
#include "UI/Popups/CardHandPopup.h"
#include "app/App.h"
#include "assets/Assets.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Rectangle.h"
#include "ui/ScrollArea.h"

namespace Manager {

using Engine::Vec2;
using Json = nlohmann::json;
using Kind = BattleScript::Kind;

namespace {

// Pointer positions between press and release, one per frame. With the frames for the first move,
// the press and the release, a drag takes 15 frames.
constexpr int kDragSteps = 12;
constexpr double kHandCardWait = 4;  // real seconds a hand card may take to arrive
// Bounds the search for a hand card outside the visible part. One step is a wheel notch and three
// frames, so a card that never comes into view costs at most 60 notches and 180 frames.
constexpr int kMaxScrollSteps = 60;

// Walks the scene roots in order and returns the first match, so with several objects of the type
// the earlier root wins. Null means the current scenes hold none, which callers use to tell that
// they are in the wrong scene.
template <class T>
T* FindInScene() {
    for (Engine::Node* root : Engine::SceneRoots())
        if (T* t = root->FindBelow<T>(true)) return t;
    return nullptr;
}

// Takes the midpoint of two opposite corners: (100, 40) and (180, 80) give (140, 60). A null node
// or one without a rectangle returns false and leaves out untouched, so a caller must test the
// result before using the point.
bool Centre(const Engine::Node* node, Vec2& out) {
    const auto* r = node ? node->Find<Engine::Ui::Rectangle>() : nullptr;
    if (!r) return false;
    Engine::Vec3 c[4];
    r->WorldCorners(c);
    out = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    return true;
}

// The far edges are outside: on a screen 1280 wide, x = 1279.5 passes and x = 1280 does not.
bool OnScreen(Vec2 p) {
    const Vec2 s = Engine::Platform::ScreenSize();
    return p.x >= 0 && p.y >= 0 && p.x < s.x && p.y < s.y;
}

// Pixels from the top-left, as the X server and a browser count.
Vec2 TopLeft(Vec2 p) { return {p.x, Engine::Platform::ScreenSize().y - p.y}; }

// Keeps three decimals, so a time in seconds is logged to the millisecond: 12.34567 becomes
// 12.346.
double Round3(double v) { return std::round(v * 1000) / 1000; }

// Looks the button up afresh on each call, because a scene load replaces the objects behind these
// names. Null covers an unknown name as well as a button whose scene or popup does not exist now;
// Perform turns it into a skipped entry. The names are also what a Locate action may give as its
// button.
Engine::Ui::Button* ButtonNamed(const std::string& name) {
    if (name == "speed") {
        auto* toggle = UI::Components::SpeedToggle::Instance();
        return toggle ? toggle->GetNode().Find<Engine::Ui::Button>() : nullptr;
    }
    if (name == "start" || name == "back") {
        auto* scene = FindInScene<Scenes::GameScene>();
        if (!scene) return nullptr;
        return name == "start" ? scene->combatStartButton.Get() : scene->combatBackButton.Get();
    }
    if (name == "remove") {
        auto* removal = UI::Buttons::RemoveCharacterButton::Instance();
        return removal ? removal->GetButton() : nullptr;
    }
    // The battle pauses behind its settings: the gear opens them, their close button resumes, and
    // their restart and home buttons leave the battle.
    auto* settings = FindInScene<UI::Popups::SettingPopup>();
    if (!settings) return nullptr;
    if (name == "pause") {
        auto* gear = FindInScene<UI::Buttons::MenuItemButton>();
        // The gear must be tied to this very settings popup; a menu button that opens something
        // else gives null instead of being pressed by mistake.
        return gear && gear->popup.Get() == settings ? gear->GetNode().Find<Engine::Ui::Button>() : nullptr;
    }
    if (name == "resume") return settings->closeButton.Get();
    if (name == "restart") return settings->restartButton.Get();
    if (name == "home") return settings->homeButton.Get();
    return nullptr;
}

// Fails only when there is no such cell. A point beyond the screen's edge still counts as found,
// so callers pair this with OnScreen before they inject a click.
bool CellPoint(int row, int col, Vec2& out) {
    UI::Cell* cell = UI::CellManager::GetCell(row, col);
    if (!cell) return false;
    out = Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(cell->pointPos);
    return true;
}

}  // namespace

// Returns the ids in the order of the asset's list, or nothing when the asset cannot be loaded.
std::vector<std::string> BattleScriptRunner::DeckIds() {
    std::vector<std::string> ids;
    auto list = Engine::Assets::Get<Characters::Common::AllyDataList>(Characters::Common::AllyDataList::AssetPath);
    if (!list) return ids;
    for (int i = 0; i < list->Count(); ++i) ids.push_back(list->Item(i).charId);
    return ids;
}

// The node is persistent because a run goes through scene loads: a restart loads the battle again,
// and a return home has to be seen by the same runner. The fields are filled in after Add, so
// OnCreate must not read them; Start is the first to do so. The seed is not set here: to appear in
// the log it has to be set on the returned runner before Start.
BattleScriptRunner* BattleScriptRunner::Install(BattleScript script, std::string logPath, bool exitAtEnd) {
    Engine::Node* node = Engine::Node::CreateRoot("[BattleScriptRunner]");
    node->MakePersistent();
    auto* runner = node->Add<BattleScriptRunner>();
    runner->script = std::move(script);
    runner->logPath = std::move(logPath);
    runner->exitAtEnd = exitAtEnd;
    return runner;
}

// Claims the single instance. A second runner only warns and keeps _isInstance false, which makes
// its Start, Update and OnDestroying do nothing, so it neither listens nor overwrites the first
// one's log.
void BattleScriptRunner::OnCreate() {
    if (Instance() && Instance() != this) {
        Engine::Log::Warning("BattleScript: 已有一个脚本在运行，忽略 {}", GetNode().Name());
        return;
    }
    Engine::Instance<BattleScriptRunner>::Set(this);
    _isInstance = true;
    // One flag per cell in row order, at r * Cols + c. The size has to be set before SnapshotCells
    // or OnCardDropped index into it.
    _occupied.assign(UI::CellManager::Rows * UI::CellManager::Cols, false);
}

// Builds the log first, then subscribes, then starts the script. The events array must exist
// before a handler can run, since Event appends to it.
void BattleScriptRunner::Start() {
    if (!_isInstance) return;
    _log = Json::object();
    _log["script"] = script.file;
    // A run without a seed is logged as null rather than 0, so that it can be told from a run
    // seeded with 0.
    _log["seed"] = hasSeed ? Json(seed) : Json(nullptr);
    _log["duration"] = script.duration;
    _log["samples"] = Json::array();
    _log["events"] = Json::array();
    Commons::Tools::GlobalEvents::OnBreadCountChanged.Add(this, &BattleScriptRunner::OnBreadCountChanged);
    Commons::Tools::GlobalEvents::OnExpCountChanged.Add(this, &BattleScriptRunner::OnExpCountChanged);
    Commons::Tools::GlobalEvents::OnCardDropped.Add(this, &BattleScriptRunner::OnCardDropped);
    Characters::Common::Character::OnAction.Add(this, &BattleScriptRunner::OnCharacterAction);
    Commons::Tools::GlobalEvents::OnEquipAddedToCharacter.Add(this, &BattleScriptRunner::OnEquipAddedToCharacter);
    Commons::Tools::GlobalEvents::OnEquipRemovedFromCharacter.Add(this, &BattleScriptRunner::OnEquipRemovedFromCharacter);
    // Remembered separately from _isInstance, because a runner destroyed before its Start has
    // claimed the instance but has no subscription to take back.
    _listening = true;
    Engine::Log::Info("BattleScript: {} 个操作，运行 {} 秒", script.actions.size(), script.duration);
    StartRoutine(Play());
}

// Takes back the subscriptions made in Start; the events outlive this object and would otherwise
// call into a destroyed one. The two lists have to stay in step: a handler added there needs its
// removal here.
void BattleScriptRunner::OnDestroying() {
    if (_listening) {
        Commons::Tools::GlobalEvents::OnBreadCountChanged.Remove(this, &BattleScriptRunner::OnBreadCountChanged);
        Commons::Tools::GlobalEvents::OnExpCountChanged.Remove(this, &BattleScriptRunner::OnExpCountChanged);
        Commons::Tools::GlobalEvents::OnCardDropped.Remove(this, &BattleScriptRunner::OnCardDropped);
        Characters::Common::Character::OnAction.Remove(this, &BattleScriptRunner::OnCharacterAction);
        Commons::Tools::GlobalEvents::OnEquipAddedToCharacter.Remove(this, &BattleScriptRunner::OnEquipAddedToCharacter);
        Commons::Tools::GlobalEvents::OnEquipRemovedFromCharacter.Remove(this,
                                                                         &BattleScriptRunner::OnEquipRemovedFromCharacter);
        _listening = false;
    }
    // A run still going when its node is destroyed, for instance because the application closes,
    // gets its outcome and its log file here. After an earlier Finish there is nothing left to
    // write.
    if (_isInstance && !_finished) Finish("cut short");
    if (_isInstance) Engine::Instance<BattleScriptRunner>::ClearIf(this);
}

// ---- the log ------------------------------------------------------------------------------------

void BattleScriptRunner::Event(Json event) {
    // Stamps the entry with the run's clock, which moves only in Update, so entries made between
    // two updates carry the same time. The given keys are copied over the stamp, so an event must
    // not bring a key "t" of its own.
    Json e = Json::object();
    e["t"] = Round3(_clock);
    for (auto it = event.begin(); it != event.end(); ++it) e[it.key()] = it.value();
    _log["events"].push_back(std::move(e));
}

// An action that cannot be played does not end the run: it is recorded with its reason and Play
// goes on to the next one. The index is the same as in the "action" entry that Play wrote just
// before, which ties the two together.
void BattleScriptRunner::Skip(const BattleScript::Action& action, const std::string& reason) {
    Engine::Log::Warning("BattleScript: 操作 {} ({}) 未执行: {}", action.index, BattleScript::KindName(action.kind), reason);
    Event({{"type", "skipped"}, {"action", BattleScript::KindName(action.kind)}, {"index", action.index}, {"reason", reason}});
}

// Here t is the second the sample stands for, not the moment it is taken. After a long frame
// several samples are taken in a row, with different times but the same state of the battle.
void BattleScriptRunner::Sample(double t) {
    int allies = 0, enemies = 0;
    // The active lists can still hold characters that have died, so the dead are filtered out
    // instead of using the lists' sizes. Without a pool manager both counts stay 0.
    if (auto* pools = Commons::Tools::PoolManager::Instance()) {
        for (const auto& h : pools->ActiveAllies())
            if (auto* c = dynamic_cast<Characters::Common::Character*>(h.Get()); c && !c->isDeath()) ++allies;
        for (const auto& h : pools->ActiveEnemies())
            if (auto* c = dynamic_cast<Characters::Common::Character*>(h.Get()); c && !c->isDeath()) ++enemies;
    }
    const auto* spawner = Scenes::EnemySpawnManager::Instance();
    // The buff cards held, by id with their copies (in id order).
    Json buffCards = Json::object();
    if (const auto* popup = UI::Menu::BuffCardPopup::Instance())
        for (const auto& [id, info] : popup->BuffCards()) buffCards[id] = info.Count;
    // The spawner knows the wave to come, so the current one is one less: a next wave of 3 is
    // logged as wave 2. Without a spawner the wave is 0.
    _log["samples"].push_back({{"t", Round3(t)},
                               {"bread", UI::Counter::BreadCounterPopup::Count()},
                               {"exp", UI::Counter::ExpCounterPopup::Count()},
                               {"wave", spawner ? spawner->NextWave() - 1 : 0},
                               {"allies", allies},
                               {"enemies", enemies},
                               {"paused", GameManager::IsPaused},
                               {"buffCards", std::move(buffCards)},
                               {"equipment", EquipmentSample()}});
}

// Records which cells hold an ally, counting a missing cell as free. OnCardDropped relies on this
// picture being older than the drop, so it is taken at the end of Update and again once a drop has
// been matched.
void BattleScriptRunner::SnapshotCells() {
    for (int r = 0; r < UI::CellManager::Rows; ++r)
        for (int c = 0; c < UI::CellManager::Cols; ++c) {
            UI::Cell* cell = UI::CellManager::GetCell(r, c);
            _occupied[size_t(r * UI::CellManager::Cols + c)] = cell && cell->allyOwner;
        }
}

// Finds deaths by polling the pool's lists. A dead character may stay listed for many frames, so
// _dead remembers the ones already reported and keeps the log to one entry per death. Without a
// pool manager there is no character left to remember.
void BattleScriptRunner::WatchCharacters() {
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools) {
        _dead.clear();
        return;
    }
    // Forget characters that have left the living lists (their pool may hand them out again).
    std::erase_if(_dead, [pools](const Engine::Handle<Engine::Component>& h) {
        for (const auto* list : {&pools->ActiveAllies(), &pools->ActiveEnemies()})
            for (const auto& l : *list)
                if (l == h) return false;
        return true;
    });
    for (const auto* list : {&pools->ActiveAllies(), &pools->ActiveEnemies()})
        for (const auto& h : *list) {
            auto* c = dynamic_cast<Characters::Common::Character*>(h.Get());
            if (!c) continue;
            // The side follows from which list is being walked, not from the character itself.
            const bool enemy = list == &pools->ActiveEnemies();
            if (c->isDeath()) {
                if (std::find(_dead.begin(), _dead.end(), h) != _dead.end()) continue;
                _dead.push_back(h);
                Event({{"type", "death"}, {"side", enemy ? "enemy" : "ally"}, {"id", c->charId}, {"row", c->Row()},
                       {"by", c->combat ? c->combat->killedBy : std::string()}});
                Engine::Log::Info("BattleScript: {} {} 在第 {} 行倒下", enemy ? "敌人" : "友方", c->charId, c->Row());
            } else if (enemy && !_finished && c->GetNode().Position().x <= GameManager::HouseDoorPosition.x) {
                // Only a living enemy gets here; one that is at the door's x or further left has
                // reached the house. The entry has to be added before Finish, because Finish
                // writes the file and later entries would not be in it.
                Event({{"type", "house reached"}, {"id", c->charId}, {"row", c->Row()}});
                Engine::Log::Info("BattleScript: 敌人 {} 进入了房子", c->charId);
                Finish("defeat");
                // The run is over, so the remaining characters are of no interest.
                return;
            }
        }
}

// The sign picks the type and the amount is logged without it: a change of -50 becomes a "spend"
// of 50. The total is read from the counter at the moment this handler runs.
void BattleScriptRunner::OnBreadCountChanged(int change) {
    Event({{"type", change > 0 ? "credit" : "spend"}, {"counter", "bread"}, {"amount", std::abs(change)},
           {"total", UI::Counter::BreadCounterPopup::Count()}});
}

void BattleScriptRunner::OnExpCountChanged(int change) {
    Event({{"type", change > 0 ? "credit" : "spend"}, {"counter", "exp"}, {"amount", std::abs(change)},
           {"total", UI::Counter::ExpCounterPopup::Count()}});
}

void BattleScriptRunner::OnCardDropped(Items::Cards::Card* card) {
    if (!card) return;
    // The ally is on its cell before the drop is announced: the cell that was free at the last
    // look and holds an ally now is where the card went.
    int row = -1, col = -1;
    // The test on row ends the outer loop too once a cell is found. If no cell has become
    // occupied, both stay -1 and the drop is logged with that.
    for (int r = 0; r < UI::CellManager::Rows && row < 0; ++r)
        for (int c = 0; c < UI::CellManager::Cols; ++c) {
            UI::Cell* cell = UI::CellManager::GetCell(r, c);
            if (cell && cell->allyOwner && !_occupied[size_t(r * UI::CellManager::Cols + c)]) {
                row = r;
                col = c;
                break;
            }
        }
    // Taken again at once, so that a second drop before the next Update is not matched to the cell
    // this one has just filled.
    SnapshotCells();
    Event({{"type", "placed"}, {"card", card->cardId()}, {"price", card->cardPrice}, {"row", row}, {"col", col}});
    // The bread counter pays for the card among the drop's listeners; read it once they have run.
    const std::string id = card->cardId();
    const int price = card->cardPrice;
    // The count saved at the end of the last Update, from before this card was paid for.
    const int before = _breadBefore;
    // The lambda holds copies and neither the card nor this runner, since both may be gone by the
    // time it runs.
    Engine::Tweens::After(0, [id, price, row, col, before] {
        Engine::Log::Info("BattleScript: placed {} on cell {} {} for {}, bread {} -> {}", id, row, col, price, before,
                          UI::Counter::BreadCounterPopup::Count());
    }, true);
}

void BattleScriptRunner::OnCharacterAction(Characters::Common::Character* actor,
                                           Characters::Common::CharacterAction action,
                                           Characters::Common::Character* other, int number) {
    using Characters::Common::CharacterAction;
    // The log file is already written once the run is finished, so further entries would be lost.
    if (_finished) return;
    const char* type = "";
    switch (action) {
        case CharacterAction::BuffGiven: type = "buff"; break;
        case CharacterAction::Threw: type = "thrown"; break;
        case CharacterAction::ProjectileHit: type = "hit"; break;
        case CharacterAction::BeansChanged: type = "beans"; break;
        case CharacterAction::BreadBaked: type = "baked"; break;
        case CharacterAction::Carried: type = "carried"; break;
        case CharacterAction::Dropped: type = "dropped"; break;
        case CharacterAction::Shapeshifted: type = "shapeshift"; break;
        case CharacterAction::Launched: type = "launched"; break;
    }
    // Who did it and where it stood (allies by their cell), and whom it was done to.
    Json e = {{"type", type}};
    // The actor may be missing; the key is then written as null, so that a reader of the log finds
    // "by" in each of these entries. Row and col are left out in that case.
    e["by"] = actor ? Json(actor->charId) : Json(nullptr);
    if (actor) {
        e["row"] = actor->Row();
        if (const UI::Cell* cell = actor->currentCell.Get(); cell && actor->characterType() == Characters::Common::CharacterType::Ally)
            e["col"] = cell->col;
    }
    // Beans and baked bread concern the actor alone, so these entries have no target key. The
    // other actions have one even when there is no target, as null.
    if (action != CharacterAction::BeansChanged && action != CharacterAction::BreadBaked) {
        e["target"] = other ? Json(other->charId) : Json(nullptr);
        if (other) e["targetRow"] = other->Row();
    }
    // The meaning of number depends on the action: a count, a change, an amount or a yes/no. The
    // two yes/no cases run opposite ways: 0 on a given buff means it was refreshed, while 0 on a
    // drop means that nothing was struck.
    switch (action) {
        case CharacterAction::BuffGiven: e["refreshed"] = number == 0; break;
        case CharacterAction::Threw: e["count"] = number; break;
        case CharacterAction::BeansChanged: e["change"] = number; break;
        case CharacterAction::BreadBaked: e["amount"] = number; break;
        case CharacterAction::Dropped: e["struck"] = number != 0; break;
        default: break;
    }
    Event(std::move(e));
}

// An empty path means that no file is wanted. An existing file is replaced, and binary mode keeps
// the line ends the same on all platforms. A failure is logged but does not stop Finish, so a run
// that should exit at its end still does.
void BattleScriptRunner::WriteLog() const {
    if (logPath.empty()) return;
    std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
    if (!out) {
        Engine::Log::Error("BattleScript: 无法写入战斗记录 {}", logPath);
        return;
    }
    out << _log.dump(1) << "\n";
    if (!out) Engine::Log::Error("BattleScript: 写入战斗记录 {} 失败", logPath);
}

// The first result wins: a later call, such as the one from OnDestroying after a normal end,
// returns at once. The outcome is put into the log before WriteLog, and the exit is requested last
// so that the file is written by then.
void BattleScriptRunner::Finish(const std::string& result) {
    if (_finished) return;
    _finished = true;
    const auto* spawner = Scenes::EnemySpawnManager::Instance();
    _log["outcome"] = {{"result", result},
                       {"t", Round3(_clock)},
                       {"bread", UI::Counter::BreadCounterPopup::Count()},
                       {"exp", UI::Counter::ExpCounterPopup::Count()},
                       {"wave", spawner ? spawner->NextWave() - 1 : 0}};
    WriteLog();
    Engine::Log::Info("BattleScript: 结束 ({})，面包 {}，经验 {}", result, UI::Counter::BreadCounterPopup::Count(),
                      UI::Counter::ExpCounterPopup::Count());
    if (exitAtEnd) Engine::App::RequestExit();
}

// The order matters: clock, samples, scene change, characters, then the snapshots for the
// handlers, and the time limit last. A defeat in the same frame as the time limit is therefore a
// defeat.
void BattleScriptRunner::Update() {
    if (!_isInstance || _finished) return;
    // A run that begins on the title screen (--scene HomeScene) waits there for the player's way
    // into the battle: its clock starts with the first battle, and only a return home from a
    // battle ends it.
    if (!_sawBattle) {
        if (!GameManager::Instance()) return;
        _sawBattle = true;
    }
    // The run's clock adds up the frames' real time (each clamped by the engine), so a page or a
    // window that stalls for a while resumes its script where it stopped instead of skipping it.
    _clock += Engine::Time::RealDt();
    const double now = _clock;
    // Catches up when a frame passes more than one sample: with _nextSample at 5 and the clock now
    // at 6.1, samples 5 and 6 are both taken and 7 is next. The small tolerance absorbs rounding
    // in the summed frame times. A sample due exactly at the duration is still taken, because this
    // loop runs before the check that ends the run.
    while (now + 1e-9 >= _nextSample && _nextSample <= script.duration + 1e-9) {
        Sample(_nextSample);
        _nextSample += 1;
    }
    const std::string scene = Engine::Scenes::Current();
    // A restart loads the battle scene again under its own name: its new battle manager tells.
    GameManager* battle = GameManager::Instance();
    if (scene != _scene || battle != _battle.Get()) {
        // The scene the run begins in is not a change, so nothing is logged while _scene is still
        // empty.
        if (!_scene.empty()) Event({{"type", "scene"}, {"scene", scene}});
        _scene = scene;
        _battle = battle;
        // Characters of the previous battle must not count as already reported in the new one.
        _dead.clear();
        if (scene == SceneManager::HomeSceneName) {
            Finish("home");
            return;
        }
    }
    WatchCharacters();
    if (_finished) return;
    // This and the bread count are the state before whatever happens until the next Update.
    // OnCardDropped compares with both to find the cell and to log what the card cost.
    SnapshotCells();
    _breadBefore = UI::Counter::BreadCounterPopup::Count();
    if (now + 1e-9 >= script.duration) Finish("survived");
}

// ---- playing the actions ------------------------------------------------------------------------

Engine::Routine BattleScriptRunner::Play() {
    // An action's time is the earliest it can start, not a promise, since the next one waits until
    // the current one is done. At 60 frames a second a 15-frame drag begun at 3.0 lasts until
    // about 3.25, so an action set for 3.1 starts then. Nothing overlaps, so two actions never
    // share the pointer.
    for (const BattleScript::Action& action : script.actions) {
        const double at = action.at;
        co_await Engine::Until([this, at] { return _clock + 1e-9 >= at; });
        // The run may have ended in the same frame in which the action's time came.
        if (_finished) co_return;
        // Written before the action is performed, so that a skip or a result follows it in the
        // log.
        Event({{"type", "action"}, {"action", BattleScript::KindName(action.kind)}, {"index", action.index}});
        co_await Perform(action);
    }
}

// The move, the press and the release get a frame each, so that a UI reading its input once per
// frame sees them one by one. The last wait lets the game handle the release before the caller
// looks at the result, as PressDetailButton does.
Engine::Routine BattleScriptRunner::Click(Vec2 at) {
    Engine::Input::InjectMouseMove(at);
    co_await Engine::NextFrame();
    Engine::Input::InjectMouseButton(0, true);
    co_await Engine::NextFrame();
    Engine::Input::InjectMouseButton(0, false);
    co_await Engine::NextFrame();
}

// Moves in a straight line in equal parts: from x = 100 to x = 220 the pointer goes to 110, 120
// and so on up to 220. The last step has the fraction 12/12, so the pointer is on the target a
// frame before the button is let go.
Engine::Routine BattleScriptRunner::Drag(Vec2 from, Vec2 to) {
    Engine::Input::InjectMouseMove(from);
    co_await Engine::NextFrame();
    Engine::Input::InjectMouseButton(0, true);
    co_await Engine::NextFrame();
    for (int i = 1; i <= kDragSteps; ++i) {
        // The cast matters: dividing two integers would give 0 for the first eleven steps, and the
        // card would jump at the last one.
        Engine::Input::InjectMouseMove(from + (to - from) * (static_cast<float>(i) / kDragSteps));
        co_await Engine::NextFrame();
    }
    Engine::Input::InjectMouseButton(0, false);
    co_await Engine::NextFrame();
}

// Hands its result back through out, which must live until the routine ends; the callers await it
// with a handle in their own frame. The id is taken by value because the routine outlasts the
// statement that starts it. An empty handle means that the card did not arrive in time or was gone
// again.
Engine::Routine BattleScriptRunner::FindHandCard(std::string id, Engine::Handle<Items::Cards::Card>* out) {
    *out = {};
    const double until = _clock + kHandCardWait;
    // Run again after a wait instead of keeping the pointer, because a card can be destroyed or
    // moved while frames go by. With several copies of the same card the first one in its place is
    // taken.
    auto find = [&id]() -> Items::Cards::Card* {
        auto* hand = UI::Popups::CardHandPopup::Instance();
        if (!hand) return nullptr;
        for (const auto& h : hand->SelectedCard()) {
            Items::Cards::Card* c = h.Get();
            if (!c || c->cardId() != id) continue;
            // A card still flying in from the deck is not in its place yet.
            if (c->GetNode().Parent() == hand->content.Get() || c == Items::Cards::Card::GlowCard()) return c;
        }
        return nullptr;
    };
    while (!find() && _clock < until) co_await Engine::NextFrame();
    Items::Cards::Card* card = find();
    if (!card) co_return;
    // A card below or above the hand's visible part is scrolled into view with the wheel.
    auto* hand = UI::Popups::CardHandPopup::Instance();
    Engine::Node* viewport = hand ? hand->GetNode().Child("Viewport") : nullptr;
    Vec2 view{};
    // Without a viewport to measure, scrolling is left out and the card is returned where it is.
    if (viewport && Centre(viewport, view)) {
        const auto* rect = viewport->Find<Engine::Ui::Rectangle>();
        for (int i = 0; i < kMaxScrollSteps; ++i) {
            card = find();
            if (!card) co_return;
            Engine::Vec3 vc[4], cc[4];
            rect->WorldCorners(vc);
            card->GetNode().Find<Engine::Ui::Rectangle>()->WorldCorners(cc);
            const float margin = 8;
            // Corner 0 is the lower and corner 2 the upper one. With a viewport from y = 100 to
            // 500, a card from 95 to 180 is within the margin and ends the loop, while one from 80
            // to 165 is below it and is scrolled with a notch of -1.
            if (cc[0].y >= vc[0].y - margin && cc[2].y <= vc[2].y + margin) break;
            // The pointer has to be over the hand for the wheel to act on it, and it is put there
            // again for each notch.
            Engine::Input::InjectMouseMove(view);
            co_await Engine::NextFrame();
            Engine::Input::InjectWheelNotches(cc[0].y < vc[0].y ? -1.0f : 1.0f);
            // Two frames pass before the corners are measured again, so that the list has moved by
            // then. Measuring too early would lead to a notch too many.
            co_await Engine::NextFrame();
            co_await Engine::NextFrame();
        }
    }
    *out = find();
}

// Does nothing if the settings are already showing, or if there is no gear to click. It reports no
// failure itself: Perform looks for the wanted button afterwards and skips the action if that is
// missing.
Engine::Routine BattleScriptRunner::OpenPausePanel() {
    auto* settings = FindInScene<UI::Popups::SettingPopup>();
    if (!settings || settings->isShowing()) co_return;
    Vec2 p;
    if (Engine::Ui::Button* pause = ButtonNamed("pause"); pause && Centre(&pause->GetNode(), p)) co_await Click(p);
}

Engine::Routine BattleScriptRunner::PressSpeed(const BattleScript::Action& action) {
    Vec2 p{};
    Engine::Ui::Button* button = ButtonNamed("speed");
    // The usual test before a press: the button exists, has a rectangle, and its middle is on the
    // screen.
    if (!button || !Centre(&button->GetNode(), p) || !OnScreen(p)) {
        Skip(action, "no speed button on the screen");
        co_return;
    }
    co_await Click(p);
}

// Finds the target when the action is due, not when the script is loaded, and clicks or drags
// there as a player would. For most kinds the effect is not checked here; what the game makes of
// the input reaches the log through the event handlers and WatchCharacters.
Engine::Routine BattleScriptRunner::Perform(const BattleScript::Action& action) {
    Vec2 p{}, q{};
    switch (action.kind) {
        case Kind::Speed: co_await PressSpeed(action); co_return;
        case Kind::Deck: {
            auto* deck = UI::Popups::CardDeckPopup::Instance();
            Items::Cards::Card* card = deck ? deck->GetCard(action.card) : nullptr;
            if (!card || !Centre(&card->GetNode(), p) || !OnScreen(p)) {
                Skip(action, "the deck card is not on the screen");
                co_return;
            }
            co_await Click(p);
            co_return;
        }
        case Kind::Start:
        case Kind::Back:
        case Kind::Pause:
        case Kind::Resume: {
            const char* name = action.kind == Kind::Start  ? "start"
                               : action.kind == Kind::Back ? "back"
                               : action.kind == Kind::Pause ? "pause"
                                                            : "resume";
            Engine::Ui::Button* button = ButtonNamed(name);
            if (!button || !Centre(&button->GetNode(), p) || !OnScreen(p)) {
                Skip(action, std::string("no ") + name + " button on the screen");
                co_return;
            }
            co_await Click(p);
            co_return;
        }
        case Kind::Restart:
        case Kind::Home: {
            // Both buttons belong to the settings popup, so it is opened first if it is not
            // showing.
            co_await OpenPausePanel();
            const char* name = action.kind == Kind::Restart ? "restart" : "home";
            Engine::Ui::Button* button = ButtonNamed(name);
            if (!button || !Centre(&button->GetNode(), p)) {
                Skip(action, std::string("no ") + name + " button on the screen");
                co_return;
            }
            co_await Click(p);
            co_return;
        }
        case Kind::Select: {
            Engine::Handle<Items::Cards::Card> card;
            // May take several seconds while the card flies in or the hand is scrolled. The handle
            // is tested again afterwards because it may have come back empty.
            co_await FindHandCard(action.card, &card);
            if (!card || !Centre(&card->GetNode(), p)) {
                Skip(action, "the card is not in the hand");
                co_return;
            }
            co_await Click(p);
            co_return;
        }
        case Kind::Tap: {
            if (!CellPoint(action.row, action.col, p) || !OnScreen(p)) {
                Skip(action, "the cell is not on the screen");
                co_return;
            }
            co_await Click(p);
            co_return;
        }
        case Kind::Drag: {
            Engine::Handle<Items::Cards::Card> card;
            co_await FindHandCard(action.card, &card);
            if (!card || !Centre(&card->GetNode(), p)) {
                Skip(action, "the card is not in the hand");
                co_return;
            }
            // The cell's point is worked out after the wait for the card, so it holds for the
            // moment the drag begins.
            if (!CellPoint(action.row, action.col, q) || !OnScreen(q)) {
                Skip(action, "the cell is not on the screen");
                co_return;
            }
            co_await Drag(p, q);
            co_return;
        }
        // Only reports where something is, without pressing it, though a hand card may be scrolled
        // into view. A card comes before a button and a button before a cell, so row and col count
        // only when both names are empty.
        case Kind::Locate: {
            std::string what;
            bool found = false;
            if (!action.card.empty()) {
                Engine::Handle<Items::Cards::Card> card;
                auto* hand = UI::Popups::CardHandPopup::Instance();
                bool inHand = false;
                if (hand)
                    for (const auto& h : hand->SelectedCard()) inHand = inHand || (h && h->cardId() == action.card);
                // The hand goes first. A card is looked for in the deck only when no copy of it is
                // in the hand, which also avoids waiting for a card that is not on its way.
                if (inHand) {
                    co_await FindHandCard(action.card, &card);
                    what = "hand card " + action.card;
                    found = card && Centre(&card->GetNode(), p);
                } else {
                    auto* deck = UI::Popups::CardDeckPopup::Instance();
                    Items::Cards::Card* c = deck ? deck->GetCard(action.card) : nullptr;
                    what = "deck card " + action.card;
                    found = c && Centre(&c->GetNode(), p);
                }
            } else if (!action.button.empty()) {
                Engine::Ui::Button* button = ButtonNamed(action.button);
                what = action.button + " button";
                found = button && Centre(&button->GetNode(), p);
            } else {
                what = "cell " + std::to_string(action.row) + " " + std::to_string(action.col);
                found = CellPoint(action.row, action.col, p);
            }
            if (!found || !OnScreen(p)) {
                Skip(action, what + " is not on the screen");
                co_return;
            }
            // Turns y over, as the game counts it from the bottom: on a screen 720 high, y = 100.4
            // becomes 619.6 and is logged as 620.
            const Vec2 t = TopLeft(p);
            Engine::Log::Info("BattleScript: {} at {:.0f} {:.0f}", what, t.x, t.y);
            Event({{"type", "located"}, {"what", what}, {"x", std::lround(t.x)}, {"y", std::lround(t.y)}});
            co_return;
        }
        case Kind::Open: co_await OpenCharacter(action); co_return;
        case Kind::LevelUp:
        case Kind::Reset: co_await PressDetailButton(action); co_return;
        case Kind::Equip: co_await EquipPiece(action); co_return;
        case Kind::Unequip: co_await UnequipPiece(action); co_return;
        case Kind::Panel: co_await PressPanelButton(action); co_return;
        case Kind::Remove:
        case Kind::RemoveDrag:
            co_await PerformRemove(action);
            co_return;
    }
}

// ---- growth -------------------------------------------------------------------------------------

namespace {

// The living ally standing on the cell, or none.
Characters::Common::Ally* AllyOn(int row, int col) {
    UI::Cell* cell = UI::CellManager::GetCell(row, col);
    auto* ally = cell ? dynamic_cast<Characters::Common::Ally*>(cell->allyOwner.Get()) : nullptr;
    // A cell held by something that is not an Ally, or by an ally that has died, counts as empty
    // for these actions.
    return ally && !ally->isDeath() ? ally : nullptr;
}

// The middle of the ally's click area on the screen.
bool ClickAreaPoint(const Characters::Common::Character& c, Vec2& out) {
    const Engine::Collider* area = c.buttonCollider.Get();
    if (!area) return false;
    out = Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(area->WorldBounds().Center());
    return true;
}

// The detail popup when it shows a character and is not on its way out.
UI::Popups::CharDetailPopup* ShownDetails() {
    auto* popup = UI::Popups::CharDetailPopup::Instance();
    if (!popup || !popup->isShowing() || popup->IsHiding() || !UI::Popups::CharDetailPopup::ShowingCharacter())
        return nullptr;
    return popup;
}

// Keeps the order and lists a piece owned twice two times. The pointers must not be null.
Json PieceIds(const std::vector<Characters::Common::Equipment*>& pieces) {
    Json ids = Json::array();
    for (const auto* p : pieces) ids.push_back(p->equipId());
    return ids;
}

}  // namespace

// Clicks the middle of the ally's own click area rather than the cell's point. The detail popup
// this brings up is what LevelUp, Reset and Unequip work on, so a script has to open a character
// before it uses them.
Engine::Routine BattleScriptRunner::OpenCharacter(const BattleScript::Action& action) {
    Vec2 p{};
    Characters::Common::Ally* ally = AllyOn(action.row, action.col);
    if (!ally || !ClickAreaPoint(*ally, p) || !OnScreen(p)) {
        Skip(action, "no ally on the screen at that cell");
        co_return;
    }
    co_await Click(p);
}

Engine::Routine BattleScriptRunner::PressDetailButton(const BattleScript::Action& action) {
    UI::Popups::CharDetailPopup* popup = ShownDetails();
    Engine::Ui::Button* button = nullptr;
    if (popup) button = action.kind == Kind::LevelUp ? popup->levelUpButton.Get() : popup->resetButton.Get();
    Vec2 p{};
    if (!button || !Centre(&button->GetNode(), p) || !OnScreen(p)) {
        Skip(action, "no character's details are open");
        co_return;
    }
    // A click on a disabled button would have no effect and leave no trace, so the action is
    // logged as skipped with the reason instead.
    if (!button->Interactive()) {
        Skip(action, action.kind == Kind::LevelUp ? "level-up is not possible now" : "reset is not possible now");
        co_return;
    }
    // Kept from before the click, because the popup may close or show someone else by the time the
    // result is read.
    Engine::Handle<Characters::Common::Character> shown(UI::Popups::CharDetailPopup::ShowingCharacter());
    co_await Click(p);
    // Level and experience are read after the click's three frames, so they show the state it left
    // behind. If the character is gone by then, nothing is logged.
    if (Characters::Common::Character* c = shown.Get())
        Event({{"type", action.kind == Kind::LevelUp ? "level up" : "reset"}, {"id", c->charId}, {"row", c->Row()},
               {"level", c->stats->Level()}, {"exp", UI::Counter::ExpCounterPopup::Count()}});
}

// Works in stages: check the ally and the piece, open the inventory, turn to the piece's page,
// check again, then drag the piece onto the ally. Frames pass between the stages, so what was
// found earlier is looked up again before it is used.
Engine::Routine BattleScriptRunner::EquipPiece(const BattleScript::Action& action) {
    using Characters::Common::Equipment;
    UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Instance();
    Characters::Common::Ally* ally = AllyOn(action.row, action.col);
    Vec2 target{};
    if (!ally || !ClickAreaPoint(*ally, target) || !OnScreen(target)) {
        Skip(action, "no ally on the screen at that cell");
        co_return;
    }
    // Takes the first piece with the wanted id that lies in the inventory and is not in flight.
    // Called again after each wait, since a piece found earlier may have been moved or used.
    auto findPiece = [&action, inventory]() -> Equipment* {
        if (!inventory) return nullptr;
        for (Equipment* e : inventory->Pieces())
            if (e->equipId() == action.piece && !e->isInFlight && e->state == Characters::Common::EquipmentState::InInventory)
                return e;
        return nullptr;
    };
    if (!findPiece()) {
        Skip(action, "no " + action.piece + " in the inventory");
        co_return;
    }
    // The ally may die while the inventory opens and its pages turn; the handle tells, where the
    // plain pointer could not.
    Engine::Handle<Characters::Common::Ally> wearer(ally);
    // The bag button opens the inventory; the arrows turn to the piece's page.
    Vec2 p{};
    if (!inventory->isShowing() || inventory->IsHiding()) {
        Engine::Node* bag = Engine::FindNode("InventoryButton");
        if (!bag || !Centre(bag, p)) {
            Skip(action, "no inventory button on the screen");
            co_return;
        }
        co_await Click(p);
        // Gives the popup 0.6 seconds on the run's clock to open before positions in it are
        // measured.
        const double until = _clock + 0.6;
        while (_clock < until) co_await Engine::NextFrame();
    }
    // One click turns one page towards the piece: with the piece on page 3 and page 1 showing, the
    // next button is clicked twice. The loop also ends when the piece or the arrow is missing, and
    // the limit of 64 keeps it finite if a click does not turn the page.
    for (int turns = 0; turns < 64; ++turns) {
        Equipment* piece = findPiece();
        int page = -1, slot = -1;
        if (!piece || !inventory->Find(piece, page, slot) || page == inventory->CurrentPage()) break;
        Engine::Ui::Button* arrow =
            page > inventory->CurrentPage() ? inventory->nextButton.Get() : inventory->lastButton.Get();
        if (!arrow || !Centre(&arrow->GetNode(), p)) break;
        co_await Click(p);
    }
    Equipment* piece = findPiece();
    int page = -1, slot = -1;
    // Covers the ways the loop above can end without success and takes both points anew, as the
    // ally may have moved since the first look.
    if (!piece || !inventory->Find(piece, page, slot) || page != inventory->CurrentPage() ||
        !Centre(&piece->GetNode(), p) || !OnScreen(p) || !wearer || !ClickAreaPoint(*wearer, target)) {
        Skip(action, "the piece or the ally is no longer on the screen");
        co_return;
    }
    const int before = wearer->equipManager->EquipCount();
    Engine::Handle<Equipment> dragged(piece);
    co_await Drag(p, target);
    // Judged by the number of pieces the ally wears: from 1 to 2 means worn, while an unchanged 1
    // means refused. An ally that is gone after the drag is also logged as refused.
    const bool worn = wearer && wearer->equipManager->EquipCount() > before;
    Event({{"type", "equip"}, {"piece", action.piece}, {"row", action.row}, {"col", action.col},
           {"result", worn ? "worn" : "refused"}});
    Engine::Log::Info("BattleScript: {} onto the ally on cell {} {}: {}", action.piece, action.row, action.col,
                      worn ? "worn" : "refused");
}

// Clicks the first slot in the open popup that holds a piece with this id. Taking the piece off is
// left to the game; if it does so, OnEquipRemovedFromCharacter logs "piece back".
Engine::Routine BattleScriptRunner::UnequipPiece(const BattleScript::Action& action) {
    UI::Popups::CharDetailPopup* popup = ShownDetails();
    Vec2 p{};
    const UI::Components::EquipSlot* place = nullptr;
    if (popup)
        for (const auto& ref : popup->equipSlots)
            if (const UI::Components::EquipSlot* s = ref.Get(); s && !s->IsEmpty() && s->CurrentEquipment() &&
                                                               s->CurrentEquipment()->equipId() == action.piece) {
                place = s;
                break;
            }
    if (!place || !Centre(&place->GetNode(), p) || !OnScreen(p)) {
        // The popup's state tells the two failures apart: nothing is open, or the open character
        // does not wear the piece.
        Skip(action, popup ? "the shown character wears no " + action.piece : "no character's details are open");
        co_return;
    }
    co_await Click(p);
}

// Lists the inventory and the living allies that wear at least one piece; an ally without any is
// left out rather than given an empty list. Row and col are -1 for an ally that stands on no cell.
Json BattleScriptRunner::EquipmentSample() {
    Json out = Json::object();
    const auto* inventory = UI::Menu::InventoryPopup::Instance();
    out["inventory"] = inventory ? PieceIds(inventory->Pieces()) : Json::array();
    Json allies = Json::array();
    if (auto* pools = Commons::Tools::PoolManager::Instance())
        for (const auto& h : pools->ActiveAllies()) {
            auto* c = dynamic_cast<Characters::Common::Character*>(h.Get());
            if (!c || c->isDeath() || !c->equipManager || c->equipManager->EquipCount() == 0) continue;
            const UI::Cell* cell = c->currentCell.Get();
            allies.push_back({{"id", c->charId},
                              {"row", cell ? cell->row : -1},
                              {"col", cell ? cell->col : -1},
                              {"pieces", PieceIds(c->equipManager->EquipList())}});
        }
    out["allies"] = std::move(allies);
    return out;
}

// The announcement carries just the piece, so the entry names no wearer. For a scripted equip, the
// entry from EquipPiece gives the cell.
void BattleScriptRunner::OnEquipAddedToCharacter(Characters::Common::Equipment* equipment) {
    if (equipment) Event({{"type", "piece worn"}, {"piece", equipment->equipId()}});
}

void BattleScriptRunner::OnEquipRemovedFromCharacter(Characters::Common::Equipment* equipment) {
    if (equipment) Event({{"type", "piece back"}, {"piece", equipment->equipId()}});
}

Engine::Routine BattleScriptRunner::PressPanelButton(const BattleScript::Action& action) {
    auto* panel = FindInScene<Test::TestPanel>();
    if (!panel) {
        Skip(action, "no test panel in this scene");
        co_return;
    }
    // The key brings the panel up, so it is pressed only while the panel is hidden. Press and
    // release get a frame each, as with the mouse.
    if (!panel->IsShown()) {
        Engine::Input::InjectKey(Engine::Key::Backquote, true);
        co_await Engine::NextFrame();
        Engine::Input::InjectKey(Engine::Key::Backquote, false);
        co_await Engine::NextFrame();
    }
    Vec2 p;
    // A panel can be shown but still folded; a click on it opens it. Its buttons move during the
    // animation, so the wait has to end before their positions are measured.
    if (!panel->IsOpen() && Centre(&panel->GetNode(), p)) {
        co_await Click(p);
        while (panel->IsAnimating()) co_await Engine::NextFrame();
    }
    // The button is found by its node name below the panel's "Body", so the name in the script
    // must match the node's exactly.
    Engine::Node* root = Engine::FindNode("TestPanel");
    Engine::Node* button = nullptr;
    if (root)
        if (auto* body = root->Child("Body")) button = body->Child(action.button);
    if (!button || !Centre(button, p) || !OnScreen(p)) {
        Skip(action, "the test panel's " + action.button + " button is not on the screen");
        co_return;
    }
    co_await Click(p);
}

// Plays the two ways to remove an ally: click the remove button and then the cell, or drag the
// button onto the ally. With no ally on the cell the drag goes to the cell's own point, so the
// input is still played but no removal is logged.
Engine::Routine BattleScriptRunner::PerformRemove(const BattleScript::Action& action) {
    Vec2 button{}, target{};
    Engine::Ui::Button* remove = ButtonNamed("remove");
    if (!remove || !Centre(&remove->GetNode(), button) || !OnScreen(button)) {
        Skip(action, "no remove button on the screen");
        co_return;
    }
    UI::Cell* cell = UI::CellManager::GetCell(action.row, action.col);
    Characters::Common::Character* ally = cell ? cell->allyOwner.Get() : nullptr;
    // A drag lets go over the ally itself (its chest), a tap lands on the cell.
    const bool found = action.kind == Kind::RemoveDrag && ally
                           ? (target = Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint(ally->ChestPosition()), true)
                           : CellPoint(action.row, action.col, target);
    if (!found || !OnScreen(target)) {
        Skip(action, "the cell is not on the screen");
        co_return;
    }
    // Copied before the input, because the ally may no longer exist once it has been removed.
    const std::string card = ally ? ally->charId : std::string();
    if (action.kind == Kind::Remove) {
        co_await Click(button);
        co_await Click(target);
    } else {
        co_await Drag(button, target);
    }
    // Logged only if the cell held an ally before and is free right after the input. If the ally
    // is still there, no entry is made beyond the "action" one.
    if (!card.empty() && cell && !cell->allyOwner)
        Event({{"type", "removed"}, {"card", card}, {"row", action.row}, {"col", action.col}});
}

}  // namespace Manager
