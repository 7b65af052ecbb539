#pragma once
// The frame order. The app loop runs these phases in this order every frame; facilities register
// their per-frame work here the first time they are used, so the core knows none of them and a
// facility nobody uses costs nothing.
namespace Engine {

enum class Phase {
    Platform = 1,        // 1 events, clocks (done by the app itself)
    Input = 2,           // 2 input snapshot
    StartFlush = 3,      // 3 Start for objects activated since the last flush (core)
    Pointer = 4,         // 4 pointer dispatch
    StartFlush2 = 5,     // 5 Start for objects spawned by pointer handlers (core)
    Update = 6,          // 6 Update in first-activation order (core)
    Routines = 7,        // 7 routines resume in start order
    Tweens = 8,          // 8 tweens and sequences step
    Skeletons = 9,       // 9 skeletons advance, events, poses, bounds, anchors
    Particles = 10,      // 10 particles step
    PostUpdate = 11,     // 11 PostUpdate (core)
    Layout = 12,         // 12 interface and text layout, canvas rebuilds
    Render = 13,         // 13 draw list to GL or the headless recorder, present
    Audio = 14,          // 14 gains, streams, play states
    EndOfFrame = 15,     // 15 deferred destroys, scene activation, preference flush
    Limiter = 16,        // 16 frame limiter (not headless)
};

namespace Frame {
using PhaseFn = void (*)();
// Idempotent: the same function registered twice for a phase runs once. Several functions in one
// phase run in registration order.
void AddPhaseHook(Phase phase, PhaseFn fn);
void RunPhase(Phase phase);   // used by the app loop
// Scene teardown and program reset notify facilities so they can drop scene-owned state.
// BeforeDestroy hooks run first (kill the scene's tweens, stop its routines: nodes are all still
// alive); AfterFree hooks run once every scene node is gone (clear colliders, canvases, pointer
// state, dangling registrations). Idempotent per (fn, stage), like phase hooks.
enum class TeardownStage { BeforeDestroy, AfterFree };
void AddTeardownHook(PhaseFn fn, TeardownStage stage = TeardownStage::AfterFree);
void RunTeardownHooks(TeardownStage stage = TeardownStage::AfterFree);
// Program reset (each test's harness, never during the game): drop every piece of state, scene
// owned or persistent. Runs after the teardown hooks of both stages. Hooks stay registered across
// resets, so a facility registers once per process.
void AddResetHook(PhaseFn fn);
void RunResetHooks();
}  // namespace Frame

}  // namespace Engine
