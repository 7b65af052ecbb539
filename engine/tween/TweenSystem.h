#pragma once
// Internal to the tween facility: the pooled tween and sequence records and the stepping shared by
// top-level tweens and sequences. Nothing outside engine/tween includes this.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tween/Sequence.h"
#include "tween/Tween.h"

namespace Engine::Detail {

// Slots live in fixed-size chunks, so a record never moves while a callback grows the pool.
template <class T>
class ChunkedPool {
public:
    static constexpr uint32_t kChunk = 256;
    T& operator[](uint32_t i) { return _chunks[i / kChunk][i % kChunk]; }
    uint32_t Size() const { return uint32_t(_chunks.size()) * kChunk; }
    void GrowTo(uint32_t count) {
        while (Size() < count) _chunks.push_back(std::make_unique<T[]>(kChunk));
    }

private:
    std::vector<std::unique_ptr<T[]>> _chunks;
};

// A node (or component) the tween lives and dies with.
struct TweenLink {
    uint32_t slot = 0, gen = 0, epoch = 0;
    bool component = false;
};
constexpr int kMaxLinks = 4;

enum class TweenState : uint8_t { Free, Playing, Paused, Done };
enum class TweenKind : uint8_t { Lerp, Bump, Call };
enum class TargetKind : uint8_t { None, Position, LocalPosition, LocalScale, Rotation, LocalRotation, Generic };

// Field order matters: stepping touches the first few cache lines only (state, timing, values,
// the accessor and OnStep); links, the curve and OnDone are read when present or at the end.
struct alignas(64) TweenRecord {
    uint32_t gen = 1;
    TweenState state = TweenState::Free;
    TweenKind kind = TweenKind::Lerp;
    TargetKind target = TargetKind::None;
    Ease ease = kDefaultEase;
    LoopMode mode = LoopMode::Restart;
    uint8_t axes = 7;
    uint8_t count = 0;  // floats animated
    uint8_t linkCount = 0;
    bool hasTargetNode = false;  // links[0] is the animated node
    bool started = false;        // start value captured
    bool unscaled = false, relative = false, keep = false;
    bool useCurve = false;
    int loops = 1;
    float duration = 0, delay = 0;
    float invDuration = 0;
    double elapsed = 0;
    double loopStart = 0;  // the loop that `elapsed` was last in, so stepping needs no division
    int64_t loopIndex = 0;
    float start[4] = {}, end[4] = {};
    TweenAccessor access;
    Callback onStep;
    uint32_t self = 0;           // own slot index
    uint32_t sequence = 0;       // owning sequence slot + 1, 0 at top level
    float oscillations = 0, elasticity = 0;
    float given[4] = {};         // the end as passed (before Relative), or a bump's amplitude
    TweenLink links[kMaxLinks];
    Curve curve;
    Callback onDone;
};

struct SequenceEntry {
    float at = 0, length = 0;
    uint32_t slot = 0, gen = 0;  // the tween; gen 0 for a call
    uint32_t id = 0;             // stable across insertions, to find the entry after a callback
    Callback call;
    bool finished = false;       // forward pass: reached its end; backward pass: rewound
};

struct SequenceRecord {
    uint32_t self = 0;
    uint32_t gen = 1;
    TweenState state = TweenState::Free;
    LoopMode mode = LoopMode::Restart;
    bool unscaled = false, keep = false;
    uint8_t linkCount = 0;
    int loops = 1, loopIndex = 0;
    float duration = 0, lastThenAt = 0;
    double time = 0, prev = -1;  // time within the current pass; prev < 0: the pass has not begun
    std::vector<SequenceEntry> entries;  // sorted by start time, stable
    uint32_t nextId = 1, version = 0;    // version: bumped whenever entries are inserted
    TweenLink links[kMaxLinks];
    Callback onStep, onDone;
};

struct ActiveEntry {
    uint32_t slot, gen;
};

struct TweenWorld {
    ChunkedPool<TweenRecord> tweens;
    ChunkedPool<SequenceRecord> sequences;
    std::vector<uint32_t> freeTweens, freeSequences;
    std::vector<ActiveEntry> active, activeSequences;
    int liveTweens = 0, liveSequences = 0;
    uint32_t tweenCapacity = 0, sequenceCapacity = 0;
    bool warnedThisScene = false;
    bool initialised = false;
};
extern TweenWorld g_tweenWorld;
inline TweenWorld& World() { return g_tweenWorld; }
void EnsureWorld();  // pre-sizes the pools on first use

void EnsureHooks();
TweenRecord* FindTween(uint32_t slot, uint32_t gen);
SequenceRecord* FindSequence(uint32_t slot, uint32_t gen);
void FreeTween(uint32_t slot);
void FreeSequence(uint32_t slot);
bool AddLink(TweenLink* links, uint8_t& count, Node* node, Component* component, const char* what);
bool LinksAlive(const TweenLink* links, uint8_t count);
// Links and the persistent test used at scene teardown.
bool LinkPersistent(const TweenLink& link);
float SanitizeDuration(float seconds, const char* what);

// Tween evaluation, shared with sequences. EvaluateAt applies the value at `time` (delay
// included) and fires OnStep; returns true when that time is at or past the tween's end. The
// record may be killed by the callbacks: callers re-check the generation.
bool EvaluateTween(uint32_t slot, double time);
double TweenLength(const TweenRecord& t);  // delay + all loops; endless counts once
// Fires OnDone (guarded). Returns false if the tween was killed or restarted by it.
void FireDone(uint32_t slot, uint32_t gen);
void StepSequence(uint32_t slot, float dt);
void CompleteSequence(uint32_t slot);
void ApplyTweenStart(uint32_t slot);
// Lands on the final value (endless: the end value) and fires OnStep. False if the tween died.
bool ApplyTweenEnd(uint32_t slot);
void GrowSequencePool(uint32_t capacity);  // overflow growth, with the once-per-scene warning
void KillSequenceChildren(SequenceRecord& s);
const Node* ContextNode(const TweenLink* links, uint8_t count);

}  // namespace Engine::Detail
