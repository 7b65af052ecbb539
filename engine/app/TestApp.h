#pragma once
// Headless harness for tests: resets every engine facility, turns on rethrowGameErrors and steps
// the very frame function the game runs, with a fixed frame time.
//   Engine::TestApp app({.dt = 1.0 / 60, .screen = {1920, 1080}});
//   app.Step(); app.Run(10); app.RunFor(2.5); app.Click({960, 140});
#include <cstdint>

#include "core/Math.h"

namespace Engine {

struct TestAppOptions {
    double dt = 1.0 / 60;
    Vec2 screen{1920, 1080};
    bool hasTouch = false;
    bool runStartupHooks = false;  // App::OnStartup hooks (the game's services) before the first frame
};

class TestApp {
public:
    explicit TestApp(TestAppOptions options = {});
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    void Step();                  // one frame
    void Run(int frames);
    void RunFor(double seconds);  // as many frames as fit, rounded to the nearest frame
    // A left-button click at a screen point as the mouse makes it: move, press, release, a frame each.
    void Click(Vec2 at);
    double Dt() const { return _options.dt; }
    uint64_t Frames() const { return _frames; }

private:
    TestAppOptions _options;
    uint64_t _frames = 0;
};

}  // namespace Engine
