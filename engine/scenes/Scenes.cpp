/*
 * Swaps the running scene for another, either across frames or at once. BeginLoad creates the one
 * pending state, shared with the SceneLoad handle it returns; PreloadStep advances it, Commit on
 * the handle approves it, and ActivationStep calls Activate once both are complete. LoadNow skips
 * preloading and calls Activate directly, outside a frame only. Everything lives in one
 * ScenesState, and the frame hooks are installed by whichever entry point that needs them is
 * called first.
 */
#include "scenes/Scenes.h"

#include <map>

#include "camera/Camera.h"
#include "core/CoreInternal.h"
#include "core/ErrorBoundary.h"
#include "core/Frame.h"
#include "log/Log.h"
#include "time/Time.h"

namespace Engine {
namespace Detail {
// Held by both the pending slot and the caller's handles, so a handle can still report Done after
// the slot is cleared.
struct SceneLoadState {
    std::string name;
    bool failed = false;
    bool committed = false;
    bool done = false;
    bool started = false;    // preloading ran at least once
    uint64_t beginFrame = 0; // preloading begins in the frame after BeginLoad
    size_t loaded = 0;
    bool preloaded = false;
    float progress = 0;
};
}  // namespace Detail

namespace {
struct SceneDef {
    Scenes::Builder builder;
    std::vector<std::string> preload;
};
struct ScenesState {
    std::map<std::string, SceneDef> defs;
    std::string current;
    bool tearingDown = false;
    std::shared_ptr<Detail::SceneLoadState> pending;
    std::function<void(const std::string&)> preloadHandler;
    Handle<Camera> mainCamera;
};
// A function-local static is built on first use, so scenes may be registered from other files'
// static initialisers.
ScenesState& St() {
    static ScenesState s;
    return s;
}

void Activate(const std::string& name);

// Phase 1: a few preload items per frame.
void PreloadStep() {
    ScenesState& s = St();
    // This copy keeps the state alive if a preload handler causes the pending slot to be cleared.
    auto p = s.pending;
    if (!p || p->done) return;
    if (Time::Frame() <= p->beginFrame) return;  // BeginLoad's own frame: progress stays 0
    p->started = true;
    auto it = s.defs.find(p->name);
    const std::vector<std::string> none;
    const auto& list = it == s.defs.end() ? none : it->second.preload;
    for (int i = 0; i < Scenes::kPreloadItemsPerFrame && p->loaded < list.size(); ++i) {
        // The index moves on before the call, so an item is handed over once whatever the handler
        // does, and counts as loaded even with no handler set.
        const std::string item = list[p->loaded++];
        if (s.preloadHandler) GuardedCall(nullptr, "scene preload '" + item + "'", [&] { s.preloadHandler(item); });
    }
    p->preloaded = p->loaded >= list.size();
    // The last tenth is left for activation: 3 of 12 items read 0.225. An empty list counts as
    // preloaded at once, which also avoids dividing by zero.
    p->progress = p->preloaded ? 0.9f : 0.9f * float(p->loaded) / float(list.size());
}

// Phase 15, after the deferred destroys: activate a committed load whose preload is complete.
void ActivationStep() {
    ScenesState& s = St();
    auto p = s.pending;
    if (!p || p->done || !p->committed || !p->preloaded) return;
    // The load is not yet done while this runs, so a BeginLoad from the new scene's builder is
    // refused as still pending.
    Activate(p->name);
    p->done = true;
    p->progress = 1;
    if (s.pending == p) s.pending.reset();
}

// Registrations and the preload handler survive a reset; only the state of the current run is
// dropped.
void ResetScenes() {
    ScenesState& s = St();
    s.current.clear();
    s.tearingDown = false;
    s.pending.reset();
    s.mainCamera.Reset();
}

void EnsureHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Frame::AddPhaseHook(Phase::Platform, &PreloadStep);
    Frame::AddPhaseHook(Phase::EndOfFrame, &ActivationStep);
    Frame::AddResetHook(&ResetScenes);
}

void Activate(const std::string& name) {
    ScenesState& s = St();
    // 1. the facilities stop the scene's tweens and routines while every node still exists
    Frame::RunTeardownHooks(Frame::TeardownStage::BeforeDestroy);
    // 2-4. OnDestroying in reverse creation order, then the memory goes
    s.tearingDown = true;
    // The flag stays raised through the AfterFree hooks, so BeginLoad and LoadNow refuse calls
    // made from teardown code.
    CoreAccess::TearDownSceneNodes();
    Frame::RunTeardownHooks(Frame::TeardownStage::AfterFree);
    s.tearingDown = false;
    // A main camera that outlived the teardown stays main; only a handle that no longer resolves
    // is cleared.
    if (Camera* c = s.mainCamera.Get(); !c) s.mainCamera.Reset();
    // 5. build: OnCreate and OnActivate now, Start next frame
    s.current = name;
    // Current() already gives the new name while the builder runs.
    auto it = s.defs.find(name);
    if (it != s.defs.end() && it->second.builder)
        GuardedCall(nullptr, "scene builder '" + name + "'", it->second.builder);
}
}  // namespace

