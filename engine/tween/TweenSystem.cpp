/*
 * Animates node properties and generic values over time, using tween records kept in a pool and
 * named by slot and generation. A public call takes a record through NewTween and returns a
 * handle; later handle calls look it up again and do nothing once the generation has moved on.
 * Each tween phase, StepTweens advances top-level tweens, then sequences; EvaluateTween turns time
 * into a value, and Apply writes it and fires OnStep. Callbacks may kill, restart or create
 * tweens, so code that continues after one re-checks the generation it saved. Freed entries stay
 * in the active lists until Compact runs after stepping.
 */
#include "tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorBoundary.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "time/Time.h"

namespace Engine::Detail {
namespace {
// Starting pool sizes, and also the sizes OnReset goes back to.
constexpr uint32_t kDefaultTweens = 2024;
constexpr uint32_t kDefaultSequences = 512;
constexpr float kTwoPi = 6.28318530717958647692f;

// The slot whose value is being computed and written: killing it from its own setter or curve
// must not destroy the callable that is running, so FreeTween leaves those for the slot's reuse.
uint32_t g_evaluating = UINT32_MAX;
struct EvaluatingScope {
    // Holds the outer slot, because a setter can itself cause another tween to be evaluated, for
    // example by calling Restart on it. The destructor puts the outer slot back, also when an
    // exception unwinds.
    uint32_t saved;
    explicit EvaluatingScope(uint32_t slot) : saved(g_evaluating) { g_evaluating = slot; }
    ~EvaluatingScope() { g_evaluating = saved; }
};

// Like GuardedCall, but the node path for the log is only looked up when something threw: the
// lookup is not free and this runs for every tween every frame.
template <class F>
bool Guarded(const TweenLink* links, uint8_t count, const char* what, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        // A bare throw passes on the original exception with its own type, and in that mode
        // nothing is logged here.
        if (Config::rethrowGameErrors) throw;
        ReportGameError(ContextNode(links, count), what, e.what());
    } catch (...) {
        if (Config::rethrowGameErrors) throw;
        ReportGameError(ContextNode(links, count), what, "unknown exception");
    }
    return false;
}

// A slot number alone proves nothing, since slots are reused. The generation ties the check to one
// life of the record, and the state test rejects a slot that is waiting in the free list.
bool Alive(const TweenRecord& t, uint32_t gen) { return t.gen == gen && t.state != TweenState::Free; }
bool Alive(const SequenceRecord& s, uint32_t gen) { return s.gen == gen && s.state != TweenState::Free; }

// Generation 0 is reserved for the empty handle, which FindTween and FindSequence reject, so the
// wrap goes from UINT32_MAX to 1.
uint32_t NextGen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

// Runs a stored callback without letting the callback destroy itself: it is moved out for the
// call and put back only if its record is still the same life and nobody installed a new one.
template <class Rec>
bool InvokeStored(Rec& rec, uint32_t gen, Callback Rec::*member, const char* what) {
    // No callback counts as success. A false result means the callback threw, and Apply ends the
    // tween on it.
    if (!(rec.*member)) return true;
    Callback fn = std::move(rec.*member);
    // A move need not leave its source empty, so the member is cleared by hand. The test after the
    // call reads an empty member as "nothing new was installed".
    rec.*member = nullptr;
    bool ok = Guarded(rec.links, rec.linkCount, what, fn);
    if (Alive(rec, gen) && !(rec.*member)) rec.*member = std::move(fn);
    return ok;
}

// New slots go below the free ones already waiting, so the pool hands out low slots first.
template <class Rec>
void GrowPool(ChunkedPool<Rec>& pool, std::vector<uint32_t>& free, std::vector<ActiveEntry>& active,
              uint32_t& current, uint32_t capacity) {
    if (capacity <= current) return;
    // The pool grows in whole chunks, so it can hold more than the capacity: 2024 slots need 8
    // chunks of 256, which is 2048. Only slots below the capacity are ever put on the free list
    // here.
    pool.GrowTo(capacity);
    for (uint32_t i = current; i < capacity; ++i) pool[i].self = i;
    free.reserve(capacity);
    active.reserve(capacity);
    std::vector<uint32_t> fresh;
    fresh.reserve(capacity - current);
    // Slots are taken from the back of the list, so they are pushed in descending order. Growing
    // from 4 to 8 puts 7, 6, 5, 4 in front of the slots already waiting; those go first, then 4,
    // 5, 6, 7.
    for (uint32_t i = capacity; i-- > current;) fresh.push_back(i);
    free.insert(free.begin(), fresh.begin(), fresh.end());
    current = capacity;
}
void GrowTweens(TweenWorld& w, uint32_t capacity) {
    GrowPool(w.tweens, w.freeTweens, w.active, w.tweenCapacity, capacity);
}
void GrowSequences(TweenWorld& w, uint32_t capacity) {
    GrowPool(w.sequences, w.freeSequences, w.activeSequences, w.sequenceCapacity, capacity);
}

void WarnGrowth(const char* what, uint32_t from, uint32_t to) {
    TweenWorld& w = World();
    // Tweens and sequences share this one flag, so the first pool to overflow uses up the warning
    // for both until teardown or reset clears it.
    if (w.warnedThisScene) return;
    w.warnedThisScene = true;
    Log::Warning("Tween pool: more than {} live {} (LiveCount {}, sequences {}); growing to {}. "
                 "A tween that is never killed may be leaking.",
                 from, what, w.liveTweens, w.liveSequences, to);
}

Node* LinkNode(const TweenLink& l) {
    Object* o = ResolveSlot(l.slot, l.gen);
    if (!o || o->IsDestroyed()) return nullptr;
    // The cast is valid only because AddLink stored in the flag which kind of object the slot
    // refers to. The two must be set together.
    if (l.component) return static_cast<Component*>(o)->NodePtr();
    return static_cast<Node*>(o);
}

// The animated node must be the first link. Creators therefore add it before returning the handle,
// and owners added later land behind it.
Node* TargetNode(const TweenRecord& t) { return t.hasTargetNode ? LinkNode(t.links[0]) : nullptr; }

// ---- values -------------------------------------------------------------------------------------
void ReadCurrent(TweenRecord& t, float* v) {
    switch (t.target) {
        case TargetKind::Position:
        case TargetKind::LocalPosition:
        case TargetKind::LocalScale: {
            Node* n = TargetNode(t);
            // With the node gone, v keeps what it held, so a caller must not take the call as
            // proof that a value was read.
            if (!n) return;
            Vec3 p = t.target == TargetKind::Position        ? n->Position()
                     : t.target == TargetKind::LocalPosition ? n->LocalPosition()
                                                             : n->LocalScale();
            v[0] = p.x; v[1] = p.y; v[2] = p.z;
            return;
        }
        case TargetKind::Rotation:
        case TargetKind::LocalRotation: {
            Node* n = TargetNode(t);
            if (n) v[0] = t.target == TargetKind::Rotation ? n->Rotation() : n->LocalRotation();
            return;
        }
        case TargetKind::Generic:
            if (t.access) t.access.Read(v);
            return;
        case TargetKind::None: return;
    }
}

// Axes outside the mask take the value the node has at the moment of writing, so other code can
// move them while the tween runs. With only X set, v = (5, 0, 0) and a current value of (1, 2, 3)
// give (5, 2, 3).
Vec3 Masked(Vec3 current, const float* v, uint8_t axes) {
    return {axes & Tweens::X ? v[0] : current.x, axes & Tweens::Y ? v[1] : current.y,
            axes & Tweens::Z ? v[2] : current.z};
}

void WriteValue(TweenRecord& t, float* v) {
    switch (t.target) {
        case TargetKind::Position: {
            // With all three axes animated every component is replaced, so the current world
            // position is not read first.
            if (Node* n = TargetNode(t)) n->SetPosition(t.axes == Tweens::XYZ ? Vec3{v[0], v[1], v[2]} : Masked(n->Position(), v, t.axes));
            return;
        }
        case TargetKind::LocalPosition: {
            if (Node* n = TargetNode(t)) n->SetLocalPosition(Masked(n->LocalPosition(), v, t.axes));
            return;
        }
        case TargetKind::LocalScale: {
            if (Node* n = TargetNode(t)) n->SetLocalScale(Masked(n->LocalScale(), v, t.axes));
            return;
        }
        case TargetKind::Rotation:
            if (Node* n = TargetNode(t)) n->SetRotation(v[0]);
            return;
        case TargetKind::LocalRotation:
            if (Node* n = TargetNode(t)) n->SetLocalRotation(v[0]);
            return;
        case TargetKind::Generic:
            if (t.access) t.access.Write(v);
            return;
        case TargetKind::None: return;
    }
}

// Fixes the start value, and from it the end, at the first run and not at creation, so changes
// made to the target in between are respected. With a start of 3 and a given value of 2, a
// relative tween ends at 5 and a plain one at 2. A bump has no end: ValueAt works from the start
// and the given amplitude.
void Capture(TweenRecord& t) {
    t.started = true;
    if (t.kind == TweenKind::Call) return;
    ReadCurrent(t, t.start);
    if (t.kind == TweenKind::Bump) return;
    for (int i = 0; i < t.count; ++i) t.end[i] = t.relative ? t.start[i] + t.given[i] : t.given[i];
}

float Progress(TweenRecord& t, float p) {
    if (t.useCurve) {
        float e = t.curve ? t.curve(p) : p;
        // A curve that returns NaN or infinity falls back to linear progress for that step, so the
        // bad number never reaches the target.
        return std::isfinite(e) ? e : p;
    }
    return Evaluate(t.ease, p);
}

// The value at normalised time p of one loop, written into v.
void ValueAt(TweenRecord& t, float p, float* v) {
    float e = Progress(t, p);
    if (t.kind == TweenKind::Bump) {
        // A sine wave that fades out linearly, with its negative half scaled by the elasticity.
        // For 1 oscillation, elasticity 0.5 and amplitude 0.2: at e = 0.25 the sine is 1 and k is
        // 0.75, adding 0.15; at e = 0.75 the sine is -1, cut to -0.5, and k is -0.125, taking away
        // 0.025. From e = 1 on, k is exactly 0, so the target rests on its start value.
        float s = std::sin(kTwoPi * t.oscillations * e);
        if (s < 0) s *= t.elasticity;
        float k = e >= 1 ? 0 : s * (1 - e);
        for (int i = 0; i < t.count; ++i) v[i] = t.start[i] + t.given[i] * k;
        return;
    }
    // In floating point, start + (end - start) can miss end by a rounding error, so both ends are
    // copied exactly. Curve results go through the formula and may overshoot: from 10 to 20, a
    // curve value of 1.2 gives 22.
    if (!t.useCurve && e == 1) {
        for (int i = 0; i < t.count; ++i) v[i] = t.end[i];
    } else if (!t.useCurve && e == 0) {
        for (int i = 0; i < t.count; ++i) v[i] = t.start[i];
    } else {
        for (int i = 0; i < t.count; ++i) v[i] = t.start[i] + (t.end[i] - t.start[i]) * e;
    }
}

// Where the tween rests when all its loops are done: an even number of alternating loops ends
// back at the start.
float FinalProgress(const TweenRecord& t) {
    return (t.mode == LoopMode::Alternate && t.loops > 0 && t.loops % 2 == 0) ? 0.0f : 1.0f;
}

// Applies v and fires OnStep. Returns false if the tween died on the way.
bool Apply(uint32_t slot, float* v) {
    TweenRecord& t = World().tweens[slot];
    // Saved before any outside code runs. The setter or OnStep may kill this tween, and the slot
    // may even hold a new one afterwards; comparing with this number catches both.
    uint32_t gen = t.gen;
    bool ok = Guarded(t.links, t.linkCount, "tween setter", [&] {
        EvaluatingScope scope(slot);
        WriteValue(t, v);
    });
    if (!Alive(t, gen)) return false;
    if (ok && t.onStep) ok = InvokeStored(t, gen, &TweenRecord::onStep, "tween OnStep");
    if (!Alive(t, gen)) return false;
    if (!ok) {  // a throwing tween would throw every frame: it ends here (the error was logged)
        FreeTween(slot);
        return false;
    }
    return true;
}

// Takes a free slot and resets everything a former user could have left in it, including the
// accessor and curve that FreeTween may have kept. The generation is left alone because FreeTween
// already advanced it. The value arrays hold four floats, so count must not exceed 4.
TweenRecord* NewTween(TweenKind kind, TargetKind target, int count, float duration) {
    TweenWorld& w = World();
    EnsureHooks();
    if (w.freeTweens.empty()) {
        // The pool doubles, with a minimum of 64: a full pool of 2024 becomes 4048.
        uint32_t from = w.tweenCapacity, to = std::max<uint32_t>(64, from * 2);
        WarnGrowth("tweens", from, to);
        GrowTweens(w, to);
    }
    uint32_t slot = w.freeTweens.back();
    w.freeTweens.pop_back();
    TweenRecord& t = w.tweens[slot];
    t.state = TweenState::Playing;
    t.kind = kind;
    t.target = target;
    t.ease = kind == TweenKind::Bump ? Ease::Linear : kDefaultEase;
    t.mode = LoopMode::Restart;
    t.axes = Tweens::XYZ;
    t.count = uint8_t(count);
    t.linkCount = 0;
    t.hasTargetNode = false;
    t.started = t.unscaled = t.relative = t.keep = t.useCurve = false;
    t.sequence = 0;
    t.loops = 1;
    t.duration = SanitizeDuration(duration, "tween duration");
    t.delay = 0;
    t.oscillations = t.elasticity = 0;
    t.elapsed = 0;
    t.loopStart = 0;
    t.loopIndex = 0;
    t.invDuration = t.duration > 0 ? 1.0f / t.duration : 0.0f;
    for (int i = 0; i < 4; ++i) t.start[i] = t.end[i] = t.given[i] = 0;
    t.access.Clear();
    t.curve = nullptr;
    t.onStep = nullptr;
    t.onDone = nullptr;
    ++w.liveTweens;
    w.active.push_back({slot, t.gen});
    return &t;
}

TweenHandle HandleOf(TweenRecord* t) {
    // A null record yields an untouched, empty handle, which is how a refused creation reaches the
    // caller.
    TweenHandle h;
    if (t) h.SetRaw(t->self, t->gen);
    return h;
}

TweenRecord* NewNodeTween(Tweens::NodeTarget target, const float* end, int endCount, float duration) {
    if (!target.node || target.node->IsDestroyed()) {
        Log::Warning("Tweens::Animate: the target node is missing or destroyed; no tween made");
        return nullptr;
    }
    TargetKind kind = TargetKind::LocalPosition;
    int count = 3;
    switch (target.property) {
        case Tweens::NodeProperty::Position: kind = TargetKind::Position; break;
        case Tweens::NodeProperty::LocalPosition: kind = TargetKind::LocalPosition; break;
        case Tweens::NodeProperty::LocalScale: kind = TargetKind::LocalScale; break;
        case Tweens::NodeProperty::Rotation: kind = TargetKind::Rotation; count = 1; break;
        case Tweens::NodeProperty::LocalRotation: kind = TargetKind::LocalRotation; count = 1; break;
    }
    if (count == 1 && endCount != 1) {
        Log::Warning("Tweens::Animate on '{}': a rotation takes one angle; using the z of the value",
                     target.node->Path());
    }
    TweenRecord* t = NewTween(TweenKind::Lerp, kind, count, duration);
    // A mask without any of the three axis bits is taken to mean all axes.
    t->axes = target.axes & Tweens::XYZ ? uint8_t(target.axes & Tweens::XYZ) : uint8_t(Tweens::XYZ);
    if (count == 1) t->given[0] = endCount == 1 ? end[0] : end[2];
    else for (int i = 0; i < 3; ++i) t->given[i] = endCount == 1 ? end[0] : end[i];
    // This has to be the first link, because TargetNode reads the animated node from there.
    AddLink(t->links, t->linkCount, target.node, nullptr, "tween");
    t->hasTargetNode = true;
    return t;
}
}  // namespace

