#pragma once
// Screen and platform queries. Screen space: bottom-left origin, y up, drawable pixels.
#include "core/Math.h"

namespace Engine {
enum class PlatformFamily { Android, iOS, Windows, macOS, Linux };
}

namespace Engine::Platform {
Vec2 ScreenSize();   // drawable pixels; updated at frame start after a resize
bool HasTouch();
PlatformFamily Family();

// Set by the backend (window resize, touch device found) and by the test harness.
void SetScreenSize(Vec2 pixels);
void SetHasTouch(bool hasTouch);
void SetFamily(PlatformFamily family);  // tests: pretend to be a phone
void Reset();                           // the build's own family, 1920x1080, no touch

// The page was hidden or the window minimised (a phone may end a hidden page without asking):
// the handler runs at once, maybe outside any frame, so what must survive is written then.
void SetHiddenHandler(void (*handler)());
void NotifyHidden();                    // the backend
}  // namespace Engine::Platform
