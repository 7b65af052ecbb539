/*
 * Keeps lists of plain function pointers, one per phase plus three for teardown and reset, and
 * runs a list from front to back on request. Registering and running share one Registry, built on
 * first use, so a hook may be added at any point of start-up. Nothing is ever taken off a list.
 */
#include "core/Frame.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Engine::Frame {
namespace {
// Phases count from 1 to 16, so slot 0 stays empty and the range checks below refuse it.
constexpr int kPhaseCount = 17;  // index = phase number

struct Registry {
    std::array<std::vector<PhaseFn>, kPhaseCount> phases;
    std::vector<PhaseFn> beforeDestroy, afterFree, reset;
};
Registry& R() {
    static Registry r;
    return r;
}
void AddOnce(std::vector<PhaseFn>& list, PhaseFn fn) {
    if (fn && std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
}
// By index, so a hook may register another hook while the list runs (it runs this time too).
void RunAll(const std::vector<PhaseFn>& list) {
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}
}  // namespace

void AddPhaseHook(Phase phase, PhaseFn fn) {
    int i = int(phase);
    if (i <= 0 || i >= kPhaseCount) return;
    AddOnce(R().phases[size_t(i)], fn);
}
void RunPhase(Phase phase) {
    int i = int(phase);
    if (i <= 0 || i >= kPhaseCount) return;
    RunAll(R().phases[size_t(i)]);
}
void AddTeardownHook(PhaseFn fn, TeardownStage stage) {
    AddOnce(stage == TeardownStage::BeforeDestroy ? R().beforeDestroy : R().afterFree, fn);
}
void RunTeardownHooks(TeardownStage stage) {
    RunAll(stage == TeardownStage::BeforeDestroy ? R().beforeDestroy : R().afterFree);
}
void AddResetHook(PhaseFn fn) { AddOnce(R().reset, fn); }
void RunResetHooks() { RunAll(R().reset); }
}  // namespace Engine::Frame
