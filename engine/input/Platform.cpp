/*
 * Keeps the screen size, touch flag, platform family and hidden handler in one process-wide struct
 * that the setters write and the queries read. The family starts as the compile target and can be
 * replaced at run time.
 */
#include "input/Platform.h"

namespace Engine {
namespace {
constexpr PlatformFamily BuildFamily() {
#if defined(__ANDROID__)
    return PlatformFamily::Android;
#elif defined(__APPLE__)
#include <TargetConditionals.h>
#if TARGET_OS_IPHONE
    return PlatformFamily::iOS;
#else
    return PlatformFamily::macOS;
#endif
#elif defined(_WIN32)
    return PlatformFamily::Windows;
#else
    return PlatformFamily::Linux;
#endif
}
struct PlatformState {
    Vec2 screen{1920, 1080};
    bool touch = false;
    PlatformFamily family = BuildFamily();
    void (*hidden)() = nullptr;
};
PlatformState& P() {
    static PlatformState p;
    return p;
}
}  // namespace

namespace Platform {
Vec2 ScreenSize() { return P().screen; }
bool HasTouch() { return P().touch; }
PlatformFamily Family() { return P().family; }
void SetScreenSize(Vec2 pixels) {
    // Both sides must reach 1, otherwise the previous size stays: 800x0 changes nothing.
    if (pixels.x >= 1 && pixels.y >= 1) P().screen = pixels;  // a minimised window reports 0
}
void SetHasTouch(bool hasTouch) { P().touch = hasTouch; }
void SetFamily(PlatformFamily family) { P().family = family; }
void Reset() {
    auto* hidden = P().hidden;  // set once by a service of the program, not per test
    P() = PlatformState{};
    P().hidden = hidden;
}
void SetHiddenHandler(void (*handler)()) { P().hidden = handler; }
void NotifyHidden() {
    if (P().hidden) P().hidden();
}
}  // namespace Platform

namespace Detail {
// Reset has to come first, as it would wipe the values set after it. A size below 1 leaves the
// default 1920x1080.
void ConfigureHeadlessScreen(Vec2 screen, bool hasTouch) {
    Platform::Reset();
    Platform::SetScreenSize(screen);
    Platform::SetHasTouch(hasTouch);
}
}  // namespace Detail
}  // namespace Engine