// ---- world and hooks ----------------------------------------------------------------------------
TweenWorld g_tweenWorld;

void EnsureWorld() {
    TweenWorld& w = g_tweenWorld;
    if (w.initialised) return;
    w.initialised = true;
    GrowTweens(w, kDefaultTweens);
    GrowSequences(w, kDefaultSequences);
}

namespace {
void PhaseStep() { StepTweens(Time::Dt(), Time::RealDt()); }

// Stops at the first link that is not persistent. With no links at all it returns true and leaves
// any unchanged, so callers also test any and let unowned tweens end with the scene. The flag is
// only ever raised, which lets a sequence collect it over its own links and those of its tweens.
bool SurvivesTeardown(const TweenLink* links, uint8_t count, bool& any) {
    for (uint8_t i = 0; i < count; ++i) {
        any = true;
        if (!LinkPersistent(links[i])) return false;
    }
    return true;
}

// Scene teardown: tweens die with the scene unless every node they belong to is persistent.
void OnTeardown() {
    TweenWorld& w = World();
    for (size_t i = 0; i < w.active.size(); ++i) {
        ActiveEntry e = w.active[i];
        TweenRecord& t = w.tweens[e.slot];
        // A tween inside a sequence is not judged on its own; its links are weighed with the
        // sequence in the loop below.
        if (!Alive(t, e.gen) || t.sequence) continue;
        bool any = false;
        if (!SurvivesTeardown(t.links, t.linkCount, any) || !any) FreeTween(e.slot);
    }
    for (size_t i = 0; i < w.activeSequences.size(); ++i) {
        ActiveEntry e = w.activeSequences[i];
        SequenceRecord& s = w.sequences[e.slot];
        if (!Alive(s, e.gen)) continue;
        bool any = false;
        bool keep = SurvivesTeardown(s.links, s.linkCount, any);
        for (const SequenceEntry& en : s.entries) {
            // Entries with generation 0 are plain calls, which have no tween and so no links to
            // check.
            if (!keep || en.gen == 0) continue;
            TweenRecord& c = w.tweens[en.slot];
            if (Alive(c, en.gen)) keep = SurvivesTeardown(c.links, c.linkCount, any);
        }
        if (!keep || !any) FreeSequence(e.slot);
    }
    w.warnedThisScene = false;
}

// Program reset (tests): everything goes, and the pools return to their default size so each test
// sees the same capacity. Generations are kept, so handles from before read as empty.
void OnReset() {
    EnsureWorld();
    TweenWorld& w = World();
    // Top-level tweens go first, then sequences, and the last pass frees tweens still live after
    // that. The free lists are rebuilt only afterwards, since every FreeTween pushes its slot onto
    // one of them.
    for (uint32_t i = 0; i < w.tweenCapacity; ++i)
        if (w.tweens[i].state != TweenState::Free && w.tweens[i].sequence == 0) FreeTween(i);
    for (uint32_t i = 0; i < w.sequenceCapacity; ++i)
        if (w.sequences[i].state != TweenState::Free) FreeSequence(i);
    for (uint32_t i = 0; i < w.tweenCapacity; ++i)
        if (w.tweens[i].state != TweenState::Free) FreeTween(i);
    w.active.clear();
    w.activeSequences.clear();
    w.freeTweens.clear();
    w.freeSequences.clear();
    // Slots from the default size upwards drop out of the list, but their chunks stay allocated,
    // and a later GrowPool brings them back into use. Descending order makes slot 0 the first to
    // be handed out.
    for (uint32_t i = kDefaultTweens; i-- > 0;) w.freeTweens.push_back(i);
    for (uint32_t i = kDefaultSequences; i-- > 0;) w.freeSequences.push_back(i);
    w.tweenCapacity = kDefaultTweens;
    w.sequenceCapacity = kDefaultSequences;
    w.liveTweens = w.liveSequences = 0;
    w.warnedThisScene = false;
}
}  // namespace

