#include "app/TestApp.h"

#include <cmath>

#include "app/App.h"
#include "core/Config.h"
#include "core/Frame.h"
#include "input/Input.h"

namespace Engine {
namespace Detail {
// Screen and platform setup lives with input; declared here so the harness does not need its
// header. Weak default keeps the core usable before input is linked.
void ConfigureHeadlessScreen(Vec2 screen, bool hasTouch);
}  // namespace Detail

TestApp::TestApp(TestAppOptions options) : _options(options) {
    App::ResetAll();
    App::SetHeadless(true);
    Config::rethrowGameErrors = true;
    Detail::ConfigureHeadlessScreen(_options.screen, _options.hasTouch);
    if (_options.runStartupHooks) App::StartUp();
}

TestApp::~TestApp() {
    // Never let an exception out of a destructor: a test that failed already reported it.
    bool rethrow = Config::rethrowGameErrors;
    Config::rethrowGameErrors = false;
    App::ResetAll();
    Config::rethrowGameErrors = rethrow;
}

void TestApp::Step() {
    App::Frame(_options.dt);
    ++_frames;
}

void TestApp::Click(Vec2 at) {
    Input::InjectMouseMove(at);
    Step();
    Input::InjectMouseButton(0, true);
    Step();
    Input::InjectMouseButton(0, false);
    Step();
}

void TestApp::Run(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void TestApp::RunFor(double seconds) {
    if (!(seconds > 0) || !(_options.dt > 0)) return;
    Run(int(std::lround(seconds / _options.dt)));
}
}  // namespace Engine
