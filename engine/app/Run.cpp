#include "app/Run.h"

#include "app/App.h"
#include "backend/Backend.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "audio/Clips.h"
#include "render/Sprites.h"
#include "text/Text.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine::App {

namespace {
volatile std::sig_atomic_t g_shotRequests = 0;

double WallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
// With BREADFRONT_STARTUP_TRACE set, the wall clock of each step of the start is logged, so a
// start-up measurement can say where its time went (tools/cold_start.sh --phases).
void StartupStep(const char* step) {
    static const bool on = [] {
        const char* v = std::getenv("BREADFRONT_STARTUP_TRACE");
        return v && *v && std::string_view(v) != "0";
    }();
    if (on) Log::Info("breadfront: startup {} (clock {:.6f})", step, WallClock());
}
[[maybe_unused]] void OnShotSignal(int) { g_shotRequests = g_shotRequests + 1; }
}  // namespace

int Run(const RunOptions& o) {
    if (!Scenes::IsRegistered(o.scene)) {
        Log::Error("Run: unknown scene '{}'", o.scene);
        return 2;
    }
    SetHeadless(o.headless);
    StartupStep("run");
    if (!o.headless) {
        // The window system first, while this is the only thread (see StartVideo); then the
        // pictures, the font and the sounds load on other threads while the window and GL open.
        if (!Backend::StartVideo()) return 1;
        Sprites::Prefetch();
        Fonts::Prefetch();
        Clips::Prefetch();
        if (!Backend::OpenWindow(o.window)) return 1;
        StartupStep("window");
    } else {
        Platform::SetScreenSize({1920, 1080});
    }
    Input::SetTouchEmulation(o.touchEmulation);
#if defined(SIGUSR1) && !defined(__EMSCRIPTEN__)
    if (!o.shotDir.empty()) std::signal(SIGUSR1, &OnShotSignal);
#endif
    StartUp();
    StartupStep("services");
    Scenes::LoadNow(o.scene);
    StartupStep("scene");

    // One step of the loop as an object, so the desktop's while-loop and a browser's animation-frame
    // callback run exactly the same code.
    struct Loop {
        RunOptions o;
        int status = 0;
        int frame = 0;
        int shots = 0;
        double last = 0;
        bool done = false;
        void Step() {
            ++frame;
            double start = o.headless ? 0 : Backend::NowSeconds();
            double dt = o.fixedDt;
            if (!o.headless) {
                Backend::PumpEvents();
                // Whole microseconds: a recorded battle keeps every frame's time, and short numbers
                // keep its file small; nobody sees a microsecond.
                dt = frame == 1 || o.fixedStep ? o.fixedDt : std::round((start - last) * 1e6) / 1e6;
                last = start;
            }
            // A catch-up draws nothing: the window keeps showing what it showed, and the loop does
            // not wait between its chunks.
            const bool catchingUp = IsCatchingUp();
            Frame(dt);
            if (frame == 1) StartupStep("drawn");
            bool lastFrame = o.frames > 0 && frame >= o.frames;
            if (lastFrame && !o.screenshot.empty() && !TakeScreenshot(o.screenshot)) status = 1;
            if (!o.shotDir.empty() && g_shotRequests > shots) {
                shots = int(g_shotRequests);
                const std::string path = o.shotDir + "/shot-" + std::to_string(shots) + ".png";
                if (TakeScreenshot(path)) Log::Info("breadfront: screenshot {} written", path);
            }
            if (!o.shotDir.empty() && o.shotEvery > 0 && frame % o.shotEvery == 0) {
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%06d.png", frame);
                if (!TakeScreenshot(o.shotDir + name)) status = 1;
            }
            if (!o.headless && !catchingUp) Backend::Swap();
            // The wall clock of the first presented frame, so a start-up measurement can take it
            // against the moment it started the process.
            if (frame == 1) {
                Log::Info("breadfront: first frame (clock {:.6f})", WallClock());
                Clips::DropPrefetched();
            }
            if (lastFrame || ExitRequested()) { done = true; return; }
#ifndef __EMSCRIPTEN__
            // In a browser the animation-frame callback paces us; waiting there would stall the page.
            if (!o.headless && !catchingUp) Backend::LimitFrame(start, Time::FpsCap());
#endif
        }
        int Finish() {
            ResetAll();  // OnDestroying everywhere while the GL context still exists
            if (!o.headless) Backend::CloseWindow();
            return status;
        }
    };
    static Loop loop;
    loop = Loop{o};
    loop.last = o.headless ? 0 : Backend::NowSeconds();
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls us once per animation frame and never returns here.
    emscripten_set_main_loop_arg([](void*) {
        if (loop.done) return;
        loop.Step();
        if (loop.done) { loop.Finish(); emscripten_cancel_main_loop(); }
    }, nullptr, 0, 1);
    return 0;
#else
    while (!loop.done && !ExitRequested()) loop.Step();
    return loop.Finish();
#endif
}

}  // namespace Engine::App