void EnsureHooks() {
    // The pools must be filled before NewTween looks at the free list; otherwise an empty list on
    // first use would be treated as overflow.
    EnsureWorld();
    Frame::AddPhaseHook(Phase::Tweens, &PhaseStep);
    Frame::AddTeardownHook(&OnTeardown, Frame::TeardownStage::BeforeDestroy);
    Frame::AddResetHook(&OnReset);
}

TweenRecord* FindTween(uint32_t slot, uint32_t gen) {
    TweenWorld& w = World();
    // The range test keeps the chunk lookup inside the slots in use. It also rejects old handles
    // to high slots after OnReset has lowered the capacity.
    if (gen == 0 || slot >= w.tweenCapacity) return nullptr;
    TweenRecord& t = w.tweens[slot];
    return Alive(t, gen) ? &t : nullptr;
}

SequenceRecord* FindSequence(uint32_t slot, uint32_t gen) {
    TweenWorld& w = World();
    if (gen == 0 || slot >= w.sequenceCapacity) return nullptr;
    SequenceRecord& s = w.sequences[slot];
    return Alive(s, gen) ? &s : nullptr;
}

void FreeTween(uint32_t slot) {
    TweenWorld& w = World();
    TweenRecord& t = w.tweens[slot];
    // Makes a second free harmless to the counts: without it the slot would enter the free list
    // twice and be given to two tweens.
    if (t.state == TweenState::Free) return;
    // The record is marked dead before its callables are cleared, because destroying what they
    // captured can run other code, and that code should already see the handle as empty. The entry
    // in the active list stays behind with the old generation until Compact drops it.
    t.gen = NextGen(t.gen);
    t.state = TweenState::Free;
    if (g_evaluating != slot) {
        t.access.Clear();
        t.curve = nullptr;
    }
    t.onStep = nullptr;
    t.onDone = nullptr;
    t.sequence = 0;
    --w.liveTweens;
    w.freeTweens.push_back(slot);
}

