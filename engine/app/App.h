#pragma once
// The application: program-start hooks, the per-frame function every loop calls (desktop, headless,
// a browser's animation-frame callback later), exit requests and the screenshot hook.
#include <functional>
#include <string>

namespace Engine::App {

// Program-start hooks run once, in registration order, before the first scene (StartUp()).
void OnStartup(std::function<void()> fn);
// The same from any linked source file, at static initialisation (the executable links whole):
//   BF_ON_STARTUP([] { Engine::Clone(*Templates::Get("Prefabs/SoundManager"), nullptr); });
#define BF_STARTUP_CAT2(a, b) a##b
#define BF_STARTUP_CAT(a, b) BF_STARTUP_CAT2(a, b)
#define BF_ON_STARTUP(...)                                                          \
    [[maybe_unused]] static const bool BF_STARTUP_CAT(bfStartupRegistered_, __LINE__) = \
        (::Engine::App::OnStartup(__VA_ARGS__), true)
// Runs the startup hooks not run yet. Called by the game's main and by tests that want them.
void StartUp();

// One frame: phases 1 to 15 of the frame order with this real frame time (clamped to 0.1 s), and
// the hooks of phase 16 unless headless. The waiting itself belongs to the loop that calls this.
void Frame(double realDt);

// Catching up (a resumed battle): frames run back to back before the next real one, without
// drawing. `next` is asked before each of them: it feeds that frame's input, sets its screen and
// gives its real frame time, or returns false when nothing is left; then `done` runs (between
// frames). At most `framesPerCall` frames run in one Frame() call (0: all), so a window keeps
// answering between chunks; meanwhile the real frames are skipped and their input is dropped.
void CatchUp(std::function<bool(double& realDt)> next, int framesPerCall, std::function<void()> done = {});
bool IsCatchingUp();
// False in the frames of a catch-up: nothing is drawn.
bool IsDrawing();

void RequestExit();
bool ExitRequested();

// --screenshot FILE: the renderer installs a handler; the loop calls it after the frame reached by
// --frames N was drawn. Without a handler TakeScreenshot logs an error and returns false.
void SetScreenshotHandler(std::function<bool(const std::string& path)> handler);
bool TakeScreenshot(const std::string& path);

// True while running without a window (tests and --headless).
bool IsHeadless();
void SetHeadless(bool headless);

// Drops every object and every facility's state (tests only): teardown hooks of both stages and
// the reset hooks run, time starts over. Startup hooks stay registered and run again on the next
// StartUp(); registered scenes stay registered.
void ResetAll();

}  // namespace Engine::App
