#include "routines/Routine.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Core.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "time/Time.h"

namespace Engine {

// ---- frame pool -------------------------------------------------------------------------------
namespace {
// Size classes of 64 bytes up to 2 KiB; larger frames (rare: big locals) use the global heap.
// Blocks are kept for the run, so a steady stream of short routines reuses the same memory.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
struct FreeBlock { FreeBlock* next; };
FreeBlock* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kClass - 1) / kClass - 1; }
}  // namespace

namespace Detail {
void* RoutineAlloc(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * kClass);
}
void RoutineFree(void* p, std::size_t size) {
    if (!p) return;
    std::size_t c = ClassOf(size);
    if (c >= kClasses) { ::operator delete(p); return; }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

// ---- records ----------------------------------------------------------------------------------
struct RoutineRecord {
    uint32_t gen = 1;
    bool live = false;
    bool executing = false;       // its body is on the call stack right now
    bool stopRequested = false;   // stopped while executing: the frame goes when it suspends
    Handle<Component> owner;
    Component* ownerPtr = nullptr;  // valid while the owner handle's slot and generation resolve
    Handle<Node> node;
    uint32_t epoch = 0;
    Routine::Handle root;
    Co::Handle<> current;         // the innermost sub-routine, the one to resume
    RoutineWait wait = RoutineWait::None;
    double target = 0, elapsed = 0;
    bool (*pred)(const void*) = nullptr;
    const void* predObject = nullptr;
    uint64_t suspendFrame = 0;
};

void SetRoutineWait(RoutineRecord* r, RoutineWait kind, double seconds, bool (*pred)(const void*),
                    const void* predObject) {
    r->wait = kind;
    r->target = seconds;
    r->elapsed = 0;
    r->pred = pred;
    r->predObject = predObject;
    r->suspendFrame = Time::Frame();
}
void SetRoutineCurrent(RoutineRecord* r, Co::Handle<> h) {
    if (r) r->current = h;
}
}  // namespace Detail

using Detail::RoutineRecord;
using Detail::RoutineWait;

struct RoutineAccess {
    static RoutineHandle Make(uint32_t slot, uint32_t gen) {
        RoutineHandle h;
        h._slot = slot;
        h._gen = gen;
        return h;
    }
    static uint32_t Gen(const RoutineHandle& h) { return h._gen; }
};

namespace {
// Slot 0 is never used, so an empty handle can never match.
std::vector<std::unique_ptr<RoutineRecord>> g_slots(1);
std::vector<uint32_t> g_freeSlots;
std::vector<uint32_t> g_order;  // live slots in start order

// The owner itself, or null once it is gone. Checked every frame for every routine, so it only
// compares the slot's generation instead of going through a typed handle.
Component* LiveOwner(const RoutineRecord& r) {
    if (!r.ownerPtr || !Engine::Detail::ResolveSlot(r.owner.Slot(), r.owner.Generation())) return nullptr;
    return r.ownerPtr;
}

bool OwnerOk(const RoutineRecord& r) {
    Component* c = LiveOwner(r);
    if (!c || c->IsDestroyed()) return false;
    Node* n = c->NodePtr();
    return n && !n->IsDestroyed() && n->IsActive() && n->LifeEpoch() == r.epoch;
}

std::string OwnerName(const RoutineRecord& r) {
    Component* c = LiveOwner(r);
    if (!c) return "(destroyed)";
    return (c->NodePtr() ? c->NodePtr()->Path() : std::string("?")) + ":" + c->TypeName();
}

void Finish(RoutineRecord& r) {
    if (!r.live) return;
    r.live = false;
    ++r.gen;
    // Destroying the root destroys awaited sub-routines too: they are temporaries in its frame.
    Routine::Handle root = std::exchange(r.root, {});
    r.current = {};
    r.wait = RoutineWait::None;
    r.owner.Reset();
    r.ownerPtr = nullptr;
    r.node.Reset();
    if (root) root.destroy();
    // The slot is reused only after the order list has dropped it (see Compact).
}

bool g_resuming = false;  // ResumeAll walks g_order by index: nobody may compact it meanwhile

void Compact() {
    if (g_resuming) return;
    std::size_t w = 0;
    for (uint32_t s : g_order) {
        if (g_slots[s]->live) g_order[w++] = s;
        else g_freeSlots.push_back(s);
    }
    g_order.resize(w);
}

// The routine is over; report why. Tests (rethrowGameErrors) get the exception itself instead.
void EndWithError(RoutineRecord& r, std::exception_ptr e) {
    std::string owner = OwnerName(r);
    Finish(r);
    if (Config::rethrowGameErrors) std::rethrow_exception(e);
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    Log::Error("routine on '{}' ended by an exception: {}", owner, what);
}

// Resumes the innermost frame; afterwards the routine is finished, stopped or waiting again.
void Resume(RoutineRecord& r) {
    r.wait = RoutineWait::None;
    r.executing = true;
    r.current.resume();
    r.executing = false;
    if (r.root.done()) {
        if (std::exception_ptr error = r.root.promise().error) EndWithError(r, error);
        else Finish(r);
        return;
    }
    if (r.stopRequested || !OwnerOk(r)) Finish(r);
}

void Stop(RoutineRecord& r) {
    if (!r.live) return;
    if (r.executing) { r.stopRequested = true; return; }
    Finish(r);
}

bool Ready(RoutineRecord& r) {
    switch (r.wait) {
        case RoutineWait::None: return false;
        case RoutineWait::NextFrame: return true;
        case RoutineWait::Scaled:
            r.elapsed += Time::Dt();
            break;
        case RoutineWait::Real:
            r.elapsed += Time::RealDt();
            break;
        case RoutineWait::Until:
            return r.pred(r.predObject);
    }
    // Frame times are floats: 60 steps of 1/60 must count as one second, not 59.
    return r.elapsed + 1e-6 >= r.target;
}

void ResumeAll() {
    const uint64_t frame = Time::Frame();
    // Routines started during this pass are appended and wait for the next frame.
    const std::size_t n = g_order.size();
    g_resuming = true;
    struct Done { ~Done() { g_resuming = false; } } done;
    for (std::size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *g_slots[g_order[i]];
        if (!r.live || r.executing) continue;
        if (!OwnerOk(r)) { Finish(r); continue; }
        if (r.suspendFrame >= frame) continue;  // at most once per frame
        bool ready = false;
        try {
            ready = Ready(r);
        } catch (...) {
            EndWithError(r, std::current_exception());
            continue;
        }
        if (ready) Resume(r);
    }
    g_resuming = false;
    Compact();
}

// Owners destroyed or deactivated after the routine phase (tween callbacks, PostUpdate) get their
// frames destroyed before the owner's memory goes, so locals' destructors may still use it.
void SweepDead() {
    for (uint32_t s : g_order) {
        RoutineRecord& r = *g_slots[s];
        if (r.live && !r.executing && !OwnerOk(r)) Finish(r);
    }
    Compact();
}

// Scene teardown: the scene's owners are about to go, all still alive now.
void StopSceneRoutines() {
    for (uint32_t s : g_order) {
        RoutineRecord& r = *g_slots[s];
        if (!r.live || r.executing) continue;
        if (!OwnerOk(r) || !LiveOwner(r)->NodePtr()->IsPersistent()) Finish(r);
    }
    Compact();
}

// Program reset: everything goes, persistent owners included.
void StopEverything() {
    for (uint32_t s : g_order) Finish(*g_slots[s]);
    Compact();
}

void EnsureHooks() {
    Frame::AddPhaseHook(Phase::Routines, &ResumeAll);
    // The last phase before the deferred destroys free the owners of the frame.
    Frame::AddPhaseHook(Phase::Audio, &SweepDead);
    Frame::AddTeardownHook(&StopSceneRoutines, Frame::TeardownStage::BeforeDestroy);
    Frame::AddResetHook(&StopEverything);
}
}  // namespace