bool AddLink(TweenLink* links, uint8_t& count, Node* node, Component* component, const char* what) {
    // When both are given, the component decides and the node argument is ignored.
    Node* n = component ? component->NodePtr() : node;
    if (!n || n->IsDestroyed() || (component && component->IsDestroyed())) {
        Log::Warning("{} owner is missing or destroyed; the owner is ignored", what);
        return false;
    }
    if (count >= kMaxLinks) {
        Log::Warning("{}: at most {} linked nodes; the owner '{}' is ignored", what, kMaxLinks, n->Path());
        return false;
    }
    TweenLink& l = links[count++];
    Object* o = component ? static_cast<Object*>(component) : static_cast<Object*>(n);
    l.slot = o->Slot();
    l.gen = o->Generation();
    // The epoch comes from the node even for a component link. LinksAlive compares it later, so a
    // link can be dead although its object still resolves.
    l.epoch = n->LifeEpoch();
    l.component = component != nullptr;
    return true;
}

// One dead owner is enough to end a tween. With no links the result is true, so an unowned tween
// never ends this way.
bool LinksAlive(const TweenLink* links, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) {
        Node* n = LinkNode(links[i]);
        if (!n || n->LifeEpoch() != links[i].epoch) return false;
    }
    return true;
}

bool LinkPersistent(const TweenLink& link) {
    Node* n = LinkNode(link);
    return n && n->LifeEpoch() == link.epoch && n->IsPersistent();
}

