#include "app/App.h"

#include <vector>

#include "core/CoreInternal.h"
#include "core/ErrorBoundary.h"
#include "core/Frame.h"
#include "input/Input.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "time/Time.h"
#include "ui/Ui.h"

namespace Engine::App {
namespace {
struct AppState {
    std::vector<std::function<void()>> startup;
    size_t startupRun = 0;
    bool exitRequested = false;
    bool headless = false;
    std::function<bool(const std::string&)> screenshot;
    std::function<bool(double&)> catchUp;
    std::function<void()> catchUpDone;
    int catchUpPerCall = 0;
    bool drawing = true;
};
AppState& A() {
    static AppState a;
    return a;
}
}  // namespace

void OnStartup(std::function<void()> fn) {
    if (fn) A().startup.push_back(std::move(fn));
}

void StartUp() {
    AppState& a = A();
    while (a.startupRun < a.startup.size()) {
        auto fn = a.startup[a.startupRun++];
        GuardedCall(nullptr, "startup hook", fn);
    }
}

namespace {
void RunFrame(double realDt) {
    using Engine::Frame::RunPhase;
    struct InFrame {
        InFrame() { CoreAccess::SetInFrame(true); }
        ~InFrame() { CoreAccess::SetInFrame(false); }
    } inFrame;
    // Pointer dispatch is part of every frame, not something the first canvas brings along: a
    // board with colliders and no interface still takes taps, drags, the wheel and pinches.
    Ui::Detail::EnsurePointerHooks();
    Time::BeginFrame(realDt);
    RunPhase(Phase::Platform);
    RunPhase(Phase::Input);
    CoreAccess::FlushStarts();
    RunPhase(Phase::StartFlush);
    RunPhase(Phase::Pointer);
    CoreAccess::FlushStarts();
    RunPhase(Phase::StartFlush2);
    CoreAccess::RunUpdates();
    RunPhase(Phase::Update);
    RunPhase(Phase::Routines);
    RunPhase(Phase::Tweens);
    RunPhase(Phase::Skeletons);
    RunPhase(Phase::Particles);
    CoreAccess::RunPostUpdates();
    RunPhase(Phase::PostUpdate);
    RunPhase(Phase::Layout);
    if (A().drawing) RunPhase(Phase::Render);
    RunPhase(Phase::Audio);
    // Deferred destroys first, so a scene activation and the preferences flush registered in this
    // phase see the frame's destructions done; then once more for what they destroyed.
    CoreAccess::ProcessDestroys();
    RunPhase(Phase::EndOfFrame);
    CoreAccess::ProcessDestroys();
    if (!A().headless && A().drawing) RunPhase(Phase::Limiter);
}

void RunCatchUp() {
    AppState& a = A();
    // What the window delivered since the last frame belongs to no recorded frame.
    Input::DropPending();
    for (int n = 0; a.catchUp && (a.catchUpPerCall <= 0 || n < a.catchUpPerCall); ++n) {
        double dt = 0;
        if (!a.catchUp(dt)) {
            auto done = std::move(a.catchUpDone);
            a.catchUp = nullptr;
            a.catchUpDone = nullptr;
            if (done) GuardedCall(nullptr, "catch-up end", done);
            return;
        }
        a.drawing = false;
        RunFrame(dt);
        a.drawing = true;
        if (a.exitRequested) return;
    }
}
}  // namespace

void Frame(double realDt) {
    if (A().catchUp) {
        RunCatchUp();
        return;
    }
    RunFrame(realDt);
}

void CatchUp(std::function<bool(double&)> next, int framesPerCall, std::function<void()> done) {
    AppState& a = A();
    a.catchUp = std::move(next);
    a.catchUpDone = std::move(done);
    a.catchUpPerCall = framesPerCall;
}
bool IsCatchingUp() { return bool(A().catchUp); }
bool IsDrawing() { return A().drawing; }

void RequestExit() { A().exitRequested = true; }
bool ExitRequested() { return A().exitRequested; }

void SetScreenshotHandler(std::function<bool(const std::string&)> handler) { A().screenshot = std::move(handler); }
bool TakeScreenshot(const std::string& path) {
    if (!A().screenshot) {
        Log::Error("Screenshot '{}': no renderer installed a screenshot handler", path);
        return false;
    }
    return A().screenshot(path);
}

bool IsHeadless() { return A().headless; }
void SetHeadless(bool headless) { A().headless = headless; }

void ResetAll() {
    using namespace Engine::Frame;
    RunTeardownHooks(TeardownStage::BeforeDestroy);
    // Going down at exit is a teardown like a scene change: components skip the work that needs
    // other scene services (an ally's pieces flying home, for one).
    Scenes::SetWorldTearingDown(true);
    CoreAccess::DestroyEverything();
    RunTeardownHooks(TeardownStage::AfterFree);
    Scenes::SetWorldTearingDown(false);
    RunResetHooks();
    Time::Reset();
    AppState& a = A();
    a.startupRun = 0;
    a.exitRequested = false;
    a.catchUp = nullptr;
    a.catchUpDone = nullptr;
    a.drawing = true;
}
}  // namespace Engine::App
