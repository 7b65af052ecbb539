#pragma once
// The small platform seam between the app loop and the window system. The SDL implementation lives
// in backend/sdl; headless runs never open a window and GlAvailable() stays false. The renderer
// asks GlAvailable() (or listens for the context) before it installs its GL device.
#include <string>

#include "core/Math.h"

namespace Engine::Backend {

struct WindowOptions {
    std::string title = "面包防线";
    int width = 1280, height = 720;  // window points; the drawable may be larger on high-DPI screens
    bool fullscreen = false;         // desktop fullscreen from the start (the size is kept for leaving it)
};

// Starts the window system (OpenWindow does it too when it has not been done). A program starts
// it before any thread of its own: the window system's start may fork a helper process (the
// session bus's), and a child forked while another thread holds an allocator lock can hang.
bool StartVideo();
// Opens the resizable high-DPI window with a GL ES 3.0 context. Without a display it logs an
// error and returns false; without GL it keeps the window, logs a warning and GlAvailable() is false.
bool OpenWindow(const WindowOptions& options);
void CloseWindow();
bool HasWindow();

Vec2 WindowSize();    // points
Vec2 DrawableSize();  // pixels (the screen space of input and camera)
bool GlAvailable();   // a current GL ES 3.0 context exists
void Swap();          // presents the frame drawn into the backbuffer
// Desktop fullscreen (the desktop's own resolution, no mode switch) and back; F11 and Alt+Enter
// toggle it. In a browser the page owns the screen, so this does nothing there.
void SetFullscreen(bool on);
bool IsFullscreen();

// Called once, right after the GL context became current (and at once if it already is), so the
// renderer can install its device without the backend knowing it. Plain function pointers.
using ContextFn = void (*)();
void AddContextListener(ContextFn fn);
// Called just before the context goes away: release GL objects here.
void AddContextLostListener(ContextFn fn);

// Reads pending window events into the input layer and the platform queries (frame start).
void PumpEvents();

// Desktop frame limiter: sleeps most of the remaining frame time, then spins to the deadline.
void LimitFrame(double frameStartSeconds, int fpsCap);
double NowSeconds();  // monotonic

}  // namespace Engine::Backend