// Picks the first link that still resolves and ignores the epoch, since the node only gives an
// error report its context.
const Node* ContextNode(const TweenLink* links, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i)
        if (Node* n = LinkNode(links[i])) return n;
    return nullptr;
}

float SanitizeDuration(float seconds, const char* what) {
    // Negative values become 0 silently; only NaN and infinity are logged.
    if (std::isfinite(seconds)) return seconds > 0 ? seconds : 0;
    Log::Warning("{} is {}; using 0 so the tween still completes", what, seconds);
    return 0;
}

double TweenLength(const TweenRecord& t) {
    // A delay of 0.5, a duration of 2 and 3 loops give 6.5; the same tween on endless loops gives
    // 2.5.
    return double(t.delay) + double(t.duration) * (t.loops < 0 ? 1 : t.loops);
}

// ---- evaluation ---------------------------------------------------------------------------------
namespace {
// Captures the start value the first time the tween runs. False if the tween died doing so.
bool EnsureStarted(uint32_t slot) {
    TweenRecord& t = World().tweens[slot];
    if (t.started) return true;
    uint32_t gen = t.gen;
    bool ok = Guarded(t.links, t.linkCount, "tween getter", [&] {
        EvaluatingScope scope(slot);
        Capture(t);
    });
    if (!Alive(t, gen)) return false;
    if (!ok) {
        FreeTween(slot);
        return false;
    }
    return true;
}
}  // namespace

bool EvaluateTween(uint32_t slot, double time) {
    TweenRecord& t = World().tweens[slot];
    if (time < t.delay) {
        // Only a restarted or rewound tween has a start to show during its delay.
        if (t.started && t.kind != TweenKind::Call) ApplyTweenStart(slot);
        return false;
    }
    if (!t.started && !EnsureStarted(slot)) return false;
    double local = time - t.delay;
    bool finished = false;
    float p;
    // Without a length there is nothing to divide by. Finite loops finish at once on their resting
    // value, while an endless tween writes its end value at every step and never finishes.
    if (t.duration <= 0) {
        finished = t.loops >= 0;
        p = finished ? FinalProgress(t) : 1.0f;
    } else if (t.loops >= 0 && local >= double(t.duration) * t.loops) {
        finished = true;
        p = FinalProgress(t);
    } else {
        // The loop is worked out again only when the time leaves the stored one, in either
        // direction, so a rewind needs no extra reset. With duration 2, 3 alternating loops and
        // local = 2.5: loopIndex is 1, loopStart 2, frac 0.25, and the odd loop runs backward, so
        // p = 0.75. At local = 6 the branch above ends the tween with p = 1.
        if (local < t.loopStart || local >= t.loopStart + t.duration) {
            t.loopIndex = int64_t(std::floor(local / t.duration));
            t.loopStart = double(t.loopIndex) * t.duration;
            t.invDuration = 1.0f / t.duration;
        }
        // The clamp catches rounding, which could push the product slightly above 1 near the end
        // of a loop.
        float frac = std::min(1.0f, float(local - t.loopStart) * t.invDuration);
        bool backward = t.mode == LoopMode::Alternate && (t.loopIndex & 1) != 0;
        p = backward ? 1 - frac : frac;
    }
    // A delayed call has no value to write and fires no OnStep; it only reports that its time has
    // come.
    if (t.kind == TweenKind::Call) return finished;
    float v[4];
    {
        EvaluatingScope scope(slot);
        ValueAt(t, p, v);
    }
    // Apply runs whether or not the tween is finished. If it died in the setter or OnStep the
    // result is false, so the caller does not go on to OnDone.
    return Apply(slot, v) && finished;
}

void ApplyTweenStart(uint32_t slot) {
    TweenRecord& t = World().tweens[slot];
    if (!t.started || t.kind == TweenKind::Call) return;
    // The setter receives a copy because the write takes a mutable pointer; the captured start
    // must survive for later loops and restarts. No OnStep fires here, and a throwing setter is
    // reported without ending the tween.
    float v[4] = {t.start[0], t.start[1], t.start[2], t.start[3]};
    Guarded(t.links, t.linkCount, "tween setter", [&] {
        EvaluatingScope scope(slot);
        WriteValue(t, v);
    });
}

