#pragma once
// The program's main loop, windowed or headless, shared by the game's main and script tests.
#include <string>

#include "backend/Backend.h"

namespace Engine::App {

struct RunOptions {
    bool headless = false;
    int frames = -1;             // stop after this many frames (-1: until exit is requested)
    std::string scene;           // first scene (must be registered)
    std::string screenshot;      // after the last of `frames`, before presenting
    // Desktop script tests: each SIGUSR1 writes the next drawn frame to shotDir/shot-N.png (N from 1),
    // so a script can catch moments it drives itself (a popup open, a zoom halfway).
    std::string shotDir;
    // With shotDir: also every shotEvery frames (frame shotEvery, 2 x shotEvery, ...) write
    // shotDir/frame-NNNNNN.png, so a capture holds pictures at exact moments of game time.
    int shotEvery = 0;
    bool touchEmulation = false; // the left mouse button also acts as touch 0
    double fixedDt = 1.0 / 60;   // headless frame time
    // Windowed too: every frame advances fixedDt of game time however long it really took, so a
    // screenshot after N frames shows the same moment on a busy machine as on an idle one.
    bool fixedStep = false;
    // The desktop window: its size and whether it opens fullscreen (unused headless).
    Backend::WindowOptions window;
};

// Runs startup hooks, opens the first scene and loops. Returns the process exit code: 0, or 1 when
// the window could not open or the screenshot failed, 2 for an unknown scene.
int Run(const RunOptions& options);

}  // namespace Engine::App