bool RoutineHandle::IsRunning() const {
    if (_slot == 0 || _slot >= g_slots.size()) return false;
    const RoutineRecord& r = *g_slots[_slot];
    return r.live && r.gen == _gen && !r.stopRequested && OwnerOk(r);
}

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Node* node = owner.NodePtr();
    if (owner.IsDestroyed() || !node || node->IsDestroyed() || !node->IsActive()) {
        Log::Warning("routine refused: owner '{}:{}' is not active", node ? node->Path() : std::string("?"),
                     owner.TypeName());
        h.destroy();
        return {};
    }
    EnsureHooks();
    uint32_t slot;
    if (!g_freeSlots.empty()) {
        slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(g_slots.size());
        g_slots.push_back(std::make_unique<RoutineRecord>());
    }
    RoutineRecord& r = *g_slots[slot];
    r.live = true;
    r.stopRequested = false;
    r.owner = Handle<Component>(&owner);
    r.ownerPtr = &owner;
    r.node = Handle<Node>(node);
    r.epoch = node->LifeEpoch();
    r.root = h;
    r.current = h;
    h.promise().record = &r;
    g_order.push_back(slot);
    const uint32_t gen = r.gen;
    // Runs synchronously to the first suspension; it may finish right here.
    Resume(r);
    return RoutineAccess::Make(slot, gen);
}

void StopRoutine(const RoutineHandle& h) {
    uint32_t s = h.Slot();
    if (s == 0 || s >= g_slots.size()) return;
    RoutineRecord& r = *g_slots[s];
    if (r.gen == RoutineAccess::Gen(h)) Stop(r);
}

void StopAllRoutines(Component& owner) {
    Handle<Component> me(&owner);
    for (uint32_t s : g_order) {
        RoutineRecord& r = *g_slots[s];
        if (r.live && r.owner == me) Stop(r);
    }
}

int RunningRoutineCount() {
    int n = 0;
    for (uint32_t s : g_order)
        if (g_slots[s]->live && OwnerOk(*g_slots[s])) ++n;
    return n;
}

}  // namespace Engine

namespace Engine {
RoutineHandle Component::StartRoutine(Routine routine) { return Engine::StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(const RoutineHandle& h) { Engine::StopRoutine(h); }
void Component::StopAllRoutines() { Engine::StopAllRoutines(*this); }
}  // namespace Engine