bool ApplyTweenEnd(uint32_t slot) {
    TweenRecord& t = World().tweens[slot];
    if (!EnsureStarted(slot)) return false;
    if (t.kind == TweenKind::Call) return true;
    float v[4];
    {
        EvaluatingScope scope(slot);
        ValueAt(t, t.loops < 0 ? 1.0f : FinalProgress(t), v);
    }
    return Apply(slot, v);
}

void GrowSequencePool(uint32_t capacity) {
    TweenWorld& w = World();
    WarnGrowth("sequences", w.sequenceCapacity, capacity);
    GrowSequences(w, capacity);
}

void FireDone(uint32_t slot, uint32_t gen) {
    TweenRecord& t = World().tweens[slot];
    if (!Alive(t, gen)) return;
    InvokeStored(t, gen, &TweenRecord::onDone, "tween OnDone");
}

namespace {
// Lands a tween on its final value (capturing its start first if it never ran) and fires OnStep
// and OnDone. Used by Kill(true) and KillTarget(node, true).
void CompleteTween(uint32_t slot) {
    TweenRecord& t = World().tweens[slot];
    uint32_t gen = t.gen;
    // A kept tween that is already done does not fire OnDone twice. This also stops the recursion
    // when OnDone itself calls Kill(true), since the state is set to Done before the callback.
    if (t.state == TweenState::Done) return;
    if (!LinksAlive(t.links, t.linkCount)) return;
    if (!ApplyTweenEnd(slot)) return;
    t.state = TweenState::Done;
    FireDone(slot, gen);
}

void StepTop(uint32_t slot, float dt, float realDt) {
    TweenRecord& t = World().tweens[slot];
    uint32_t gen = t.gen;
    if (t.state != TweenState::Playing) return;
    // Links are checked before the value is computed, so a tween whose owner is gone neither
    // writes nor fires callbacks.
    if (!LinksAlive(t.links, t.linkCount)) {
        FreeTween(slot);
        return;
    }
    t.elapsed += t.unscaled ? realDt : dt;
    bool finished = EvaluateTween(slot, t.elapsed);
    if (!finished || !Alive(t, gen)) return;
    // Set before OnDone so that IsDone is true inside the callback, and so that a Restart made
    // there replaces this state and can be noticed below.
    t.state = TweenState::Done;
    FireDone(slot, gen);
    // OnDone may have restarted or retargeted it; only a tween still at its end is removed.
    if (Alive(t, gen) && t.state == TweenState::Done && !t.keep) FreeTween(slot);
}

template <class Rec>
void Compact(std::vector<ActiveEntry>& list, ChunkedPool<Rec>& pool, bool tweens) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ActiveEntry& e) {
                                  Rec& r = pool[e.slot];
                                  if (!Alive(r, e.gen)) return true;
                                  // A tween taken over by a sequence is stepped by it, so it
                                  // leaves the top-level list while staying alive. The check is
                                  // compiled only for tweens because sequence records have no such
                                  // field.
                                  if constexpr (std::is_same_v<Rec, TweenRecord>) return tweens && r.sequence != 0;
                                  return false;
                              }),
               list.end());
}
}  // namespace

void StepTweens(float dt, float realDt) {
    TweenWorld& w = World();
    // Only what existed when the phase began steps now; tweens made by callbacks start next frame.
    size_t n = w.active.size(), m = w.activeSequences.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied, not referenced: a callback that creates a tween appends to this list and may
        // move its storage. Dead entries are skipped here and erased after both loops, so the
        // indices stay steady.
        ActiveEntry e = w.active[i];
        TweenRecord& t = w.tweens[e.slot];
        if (t.gen != e.gen || t.state != TweenState::Playing || t.sequence) continue;
        StepTop(e.slot, dt, realDt);
    }
    for (size_t i = 0; i < m; ++i) {
        ActiveEntry e = w.activeSequences[i];
        SequenceRecord& s = w.sequences[e.slot];
        if (s.gen != e.gen || s.state != TweenState::Playing) continue;
        // Sequences run after the top-level tweens, so when both drive the same property, the
        // sequence writes last.
        StepSequence(e.slot, s.unscaled ? realDt : dt);
    }
    Compact(w.active, w.tweens, true);
    Compact(w.activeSequences, w.sequences, false);
}

// Returns the record's still empty accessor for the caller to fill in; reads and writes skip it
// until then. A null link is allowed and makes an unowned tween, while a destroyed one refuses the
// tween and empties the handle.
TweenAccessor* CreateGeneric(int count, const float* end, float duration, Node* link, TweenHandle& out) {
    if (link && link->IsDestroyed()) {
        Log::Warning("Tweens::To: the linked node '{}' is already destroyed; no tween made", link->Path());
        out.Reset();
        return nullptr;
    }
    TweenRecord* t = NewTween(TweenKind::Lerp, TargetKind::Generic, count, duration);
    for (int i = 0; i < count; ++i) t->given[i] = end[i];
    if (link && AddLink(t->links, t->linkCount, link, nullptr, "Tweens::To")) t->hasTargetNode = true;
    out = HandleOf(t);
    return &t->access;
}

