#include "Manager/MonkeyRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <unistd.h>
#endif

#include "Commons/Wasted.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/DynamicUI.h"
#include "Manager/BattleInvariants.h"
#include "Manager/GameManager.h"
#include "Manager/SceneManager.h"
#include "Manager/Scenes/GameScene.h"
#include "UI/Buttons/MenuItemButton.h"
#include "UI/Popups/GameStatementPopup.h"
#include "UI/Popups/SettingPopup.h"
#include "app/App.h"
#include "core/CoreInternal.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "scenes/Scenes.h"
#include "ui/Button.h"
#include "ui/Group.h"
#include "ui/Pointer.h"
#include "ui/Rectangle.h"

namespace Manager {

using Engine::Vec2;

namespace {

constexpr int kProbeHidingFrames = 30;   // Esc or the close button starts the hide within this
constexpr int kProbeHiddenFrames = 120;  // and the popup is gone within this
constexpr int kDefeatAnswerAfter = 180;  // frames of the frozen defeat screen before it must answer
constexpr int kDefeatAnswerFrames = 90;
constexpr float kOffScreen = 40;         // random points may fall this far beyond the edges

template <class T>
T* FindInScene() {
    for (Engine::Node* root : Engine::SceneRoots())
        if (T* t = root->FindBelow<T>(true)) return t;
    return nullptr;
}

bool Centre(const Engine::Node& node, Vec2& out) {
    if (const auto* r = node.Find<Engine::Ui::Rectangle>()) {
        Engine::Vec3 c[4];
        r->WorldCorners(c);
        out = {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
        return true;
    }
    const Engine::Vec3 w = node.Position();
    out = Core::ToolKits::PositionConvert2D::WorldPointToScreenPoint({w.x, w.y});
    return true;
}

bool IsWithin(const Engine::Node* node, const Engine::Node* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

// A pointer at p would reach `node`: the nearest hit there is the node or inside it.
bool Reaches(Vec2 p, const Engine::Node& node) {
    static std::vector<Engine::Ui::Hit> hits;
    Engine::Ui::Pointer::HitAll(p, hits);
    return !hits.empty() && IsWithin(hits.front().node, &node);
}

void Walk(Engine::Node& node, std::vector<Engine::Component*>& out) {
    if (!node.IsActive()) return;
    for (size_t i = 0; i < node.ComponentCount(); ++i)
        if (Engine::Component* c = node.ComponentAt(i); c && c->IsActiveAndEnabled()) out.push_back(c);
    for (size_t i = 0; i < node.ChildCount(); ++i)
        if (Engine::Node* child = node.ChildAt(i)) Walk(*child, out);
}

Engine::Ui::Button* GearButton(const UI::Popups::SettingPopup* settings) {
    std::vector<UI::Buttons::MenuItemButton*> items;
    for (Engine::Node* root : Engine::SceneRoots()) root->FindAllBelow(items);
    for (auto* item : items)
        if (item->popup.Get() == settings) return item->GetNode().Find<Engine::Ui::Button>();
    return nullptr;
}

bool ChangingScene() {
    const SceneManager* scenes = SceneManager::Instance();
    return scenes && scenes->IsChangingScene();
}

}  // namespace

std::unique_ptr<MonkeyRunner::Report>& MonkeyRunner::ReportState() {
    static std::unique_ptr<Report> report = std::make_unique<Report>();
    return report;
}

MonkeyRunner* MonkeyRunner::Install(const Options& options) {
    auto& report = ReportState();
    report = std::make_unique<Report>();
    report->options = options;
    report->log = std::make_unique<Engine::LogCapture>();
    // The monkey prints warnings and errors itself, with their frame; the info lines of a long
    // run would bury them.
    Engine::Log::SetEcho(false);
    Engine::Node* node = Engine::Node::CreateRoot("[MonkeyRunner]");
    node->MakePersistent();
    auto* monkey = node->Add<MonkeyRunner>();
    // PCG32 on a stream of its own: the gestures never draw from the game's generator.
    monkey->_inc = (0x6d6f6e6b6579ULL << 1) | 1;
    monkey->_state = 0;
    monkey->Next();
    monkey->_state += uint64_t(uint32_t(options.seed)) * 0x9e3779b97f4a7c15ULL;
    monkey->Next();
    // Progress, not a result: standard output carries only the run's findings and samples.
    std::fprintf(stderr, "monkey: seed %d, %d frames%s%s\n", options.seed, options.frames,
                 options.stayInBattle ? ", kept in the battle" : "",
                 options.restarts > 0 ? (", " + std::to_string(options.restarts) + " restarts").c_str() : "");
    return monkey;
}

uint32_t MonkeyRunner::Next() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const auto rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
float MonkeyRunner::Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
int MonkeyRunner::Below(int n) { return n <= 1 ? 0 : int(Next() % uint32_t(n)); }

long MonkeyRunner::ResidentKiB() {
#if defined(__linux__)
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (statm >> size >> resident) return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
    return 0;
}

// ---- checks -------------------------------------------------------------------------------------

void MonkeyRunner::Fail(const std::string& what) {
    Report& r = *ReportState();
    if (!r.failure.empty()) return;
    r.failure = what;
    std::printf("monkey: FAILED at frame %d (seed %d): %s\n", r.frame, r.options.seed, what.c_str());
    std::printf("monkey: replay with: breadfront --headless --monkey %d --frames %d%s\n", r.options.seed, r.frame,
                r.options.stayInBattle ? " --stay-in-battle" : "");
    std::fflush(stdout);
    Engine::App::RequestExit();
}

void MonkeyRunner::CheckLog() {
    Report& r = *ReportState();
    if (!r.log) return;
    for (const auto& [level, text] : r.log->Lines()) {
        if (level == Engine::LogLevel::Info) continue;
        std::fprintf(stderr, "[%s] (frame %d) %s\n", level == Engine::LogLevel::Error ? "error" : "warning", r.frame,
                     text.c_str());
        if (level == Engine::LogLevel::Warning) ++r.warnings;
        else Fail("error logged: " + text);
    }
    std::fflush(stderr);
    r.log->Clear();
}

void MonkeyRunner::CheckPopups() {
    Report& r = *ReportState();
    Core::UI::DynamicUI* top = Core::UI::DynamicUI::TopEscapable();
    if (top && top != _lastTop.Get()) {
        ++r.popupsOpened;
        // Half the popups are closed again at once (Esc or their close button), the rest stay
        // open for the monkey to play inside them.
        if (Unit() < r.options.closeChance) _probeWanted = top;
    }
    _lastTop = top;
    if (!_probe) return;
    // A scene change takes its popups with it (and Esc waits while it runs).
    if (ChangingScene()) {
        _probe.reset();
        return;
    }
    Core::UI::DynamicUI* popup = _probe->popup.Get();
    if (!popup || !popup->isShowing()) {
        ++r.popupsClosed;
        _probe.reset();
        return;
    }
    const char* how = _probe->byEsc ? "Esc" : "its close button";
    if (r.frame > _probe->hidingBy && !popup->IsHiding()) {
        const Core::UI::DynamicUI* now = Core::UI::DynamicUI::TopEscapable();
        Fail("popup " + _probe->name + " did not start to close on " + how + " (the popup opened last is " +
             (now ? now->TypeName() + std::string(" ") + now->GetNode().Name() : std::string("none")) +
             (GameManager::IsPaused ? ", the battle is paused" : "") + (ChangingScene() ? ", the scene is changing" : "") +
             ", scene " + Engine::Scenes::Current() + ")");
    }
    else if (r.frame > _probe->hiddenBy)
        Fail("popup " + _probe->name + " was still on the screen after " + how);
}

void MonkeyRunner::TakeSample() {
    Report& r = *ReportState();
    Sample s;
    s.frame = r.frame;
    s.rssKiB = ResidentKiB();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    s.heapKiB = long(mallinfo2().uordblks / 1024);
#endif
    s.objects = Engine::CoreAccess::LiveObjectCount();
    r.samples.push_back(s);
    std::printf("monkey: sample %zu at frame %d (%.1f simulated minutes): resident %ld KiB, heap %ld KiB, %zu objects\n",
                r.samples.size(), s.frame, s.frame / 3600.0, s.rssKiB, s.heapKiB, s.objects);
    std::fflush(stdout);
}

// ---- the frame ----------------------------------------------------------------------------------

void MonkeyRunner::Update() {
    Report& r = *ReportState();
    ++r.frame;
    CheckLog();
    if (const std::string broken = BattleInvariants::Check(); !broken.empty()) Fail(broken);
    r.maxObjects = std::max(r.maxObjects, Engine::CoreAccess::LiveObjectCount());
    if (!r.failure.empty()) return;

    const std::string& scene = Engine::Scenes::Current();
    if (scene != _scene) {
        _scene = scene;
        ++r.scenes[scene];
    }
    Engine::Component* battle = GameManager::Instance();
    if (battle != _battle.Get()) {
        _battle = battle;
        _battleSince = r.frame;
        _restartAfter = 120 + Below(480);
        if (battle) ++r.battles;
    }
    // After each restart has settled, one memory sample.
    if (r.options.restarts > 0 && battle && r.frame - _battleSince == 60 && r.battles - 1 > _sampledBattle) {
        _sampledBattle = r.battles - 1;
        TakeSample();
        if (_sampledBattle >= r.options.restarts) {
            std::printf("monkey: %d restarts done\n", _sampledBattle);
            Engine::App::RequestExit();
            return;
        }
    }
    if (r.options.sampleEvery > 0 && r.frame % r.options.sampleEvery == 0) TakeSample();

    // The defeat screen must answer a click once it has been up a while.
    const Commons::Wasted* wasted = Commons::Wasted::Instance();
    const bool frozen = wasted && wasted->CurrentPhase() == Commons::Wasted::Phase::Frozen;
    if (!frozen) {
        if (_defeatClickBy >= 0 && wasted && wasted->CurrentPhase() == Commons::Wasted::Phase::Returning)
            ++r.defeatsAnswered;
        _frozenSince = -1;
        _defeatClickBy = -1;
    } else {
        if (_frozenSince < 0) _frozenSince = r.frame;
        if (_defeatClickBy >= 0 && r.frame > _defeatClickBy) Fail("the defeat screen did not answer a click");
    }

    CheckPopups();
    if (!r.failure.empty()) return;

    if (_step >= _plan.size()) {
        _plan.clear();
        _step = 0;
        Plan();
    }
    if (_step < _plan.size()) {
        for (const Op& op : _plan[_step]) Inject(op);
        ++_step;
    }
}

void MonkeyRunner::Inject(const Op& op) {
    using K = Op::Kind;
    switch (op.kind) {
        case K::MouseMove: Engine::Input::InjectMouseMove(op.p); break;
        case K::MouseButton: Engine::Input::InjectMouseButton(op.id, op.down); break;
        case K::TouchDown: Engine::Input::InjectTouchDown(op.id, op.p); break;
        case K::TouchMove: Engine::Input::InjectTouchMove(op.id, op.p); break;
        case K::TouchUp: Engine::Input::InjectTouchUp(op.id, op.p); break;
        case K::TouchCancel: Engine::Input::InjectTouchCancel(op.id); break;
        case K::Wheel: Engine::Input::InjectWheelNotches(op.value); break;
        case K::Key: Engine::Input::InjectKey(static_cast<Engine::Key>(op.id), op.down); break;
    }
}

// ---- choosing where to aim ----------------------------------------------------------------------

void MonkeyRunner::CollectTargets() {
    _targets.clear();
    _leaveButtons.clear();
    const Report& r = *ReportState();
    // Declining the first start's statement quits the game, which would end the run.
    if (auto* statement = FindInScene<UI::Popups::GameStatementPopup>())
        _leaveButtons.emplace_back(statement->cancelButton.Get());
    if (r.options.stayInBattle || r.options.restarts > 0) {
        if (auto* scene = FindInScene<Scenes::GameScene>()) _leaveButtons.emplace_back(scene->combatBackButton.Get());
        if (auto* settings = FindInScene<UI::Popups::SettingPopup>()) {
            _leaveButtons.emplace_back(settings->homeButton.Get());
            _leaveButtons.emplace_back(settings->restartButton.Get());
        }
    }
    std::vector<Engine::Component*> components;
    for (Engine::Node* root : Engine::SceneRoots()) Walk(*root, components);
    for (Engine::Component* c : components) {
        const auto* receiver = dynamic_cast<const Engine::Ui::PointerReceiver*>(c);
        if (!receiver || !receiver->AcceptsPointer()) continue;
        if (std::find(_leaveButtons.begin(), _leaveButtons.end(), Engine::Handle<Engine::Component>(c)) !=
            _leaveButtons.end())
            continue;
        Vec2 p;
        if (!Centre(c->GetNode(), p) || !Reaches(p, c->GetNode())) continue;
        _targets.push_back({p, c->TypeName()});
    }
}

bool MonkeyRunner::AvoidedAt(Vec2 p) const {
    for (const auto& h : _leaveButtons)
        if (const Engine::Component* c = h.Get(); c && Reaches(p, c->GetNode())) return true;
    return false;
}

Vec2 MonkeyRunner::RandomPoint() {
    const Vec2 s = Engine::Platform::ScreenSize();
    return {Unit() * (s.x + 2 * kOffScreen) - kOffScreen, Unit() * (s.y + 2 * kOffScreen) - kOffScreen};
}

// Four in five times a reachable target (a kind drawn first, so forty cells do not drown two
// buttons), else anywhere.
Vec2 MonkeyRunner::PickPoint(std::string* kind) {
    if (_targets.empty() || Unit() < 0.2f) {
        if (kind) *kind = "anywhere";
        // A few tries for a point that misses the buttons the monkey leaves alone.
        Vec2 p = RandomPoint();
        for (int tries = 0; tries < 8 && AvoidedAt(p); ++tries) p = RandomPoint();
        return p;
    }
    std::vector<std::string> kinds;
    for (const Target& t : _targets)
        if (std::find(kinds.begin(), kinds.end(), t.kind) == kinds.end()) kinds.push_back(t.kind);
    const std::string& k = kinds[size_t(Below(int(kinds.size())))];
    std::vector<const Target*> of;
    for (const Target& t : _targets)
        if (t.kind == k) of.push_back(&t);
    const Target* t = of[size_t(Below(int(of.size())))];
    if (kind) *kind = t->kind;
    // A little off the exact centre, as a finger lands.
    return t->p + Vec2{Unit() * 8 - 4, Unit() * 8 - 4};
}

// ---- gestures -----------------------------------------------------------------------------------

void MonkeyRunner::PlanTap(Vec2 p, bool touch) {
    using K = Op::Kind;
    if (touch) {
        const int id = _touchId++;
        _plan.push_back({{K::TouchDown, id, p}});
        for (int i = Below(3); i > 0; --i) _plan.push_back({});
        _plan.push_back({{K::TouchUp, id, p}});
    } else {
        _plan.push_back({{K::MouseMove, 0, p}});
        _plan.push_back({{K::MouseButton, 0, p, 0, true}});
        for (int i = Below(3); i > 0; --i) _plan.push_back({});
        _plan.push_back({{K::MouseButton, 0, p, 0, false}});
    }
    _plan.push_back({});
}

void MonkeyRunner::PlanDrag(Vec2 from, Vec2 to, bool touch, int steps) {
    using K = Op::Kind;
    const int id = _touchId++;
    if (touch) {
        _plan.push_back({{K::TouchDown, id, from}});
    } else {
        _plan.push_back({{K::MouseMove, 0, from}});
        _plan.push_back({{K::MouseButton, 0, from, 0, true}});
    }
    for (int i = 1; i <= steps; ++i) {
        const Vec2 p = from + (to - from) * (float(i) / float(steps));
        _plan.push_back({{touch ? K::TouchMove : K::MouseMove, touch ? id : 0, p}});
    }
    // Now and then the platform takes a finger away mid-drag.
    if (touch && Unit() < 0.1f) _plan.push_back({{K::TouchCancel, id, to}});
    else if (touch) _plan.push_back({{K::TouchUp, id, to}});
    else _plan.push_back({{K::MouseButton, 0, to, 0, false}});
    _plan.push_back({});
}

void MonkeyRunner::PlanPinch() {
    using K = Op::Kind;
    const Vec2 c = PickPoint();
    const float from = 40 + Unit() * 300, to = 40 + Unit() * 300;
    const float angle = Unit() * 6.2831853f;
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    const int a = _touchId++, b = _touchId++;
    _plan.push_back({{K::TouchDown, a, c - dir * from}, {K::TouchDown, b, c + dir * from}});
    const int steps = 4 + Below(16);
    for (int i = 1; i <= steps; ++i) {
        const float d = from + (to - from) * (float(i) / float(steps));
        _plan.push_back({{K::TouchMove, a, c - dir * d}, {K::TouchMove, b, c + dir * d}});
    }
    // Fingers lift together or one after the other.
    if (Unit() < 0.5f) {
        _plan.push_back({{K::TouchUp, a, c - dir * to}, {K::TouchUp, b, c + dir * to}});
    } else {
        _plan.push_back({{K::TouchUp, a, c - dir * to}});
        _plan.push_back({{K::TouchMove, b, c + dir * (to * 0.5f)}});
        _plan.push_back({{K::TouchUp, b, c + dir * (to * 0.5f)}});
    }
    _plan.push_back({});
}

void MonkeyRunner::PlanWheel() {
    using K = Op::Kind;
    const Vec2 p = PickPoint();
    _plan.push_back({{K::MouseMove, 0, p}});
    for (int i = 1 + Below(6); i > 0; --i) {
        // Whole notches from a mouse, fractions from a trackpad.
        const float notches = Unit() < 0.7f ? float(Below(7) - 3) : Unit() * 2 - 1;
        _plan.push_back({{K::Wheel, 0, p, notches}});
    }
    _plan.push_back({});
}

void MonkeyRunner::PlanKey(int key) {
    using K = Op::Kind;
    _plan.push_back({{K::Key, key, {}, 0, true}});
    for (int i = Below(4); i > 0; --i) _plan.push_back({});
    _plan.push_back({{K::Key, key, {}, 0, false}});
    _plan.push_back({});
}

void MonkeyRunner::PlanLongPress() {
    using K = Op::Kind;
    const Vec2 p = PickPoint();
    const bool touch = Unit() < 0.5f;
    const int id = _touchId++;
    if (touch) _plan.push_back({{K::TouchDown, id, p}});
    else _plan.push_back({{K::MouseMove, 0, p}, {K::MouseButton, 0, p, 0, true}});
    for (int i = 30 + Below(60); i > 0; --i) _plan.push_back({});
    if (touch) _plan.push_back({{K::TouchUp, id, p}});
    else _plan.push_back({{K::MouseButton, 0, p, 0, false}});
    _plan.push_back({});
}

void MonkeyRunner::PlanIdle(int frames) {
    for (int i = 0; i < frames; ++i) _plan.push_back({});
}

// Closes the popup the monkey just opened, with Esc or its close button.
bool MonkeyRunner::PlanProbe() {
    // A player closes what is on the screen: first the input stops for a moment, so a popup that
    // the last gesture began to open (its show starts a frame later) is up before Esc is pressed.
    if (!_probeSettled) {
        _probeSettled = true;
        PlanIdle(20);
        return true;
    }
    // Esc closes the popup opened last: one opened over the wanted one since is the one to close.
    Core::UI::DynamicUI* popup = _probeWanted.Get();
    if (popup && Core::UI::DynamicUI::TopEscapable() != popup) popup = Core::UI::DynamicUI::TopEscapable();
    if (!popup || !popup->isShowing() || popup->IsHiding() || Commons::Wasted::IsPlayingNow() || ChangingScene()) {
        _probeWanted = {};
        _probeSettled = false;
        return false;
    }
    const Report& r = *ReportState();
    std::optional<Probe> probe{Probe{}};  // (not in_place: clang 14 cannot default-construct a nested struct with member initialisers there)
    probe->popup = popup;
    probe->name = popup->TypeName();
    Vec2 p;
    Engine::Node* close = nullptr;
    std::vector<Engine::Ui::Button*> buttons;
    popup->GetNode().FindAllBelow(buttons);
    for (Engine::Ui::Button* b : buttons)
        if (b->GetNode().Name() == "CloseButton" && b->Interactive() && Centre(b->GetNode(), p) &&
            Reaches(p, b->GetNode()))
            close = &b->GetNode();
    // A popup still flying in moves its close button away under the finger: a player waits for
    // it to stop, and so does the monkey (Esc needs no aim).
    if (close && (!_probeSteady || p != _probeAt) && _probeWaits++ < 120) {
        _probeAt = p;
        _probeSteady = true;
        PlanIdle(1);
        return true;
    }
    _probeWanted = {};
    const bool steady = _probeWaits <= 120;
    _probeSteady = false;
    _probeSettled = false;
    _probeWaits = 0;
    probe->byEsc = !close || !steady || Unit() < 0.5f;
    if (probe->byEsc) PlanKey(int(Engine::Key::Escape));
    else PlanTap(p, Unit() < 0.3f);
    probe->hidingBy = r.frame + int(_plan.size()) + kProbeHidingFrames;
    probe->hiddenBy = r.frame + int(_plan.size()) + kProbeHiddenFrames;
    _probe = std::move(probe);
    ++ReportState()->gestures[_probe->byEsc ? "close popup (Esc)" : "close popup (button)"];
    return true;
}

// The restart of the soak: the settings' gear, then their restart button once they are up.
bool MonkeyRunner::PlanRestart() {
    const Report& r = *ReportState();
    if (r.options.restarts <= 0 || !GameManager::Instance() || ChangingScene() || Commons::Wasted::IsPlayingNow())
        return false;
    if (r.frame - _battleSince < _restartAfter) return false;
    auto* settings = FindInScene<UI::Popups::SettingPopup>();
    if (!settings) return false;
    Vec2 p;
    if (settings->isShowing() && !settings->IsHiding()) {
        Engine::Ui::Button* restart = settings->restartButton.Get();
        if (!restart || !Centre(restart->GetNode(), p) || !Reaches(p, restart->GetNode())) return false;
        PlanTap(p, false);
        PlanIdle(30);
        ++ReportState()->gestures["restart"];
        return true;
    }
    Engine::Ui::Button* gear = GearButton(settings);
    if (!gear || !Centre(gear->GetNode(), p) || !Reaches(p, gear->GetNode())) return false;
    PlanTap(p, false);
    PlanIdle(40);  // the settings fly in
    return true;
}

bool MonkeyRunner::PlanDefeatAnswer() {
    const Report& r = *ReportState();
    if (_frozenSince < 0 || _defeatClickBy >= 0 || r.frame - _frozenSince < kDefeatAnswerAfter) return false;
    // Anywhere on the screen (not beyond its edges, where no window takes a click).
    const Vec2 size = Engine::Platform::ScreenSize();
    PlanTap({Unit() * size.x, Unit() * size.y}, Unit() < 0.5f);
    _defeatClickBy = r.frame + int(_plan.size()) + kDefeatAnswerFrames;
    ++ReportState()->gestures["answer the defeat screen"];
    return true;
}

void MonkeyRunner::Plan() {
    Report& r = *ReportState();
    if (_probe) {  // waiting for the popup to go
        PlanIdle(1);
        return;
    }
    if (PlanDefeatAnswer() || (_probeWanted && PlanProbe()) || PlanRestart()) return;
    CollectTargets();
    // The soak keeps a battle going: a start button on the screen is pressed.
    if (r.options.stayInBattle || r.options.restarts > 0)
        if (auto* scene = FindInScene<Scenes::GameScene>()) {
            Vec2 p;
            Engine::Ui::Button* start = scene->combatStartButton.Get();
            if (start && start->Interactive() && Centre(start->GetNode(), p) && Reaches(p, start->GetNode()) &&
                Unit() < 0.5f) {
                ++r.gestures["start the battle"];
                PlanTap(p, false);
                return;
            }
        }
    struct Choice {
        const char* name;
        int weight;
    };
    static constexpr Choice kChoices[] = {{"tap", 30},  {"touch tap", 10}, {"drag", 15}, {"touch drag", 8},
                                          {"pinch", 5}, {"wheel", 8},      {"key", 4},   {"long press", 4},
                                          {"idle", 14}, {"hover", 2}};
    int total = 0;
    for (const Choice& c : kChoices) total += c.weight;
    int pick = Below(total);
    size_t i = 0;
    while (pick >= kChoices[i].weight) pick -= kChoices[i++].weight;
    const std::string name = kChoices[i].name;
    ++r.gestures[name];
    std::string kind;
    if (name == "tap" || name == "touch tap") {
        const Vec2 p = PickPoint(&kind);
        ++r.targets[kind];
        PlanTap(p, name == "touch tap");
    } else if (name == "drag" || name == "touch drag") {
        const Vec2 from = PickPoint(&kind);
        ++r.targets[kind];
        PlanDrag(from, PickPoint(), name == "touch drag", 3 + Below(20));
    } else if (name == "pinch") {
        PlanPinch();
    } else if (name == "wheel") {
        PlanWheel();
    } else if (name == "key") {
        PlanKey(Below(int(Engine::Key::Count)));
    } else if (name == "long press") {
        PlanLongPress();
    } else if (name == "hover") {
        const Vec2 from = PickPoint(), to = PickPoint();
        for (int s = 1; s <= 10; ++s) _plan.push_back({{Op::Kind::MouseMove, 0, from + (to - from) * (s / 10.0f)}});
    } else {
        PlanIdle(5 + Below(120));
    }
}

// ---- the end ------------------------------------------------------------------------------------

int MonkeyRunner::Conclude() {
    Report& r = *ReportState();
    // Errors logged while the loop tore everything down count as well.
    if (r.log) {
        for (const auto& [level, text] : r.log->Lines())
            if (level == Engine::LogLevel::Error && r.failure.empty()) {
                r.failure = "error logged at the end: " + text;
                std::printf("monkey: FAILED at the end (seed %d): %s\n", r.options.seed, text.c_str());
            }
        r.log.reset();
    }
    std::printf("monkey: %d frames, seed %d; battles %d, popups opened %d, closed on demand %d, defeat screens "
                "answered %d, warnings %d, most live objects %zu\n",
                r.frame, r.options.seed, r.battles, r.popupsOpened, r.popupsClosed, r.defeatsAnswered, r.warnings,
                r.maxObjects);
    std::string line;
    for (const auto& [k, n] : r.gestures) line += " " + k + "=" + std::to_string(n);
    std::printf("monkey: gestures%s\n", line.c_str());
    line.clear();
    for (const auto& [k, n] : r.targets) line += " " + k + "=" + std::to_string(n);
    std::printf("monkey: aimed at%s\n", line.c_str());
    line.clear();
    for (const auto& [k, n] : r.scenes) line += " " + k + "=" + std::to_string(n);
    std::printf("monkey: scenes entered%s\n", line.c_str());
    const size_t base = size_t(std::max(0, r.options.warmupSamples));
    if (r.samples.size() > base) {
        const Sample& first = r.samples[base];
        const Sample& last = r.samples.back();
        const double growth = first.rssKiB > 0 ? double(last.rssKiB - first.rssKiB) / double(first.rssKiB) : 0;
        std::printf("monkey: resident %ld KiB at sample %zu -> %ld KiB at sample %zu (%+.2f %%); heap %ld -> %ld KiB; "
                    "objects %zu -> %zu\n",
                    first.rssKiB, base + 1, last.rssKiB, r.samples.size(), growth * 100, first.heapKiB, last.heapKiB,
                    first.objects, last.objects);
#if defined(__SANITIZE_ADDRESS__)
        // The address checker holds freed memory back in its quarantine until that is full, so the
        // resident size climbs for a long while with no leak: leaks are its own report's job there.
        constexpr bool judgeGrowth = false;
        if (r.options.maxGrowth > 0) std::printf("monkey: growth not judged under the address checker\n");
#else
        constexpr bool judgeGrowth = true;
#endif
        if (judgeGrowth && r.options.maxGrowth > 0 && growth > r.options.maxGrowth && r.failure.empty()) {
            r.failure = "memory grew";
            std::printf("monkey: FAILED: the resident size grew by %.2f %%, more than %.2f %%\n", growth * 100,
                        r.options.maxGrowth * 100);
        }
    }
    // Every restart builds the same battle afresh: the live objects sampled after each restart come
    // back to the same count. Caches fill once as things are first used (a step, early), so the
    // second half of the restarts must not grow: a leak per restart shows there as a slope.
    if (r.options.restarts > 0 && r.samples.size() > base && r.failure.empty()) {
        const size_t from = std::max(base, r.samples.size() / 2);
        const size_t first = r.samples[from].objects, last = r.samples.back().objects;
        // A short run may still catch a cache filling in its second half: it is judged loosely.
        const size_t slack = r.options.restarts >= 40 ? first / 100 : first / 20;
        if (last > first + slack) {
            r.failure = "objects grew";
            std::printf("monkey: FAILED: the live objects grew from %zu to %zu across the restarts\n", first, last);
        }
    }
    if (r.options.restarts > 0 && r.battles - 1 < r.options.restarts && r.failure.empty()) {
        r.failure = "too few restarts";
        std::printf("monkey: FAILED: only %d of %d restarts happened\n", r.battles - 1, r.options.restarts);
    }
    std::printf("monkey: %s\n", r.failure.empty() ? "ok" : "FAILED");
    std::fflush(stdout);
    return r.failure.empty() ? 0 : 1;
}

}  // namespace Manager
