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
}  // namespace Engine::Platform