void RetargetValues(const TweenHandle& h, int count, const float* end, const float* duration) {
    TweenRecord* t = FindTween(h.Slot(), h.Generation());
    if (!t) return;
    uint32_t slot = h.Slot(), gen = t->gen;
    if (!LinksAlive(t->links, t->linkCount)) {
        FreeTween(slot);
        return;
    }
    if (t->kind != TweenKind::Lerp) {
        Log::Warning("Retarget: bumps and delayed calls have no end value to change; ignored");
        return;
    }
    // One number may stand for all three axes of a node property, so 4 becomes (4, 4, 4). Generic
    // tweens need the exact count.
    bool broadcast = count == 1 && t->count == 3 && t->target != TargetKind::Generic;
    if (count != t->count && !broadcast) {
        Log::Warning("Retarget: the tween animates {} numbers but {} were given; ignored", int(t->count), count);
        return;
    }
    bool ok = Guarded(t->links, t->linkCount, "tween getter", [&] {
        // The new run starts from where the value is now, so changing the end midway causes no
        // jump.
        EvaluatingScope scope(slot);
        ReadCurrent(*t, t->start);
    });
    if (!ok || !Alive(*t, gen)) return;
    t->started = true;
    for (int i = 0; i < t->count; ++i) t->end[i] = t->given[i] = broadcast ? end[0] : end[i];
    t->relative = false;  // the new end is where it should go, not another offset
    if (duration) t->duration = SanitizeDuration(*duration, "Retarget duration");
    t->elapsed = 0;
    t->loopStart = 0;
    t->loopIndex = 0;
    t->invDuration = t->duration > 0 ? 1.0f / t->duration : 0.0f;
    // A tween inside a sequence keeps its state, because the sequence decides when it runs.
    if (!t->sequence) t->state = TweenState::Playing;
}

}  // namespace Engine::Detail

