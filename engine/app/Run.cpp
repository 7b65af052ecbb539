#include "app/Run.h"

#include "app/App.h"
#include "backend/Backend.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"
#include "time/Time.h"

namespace Engine::App {

int Run(const RunOptions& o) {
    if (!Scenes::IsRegistered(o.scene)) {
        Log::Error("Run: unknown scene '{}'", o.scene);
        return 2;
    }
    SetHeadless(o.headless);
    if (!o.headless) {
        if (!Backend::OpenWindow({})) return 1;
    } else {
        Platform::SetScreenSize({1920, 1080});
    }
    Input::SetTouchEmulation(o.touchEmulation);
    StartUp();
    Scenes::LoadNow(o.scene);

    int status = 0;
    double last = o.headless ? 0 : Backend::NowSeconds();
    for (int frame = 1; !ExitRequested(); ++frame) {
        double start = o.headless ? 0 : Backend::NowSeconds();
        double dt = o.fixedDt;
        if (!o.headless) {
            Backend::PumpEvents();
            dt = start - last;
            last = start;
            if (frame == 1) dt = o.fixedDt;
        }
        Frame(dt);
        bool lastFrame = o.frames > 0 && frame >= o.frames;
        if (lastFrame && !o.screenshot.empty() && !TakeScreenshot(o.screenshot)) status = 1;
        if (!o.headless) Backend::Swap();
        if (lastFrame) break;
        if (!o.headless) Backend::LimitFrame(start, Time::FpsCap());
    }
    ResetAll();  // OnDestroying everywhere while the GL context still exists
    if (!o.headless) Backend::CloseWindow();
    return status;
}

}  // namespace Engine::App
