#pragma once
// The monkey: random taps, drags, pinches, wheel turns and key presses across every scene and
// popup, fed through the engine's input injection like a player's mouse and fingers, with the
// battle's invariants checked after every frame. Most gestures aim at what the live scene offers
// (every button, card, cell and ally that a pointer at its centre would reach); the rest land
// anywhere, a little beyond the screen's edges too. The gestures come from their own generator
// seeded by the run's seed, and the game's own random stream is seeded by it as well, so a seed
// and a frame count replay a run exactly.
//
// A run fails at the first frame where an error is logged, an invariant breaks, or a popup the
// monkey opened does not close on Esc or its close button; the seed and the frame are printed.
// The same runner soaks: kept inside the battle (it never presses the buttons that leave it), it
// samples the resident memory every simulated minute, or it restarts the battle through the
// settings a given number of times and samples after each restart.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Core.h"
#include "log/Log.h"

namespace Core::UI {
class DynamicUI;
}

namespace Manager {

class MonkeyRunner : public Engine::Component {
    BF_COMPONENT(MonkeyRunner)
public:
    struct Options {
        int32_t seed = 1;
        int frames = 0;               // the run's length (the loop ends it); 0 with restarts
        bool stayInBattle = false;    // never press back, home or restart (the soak)
        int restarts = 0;             // restart the battle this many times, then end the run
        int sampleEvery = 0;          // frames between memory samples (0: none)
        double maxGrowth = 0;         // > 0: fail when the resident size grows by more than this
        int warmupSamples = 2;        // samples before the one growth is measured from
        float closeChance = 0.5f;     // how often a popup the monkey opened is closed at once
    };

    struct Sample {
        int frame = 0;
        long rssKiB = 0;
        long heapKiB = 0;             // bytes in use by malloc, where the C library tells
        size_t objects = 0;           // live nodes and components
    };

    // What a run did, kept after the runner itself is gone (the loop's end destroys every object).
    struct Report {
        Options options;
        int frame = 0;
        std::string failure;          // the first failure, empty while all holds
        std::map<std::string, int> gestures, targets, scenes;
        int popupsOpened = 0, popupsClosed = 0, defeatsAnswered = 0, battles = 0, warnings = 0;
        size_t maxObjects = 0;
        std::vector<Sample> samples;
        std::unique_ptr<Engine::LogCapture> log;
    };

    // A persistent root node running the monkey with these options; its log capture starts now.
    static MonkeyRunner* Install(const Options& options);
    // After the loop: reports what the run did (errors logged during teardown count too) and
    // returns the program's exit code, 0 when every check held, else 1.
    static int Conclude();
    static const Report& Result() { return *ReportState(); }

    void Update() override;

    // The resident set of this process now, in KiB (0 where unknown).
    static long ResidentKiB();

private:
    struct Op {
        enum class Kind { MouseMove, MouseButton, TouchDown, TouchMove, TouchUp, TouchCancel, Wheel, Key } kind;
        int id = 0;
        Engine::Vec2 p{};
        float value = 0;
        bool down = false;
    };
    using Frame = std::vector<Op>;
    struct Target {
        Engine::Vec2 p{};
        std::string kind;
    };
    struct Probe {
        Engine::Handle<Core::UI::DynamicUI> popup;
        std::string name;
        int hidingBy = 0;  // the frame by which it must be hiding
        int hiddenBy = 0;  // and by which it must be gone
        bool byEsc = false;
    };

    static std::unique_ptr<Report>& ReportState();
    void Fail(const std::string& what);
    void CheckLog();
    void CheckPopups();
    void TakeSample();
    void Inject(const Op& op);

    uint32_t Next();
    float Unit();
    int Below(int n);

    void CollectTargets();
    Engine::Vec2 RandomPoint();
    bool AvoidedAt(Engine::Vec2 p) const;  // a pointer there would reach a button left alone
    Engine::Vec2 PickPoint(std::string* kind = nullptr);
    void Plan();
    void PlanTap(Engine::Vec2 p, bool touch);
    void PlanDrag(Engine::Vec2 from, Engine::Vec2 to, bool touch, int steps);
    void PlanPinch();
    void PlanWheel();
    void PlanKey(int key);
    void PlanLongPress();
    void PlanIdle(int frames);
    bool PlanProbe();
    bool PlanRestart();
    bool PlanDefeatAnswer();

    uint64_t _state = 0, _inc = 1;
    std::vector<Frame> _plan;
    size_t _step = 0;
    std::vector<Target> _targets;
    std::vector<Engine::Handle<Engine::Component>> _leaveButtons;
    Engine::Handle<Core::UI::DynamicUI> _lastTop;
    Engine::Handle<Core::UI::DynamicUI> _probeWanted;
    std::optional<Probe> _probe;
    Engine::Vec2 _probeAt{};   // where the close button was on the last look
    bool _probeSteady = false;
    int _probeWaits = 0;
    bool _probeSettled = false;
    Engine::Handle<Engine::Component> _battle;  // the battle manager last seen
    int _battleSince = 0;                       // the frame it appeared
    int _restartAfter = 0;                      // frames of play before the next restart
    int _frozenSince = -1;                      // the frame the defeat screen froze
    int _defeatClickBy = -1;                    // the frame by which the defeat screen must answer
    int _sampledBattle = -1;                    // restarts sampled so far
    int _touchId = 10;
    std::string _scene;
};

}  // namespace Manager