// ---- public interface ---------------------------------------------------------------------------
namespace Engine {
using namespace Detail;

namespace {
TweenRecord* Rec(const TweenHandle& h) { return FindTween(h.Slot(), h.Generation()); }
}  // namespace

TweenHandle& TweenHandle::Ease(Engine::Ease ease) {
    if (TweenRecord* t = Rec(*this)) {
        // A value outside the enum falls back to the default. Clearing useCurve makes the latest
        // of the two Ease calls win.
        t->ease = size_t(ease) < size_t(Engine::Ease::Count) ? ease : kDefaultEase;
        t->useCurve = false;
    }
    return *this;
}
TweenHandle& TweenHandle::Ease(Curve curve) {
    if (TweenRecord* t = Rec(*this)) {
        // Tested before the move, since the parameter can no longer be relied on afterwards. An
        // empty curve returns the tween to its plain ease.
        t->useCurve = bool(curve);
        t->curve = std::move(curve);
    }
    return *this;
}
TweenHandle& TweenHandle::Relative(bool on) {
    if (TweenRecord* t = Rec(*this)) {
        // The end value was already computed when the start was captured, so changing the flag now
        // would have no effect on it.
        if (t->started) Log::Warning("Relative: the tween has already started; ignored");
        else t->relative = on;
    }
    return *this;
}
TweenHandle& TweenHandle::Unscaled(bool on) {
    if (TweenRecord* t = Rec(*this)) t->unscaled = on;
    return *this;
}
TweenHandle& TweenHandle::Owner(Node* owner) {
    if (TweenRecord* t = Rec(*this)) AddLink(t->links, t->linkCount, owner, nullptr, "Tween");
    return *this;
}
TweenHandle& TweenHandle::Owner(Component* owner) {
    if (TweenRecord* t = Rec(*this)) {
        if (owner) AddLink(t->links, t->linkCount, nullptr, owner, "Tween");
        else AddLink(t->links, t->linkCount, nullptr, nullptr, "Tween");
    }
    return *this;
}
TweenHandle& TweenHandle::Loops(int count, LoopMode mode) {
    if (TweenRecord* t = Rec(*this)) {
        // Both 0 and -3 become 1; only -1 is accepted as endless.
        if (count == 0 || count < -1) {
            Log::Warning("Loops({}): use a positive count or -1 for endless; playing once", count);
            count = 1;
        }
        t->loops = count;
        t->mode = mode;
    }
    return *this;
}
TweenHandle& TweenHandle::Keep(bool on) {
    if (TweenRecord* t = Rec(*this)) t->keep = on;
    return *this;
}
TweenHandle& TweenHandle::Delay(float seconds) {
    if (TweenRecord* t = Rec(*this)) t->delay = SanitizeDuration(seconds, "tween delay");
    return *this;
}
TweenHandle& TweenHandle::OnStep(Callback fn) {
    if (TweenRecord* t = Rec(*this)) t->onStep = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnDone(Callback fn) {
    if (TweenRecord* t = Rec(*this)) t->onDone = std::move(fn);
    return *this;
}

void TweenHandle::Kill(bool complete) {
    TweenRecord* t = Rec(*this);
    if (!t) return;
    if (complete) CompleteTween(_slot);
    // Looked up again because the callbacks fired by CompleteTween may have killed the tween
    // already.
    if ((t = Rec(*this))) FreeTween(_slot);
}
void TweenHandle::Pause() {
    // Tweens inside a sequence are left alone, as they do not advance by themselves.
    if (TweenRecord* t = Rec(*this); t && t->state == TweenState::Playing && !t->sequence) t->state = TweenState::Paused;
}
void TweenHandle::Play() {
    // Only a paused tween resumes. One that is done stays done and needs Restart.
    if (TweenRecord* t = Rec(*this); t && t->state == TweenState::Paused) t->state = TweenState::Playing;
}
void TweenHandle::Restart() {
    TweenRecord* t = Rec(*this);
    if (!t) return;
    if (t->sequence) {
        Log::Warning("Restart: this tween is stepped by a sequence; restart the sequence instead");
        return;
    }
    if (!LinksAlive(t->links, t->linkCount)) {
        FreeTween(_slot);
        return;
    }
    // The captured start is kept, so the second run begins from the same value as the first and
    // not from where the target is now. A tween that never ran has no start yet and captures it on
    // its first step.
    t->elapsed = 0;
    t->state = TweenState::Playing;
    // Show the start at once, so a restarted bump or fade does not hold its old value for a frame.
    ApplyTweenStart(_slot);
}

bool TweenHandle::IsLive() const {
    TweenRecord* t = Rec(*this);
    if (!t) return false;
    // The link may have died since the last step (deactivated this frame): the tween is dead now.
    if (!LinksAlive(t->links, t->linkCount)) {
        // This query can free the tween even though it is const, so a record pointer obtained
        // before it must not be used afterwards.
        FreeTween(_slot);
        return false;
    }
    return true;
}
bool TweenHandle::IsPlaying() const { return IsLive() && Rec(*this)->state == TweenState::Playing; }
bool TweenHandle::IsDone() const { return IsLive() && Rec(*this)->state == TweenState::Done; }
float TweenHandle::Duration() const {
    TweenRecord* t = Rec(*this);
    return t ? t->duration : 0.0f;
}

namespace Tweens {

TweenHandle Animate(NodeTarget target, Vec3 end, float duration) {
    float v[3] = {end.x, end.y, end.z};
    return HandleOf(NewNodeTween(target, v, 3, duration));
}
TweenHandle Animate(NodeTarget target, Vec2 end, float duration) {
    bool rotation = target.property == NodeProperty::Rotation || target.property == NodeProperty::LocalRotation;
    // Z is dropped from the mask, so the 0 passed as the third component below is never written to
    // the node. A target left without x or y is refused.
    target.axes &= XY;
    if (rotation || !target.axes) {
        Log::Warning("Tweens::Animate: a Vec2 end value needs an x or y target; no tween made");
        return {};
    }
    float v[3] = {end.x, end.y, 0};
    return HandleOf(NewNodeTween(target, v, 3, duration));
}
TweenHandle Animate(NodeTarget target, float end, float duration) {
    return HandleOf(NewNodeTween(target, &end, 1, duration));
}

TweenHandle Bump(Node* node, Vec3 amplitude, float duration, float oscillations, float elasticity) {
    if (!node || node->IsDestroyed()) {
        Log::Warning("Tweens::Bump: the node is missing or destroyed; no tween made");
        return {};
    }
    TweenRecord* t = NewTween(TweenKind::Bump, TargetKind::LocalScale, 3, duration);
    t->given[0] = amplitude.x;
    t->given[1] = amplitude.y;
    t->given[2] = amplitude.z;
    // Negative or non-finite counts become 0, which leaves the scale still for the whole duration.
    // Elasticity is held between 0, where the scale never swings to the negative side of the
    // amplitude, and 1, where both sides swing alike.
    t->oscillations = std::isfinite(oscillations) ? std::max(0.0f, oscillations) : 0.0f;
    t->elasticity = std::isfinite(elasticity) ? Clamp01(elasticity) : 1.0f;
    AddLink(t->links, t->linkCount, node, nullptr, "Tweens::Bump");
    t->hasTargetNode = true;
    return HandleOf(t);
}

TweenHandle After(float seconds, Callback fn, bool unscaled) {
    // The waiting time is stored as the duration and the function as OnDone. The call therefore
    // comes from a later step, never from inside After, even for 0 seconds. With 3 loops set on
    // it, a 2 second wait fires once, after 6 seconds.
    TweenRecord* t = NewTween(TweenKind::Call, TargetKind::None, 0, seconds);
    t->onDone = std::move(fn);
    t->unscaled = unscaled;
    return HandleOf(t);
}

int KillTarget(Node* node, bool complete) {
    if (!node) return 0;
    TweenWorld& w = World();
    int killed = 0;
    // Walks the whole pool, because tweens inside sequences are missing from the active list. The
    // capacity is read again on each round, as a callback fired by Kill may grow the pool.
    for (uint32_t i = 0; i < w.tweenCapacity; ++i) {
        TweenRecord& t = w.tweens[i];
        if (t.state == TweenState::Free || !t.hasTargetNode) continue;
        // Only the animated node in the first link counts; a tween that merely has this node as an
        // extra owner is left running.
        if (t.links[0].slot != node->Slot() || t.links[0].gen != node->Generation() || t.links[0].component) continue;
        TweenHandle h;
        h.SetRaw(i, t.gen);
        h.Kill(complete);
        ++killed;
    }
    return killed;
}

int LiveCount() { return World().liveTweens; }
int LiveSequenceCount() { return World().liveSequences; }
void Reserve(int tweens, int sequences) {
    EnsureHooks();  // also pre-sizes to the defaults, so a smaller request never shrinks them
    // The numbers are total capacities, not additions, and GrowPool ignores one that is not above
    // the present size.
    if (tweens > 0) GrowTweens(World(), uint32_t(tweens));
    if (sequences > 0) GrowSequences(World(), uint32_t(sequences));
}
int TweenCapacity() {
    EnsureWorld();
    return int(World().tweenCapacity);
}
int SequenceCapacity() {
    EnsureWorld();
    return int(World().sequenceCapacity);
}

}  // namespace Tweens
}  // namespace Engine