struct ScenesAccess {
    static SceneLoad Make(std::shared_ptr<Detail::SceneLoadState> s) { return SceneLoad(std::move(s)); }
};

bool SceneLoad::Failed() const { return !_s || _s->failed; }
float SceneLoad::Progress() const { return _s ? _s->progress : 0.0f; }
void SceneLoad::Commit() {
    // May come before preloading ends; activation waits for both.
    if (_s && !_s->failed) _s->committed = true;
}
bool SceneLoad::Done() const { return _s && _s->done; }
const std::string& SceneLoad::Name() const {
    static const std::string empty;
    return _s ? _s->name : empty;
}

namespace Scenes {
void Register(std::string name, Builder builder, std::vector<std::string> preloadList) {
    EnsureHooks();
    if (name.empty()) {
        Log::Error("Scenes::Register: a scene needs a name");
        return;
    }
    // Registering a name again replaces its builder and preload list.
    St().defs[std::move(name)] = SceneDef{std::move(builder), std::move(preloadList)};
}

bool IsRegistered(const std::string& name) { return St().defs.count(name) != 0; }
const std::string& Current() { return St().current; }
bool IsTearingDown() { return St().tearingDown; }
void SetWorldTearingDown(bool tearingDown) { St().tearingDown = tearingDown; }

SceneLoad BeginLoad(const std::string& name) {
    EnsureHooks();
    ScenesState& s = St();
    // A refused load gets a state of its own that never enters the pending slot, so the load
    // already under way is undisturbed.
    auto failed = [&] {
        auto st = std::make_shared<Detail::SceneLoadState>();
        st->name = name;
        st->failed = true;
        return ScenesAccess::Make(st);
    };
    if (!IsRegistered(name)) {
        Log::Error("Scenes::BeginLoad('{}'): no scene of that name is registered", name);
        return failed();
    }
    if (s.pending && !s.pending->done) {
        Log::Warning("Scenes::BeginLoad('{}'): refused, the load of '{}' is still pending", name, s.pending->name);
        return failed();
    }
    if (s.tearingDown) {
        Log::Warning("Scenes::BeginLoad('{}'): refused during a scene teardown", name);
        return failed();
    }
    s.pending = std::make_shared<Detail::SceneLoadState>();
    s.pending->name = name;
    s.pending->beginFrame = Time::Frame();
    return ScenesAccess::Make(s.pending);
}

bool LoadNow(const std::string& name) {
    EnsureHooks();
    ScenesState& s = St();
    if (!IsRegistered(name)) {
        Log::Error("Scenes::LoadNow('{}'): no scene of that name is registered", name);
        return false;
    }
    // Activate tears nodes down immediately, which must not happen while a frame may still be
    // running their code.
    if (s.tearingDown || CoreAccess::InFrame()) {
        Log::Error("Scenes::LoadNow('{}'): refused inside a frame; use BeginLoad", name);
        return false;
    }
    // Deferred destroys are flushed first, matching the order ActivationStep gets from its place
    // in the frame. A pending load is left as it is.
    CoreAccess::ProcessDestroys();
    Activate(name);
    return true;
}

void SetPreloadHandler(std::function<void(const std::string&)> handler) { St().preloadHandler = std::move(handler); }

Camera* MainCamera() { return St().mainCamera.Get(); }
void SetMainCamera(Camera* camera) {
    EnsureHooks();
    St().mainCamera = Handle<Camera>(camera);
}
}  // namespace Scenes
}  // namespace Engine
