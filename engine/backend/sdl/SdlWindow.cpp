// SDL2 window, GL ES 3.0 context and event translation.
#include <SDL.h>
#include <GLES3/gl3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <map>
#include <vector>

#include "app/App.h"
#include "backend/Backend.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "scenes/Scenes.h"

namespace Engine::Backend {
namespace {
struct SdlState {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool videoInit = false;
    std::vector<ContextFn> onContext, onLost;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> small stable touch id
};
SdlState& W() {
    static SdlState s;
    return s;
}

int TouchIdFor(SDL_FingerID finger, bool create) {
    auto& m = W().fingers;
    auto it = m.find(finger);
    if (it != m.end()) return it->second;
    if (!create) return -1;
    int id = 0;  // the lowest id not in use, like a phone reuses finger numbers
    for (bool used = true; used; ++id) {
        used = false;
        for (auto& [f, i] : m)
            if (i == id) used = true;
        if (!used) break;
    }
    m[finger] = id;
    return id;
}

#ifdef __EMSCRIPTEN__
// SDL reports a touch the browser cancelled (the system took the gesture, too many fingers) as a
// finger lifted, which would tap whatever lies under it. Our own listener runs right after SDL's
// and remembers those fingers, so their lift is passed on as a cancel.
std::vector<SDL_FingerID> g_cancelledFingers;
EM_BOOL OnTouchCancel(int, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i)
        if (e->touches[i].isChanged) g_cancelledFingers.push_back(SDL_FingerID(e->touches[i].identifier));
    return EM_FALSE;
}

// A hidden page gets no frames and a phone may end it there: the game is told at once, from the
// browser's own event, not on a next frame that may never come.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) Platform::NotifyHidden();
    return EM_FALSE;
}

// Phones take a page's WebGL context away under memory pressure or in the background, and without
// help the canvas stays blank for good. The loss is taken like a lost window context (the renderer
// lets go of its resources); returning true prevents the default, which would forbid the browser
// to restore it; on restore the renderer is built again and uploads everything anew.
EM_BOOL OnWebGlLost(int, const void*, void*) {
    Log::Warning("Window: the browser took the WebGL context away; waiting for it to come back");
    for (size_t i = 0; i < W().onLost.size(); ++i) W().onLost[i]();
    return EM_TRUE;
}
EM_BOOL OnWebGlRestored(int, const void*, void*) {
    Log::Info("Window: the WebGL context is back");
    for (size_t i = 0; i < W().onContext.size(); ++i) W().onContext[i]();
    return EM_TRUE;
}
#endif

void UpdateScreen() {
    Platform::SetScreenSize(DrawableSize());
    Platform::SetHasTouch(SDL_GetNumTouchDevices() > 0);
}

// Window points to drawable pixels, with y flipped to the bottom-left origin.
Vec2 MouseToScreen(int x, int y) {
    Vec2 win = WindowSize(), draw = DrawableSize();
    float sx = win.x > 0 ? draw.x / win.x : 1, sy = win.y > 0 ? draw.y / win.y : 1;
    return {float(x) * sx, draw.y - float(y) * sy};
}

int ButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

bool StartVideo() {
    SdlState& s = W();
    if (s.videoInit) return true;
    // Mouse events synthesised from touches are dropped below; keep SDL from faking touches too.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("Window: SDL could not start the video system: {}", SDL_GetError());
        return false;
    }
    s.videoInit = true;
    return true;
}

bool OpenWindow(const WindowOptions& o) {
    SdlState& s = W();
    if (s.window) return true;
    if (!StartVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int width = o.width, height = o.height;
#ifdef __EMSCRIPTEN__
    // In a page the window is the canvas, sized by the page's layout in CSS pixels; SDL multiplies
    // by the device pixel ratio for the drawable.
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS && cssW > 0 && cssH > 0) {
        width = int(cssW);
        height = int(cssH);
    }
#endif
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!s.window) {
        Log::Warning("Window: no GL window ({}); trying without GL", SDL_GetError());
        s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    if (!s.window) {
        Log::Error("Window: SDL could not open a window: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        s.videoInit = false;
        return false;
    }
#ifdef __EMSCRIPTEN__
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, &OnTouchCancel);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
#endif
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        Log::Warning("Window: no GL ES 3.0 context ({}); nothing will be drawn", SDL_GetError());
    } else {
        SDL_GL_MakeCurrent(s.window, s.gl);
        SDL_GL_SetSwapInterval(0);  // the frame limiter paces the desktop
        Log::Info("Window: GL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
#ifdef __EMSCRIPTEN__
        emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, &OnWebGlLost);
        emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, &OnWebGlRestored);
#endif
    }
    if (o.fullscreen) SetFullscreen(true);
    UpdateScreen();
    if (s.gl)
        for (size_t i = 0; i < s.onContext.size(); ++i) s.onContext[i]();
    return true;
}

void CloseWindow() {
    SdlState& s = W();
    if (s.gl) {
        for (size_t i = 0; i < s.onLost.size(); ++i) s.onLost[i]();
        SDL_GL_DeleteContext(s.gl);
        s.gl = nullptr;
    }
    if (s.window) SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.fingers.clear();
    // SDL_Quit, not only the subsystems: it also closes SDL's D-Bus connection.
    if (s.videoInit) SDL_Quit();
    s.videoInit = false;
}

bool HasWindow() { return W().window != nullptr; }

Vec2 WindowSize() {
    if (!W().window) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(W().window, &w, &h);
    return {float(w), float(h)};
}

Vec2 DrawableSize() {
    if (!W().window) return {};
    int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas itself (CSS size times the device pixel ratio, also after a
    // rotation SDL never hears of); what we draw into is whatever the canvas holds.
    if (emscripten_get_canvas_element_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w > 0 && h > 0)
        return {float(w), float(h)};
#endif
    if (W().gl) SDL_GL_GetDrawableSize(W().window, &w, &h);
    else SDL_GetWindowSize(W().window, &w, &h);
    return {float(w), float(h)};
}

bool GlAvailable() { return W().gl != nullptr; }

void Swap() {
    SdlState& s = W();
    if (!s.window || !s.gl) return;
    SDL_GL_SwapWindow(s.window);
#ifndef __EMSCRIPTEN__
    // Until a renderer draws, the next frame shows the camera's background (or the sky). Not in a
    // browser: there the swap presents nothing; the page shows the drawing buffer after the frame
    // callback returns, so clearing here would wipe the frame just drawn.
    Color c{0.53f, 0.77f, 0.92f, 1};
    if (Camera* cam = Scenes::MainCamera()) c = cam->background;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
#endif
}

void AddContextListener(ContextFn fn) {
    auto& v = W().onContext;
    if (!fn || std::find(v.begin(), v.end(), fn) != v.end()) return;
    v.push_back(fn);
    if (W().gl) fn();
}

void AddContextLostListener(ContextFn fn) {
    auto& v = W().onLost;
    if (fn && std::find(v.begin(), v.end(), fn) == v.end()) v.push_back(fn);
}

void SetFullscreen(bool on) {
#ifndef __EMSCRIPTEN__
    SdlState& s = W();
    if (!s.window || on == IsFullscreen()) return;
    if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("Window: could not {} fullscreen: {}", on ? "enter" : "leave", SDL_GetError());
    else
        Log::Info("Window: fullscreen {}", on ? "on" : "off");
    UpdateScreen();
#else
    (void)on;
#endif
}

bool IsFullscreen() {
    SdlState& s = W();
    return s.window && (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void PumpEvents() {
    SdlState& s = W();
    if (!s.videoInit) return;
#ifdef __EMSCRIPTEN__
    // The page may resize the canvas between frames without a window event.
    if (s.window && DrawableSize() != Platform::ScreenSize()) UpdateScreen();
    // Once each, so a page's console tells whether taps arrive as touches or as synthesised mice.
    static bool touchSeen = false, mouseSeen = false, pinchSeen = false;
#endif
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: App::RequestExit(); break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE) Input::InjectKey(Key::Escape, false);
                if (e.key.keysym.sym == SDLK_f) Input::InjectKey(Key::F, false);
                if (e.key.keysym.sym == SDLK_BACKQUOTE) Input::InjectKey(Key::Backquote, false);
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_ESCAPE) Input::InjectKey(Key::Escape, true);
                if (e.key.keysym.sym == SDLK_f) Input::InjectKey(Key::F, true);
                if (e.key.keysym.sym == SDLK_BACKQUOTE) Input::InjectKey(Key::Backquote, true);
                if (e.key.keysym.sym == SDLK_F11 ||
                    ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))
                    SetFullscreen(!IsFullscreen());
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateScreen();
#ifndef __EMSCRIPTEN__
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Platform::NotifyHidden();
#endif
                break;
            case SDL_APP_WILLENTERBACKGROUND: Platform::NotifyHidden(); break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::InjectMouseMove(MouseToScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = ButtonIndex(e.button.button);
                if (b < 0) break;
#ifdef __EMSCRIPTEN__
                if (!mouseSeen && e.type == SDL_MOUSEBUTTONDOWN) {
                    mouseSeen = true;
                    Log::Info("Input: first mouse press (button {})", b);
                }
#endif
                Input::InjectMouseMove(MouseToScreen(e.button.x, e.button.y));
                Input::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
                float notches = e.wheel.preciseY;
#else
                float notches = float(e.wheel.y);
#endif
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                Input::InjectWheelNotches(notches);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                Vec2 d = DrawableSize();
                Vec2 p{e.tfinger.x * d.x, (1 - e.tfinger.y) * d.y};
                int id = TouchIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
#ifdef __EMSCRIPTEN__
                if (!touchSeen && e.type == SDL_FINGERDOWN) {
                    touchSeen = true;
                    Log::Info("Input: first touch (touch {} at {:.0f} {:.0f})", id, p.x, p.y);
                }
                if (!pinchSeen && e.type == SDL_FINGERDOWN && s.fingers.size() >= 2) {
                    pinchSeen = true;
                    std::string ids;
                    for (auto& [f, i] : s.fingers) ids += fmt::format(" {}", i);
                    Log::Info("Input: {} touches at once (touch ids{})", s.fingers.size(), ids);
                }
#endif
#ifdef __EMSCRIPTEN__
                if (e.type == SDL_FINGERUP) {
                    auto& c = g_cancelledFingers;
                    if (auto it = std::find(c.begin(), c.end(), e.tfinger.fingerId); it != c.end()) {
                        c.erase(it);
                        Input::InjectTouchCancel(id);
                        s.fingers.erase(e.tfinger.fingerId);
                        break;
                    }
                }
#endif
                if (e.type == SDL_FINGERDOWN) Input::InjectTouchDown(id, p);
                else if (e.type == SDL_FINGERMOTION) Input::InjectTouchMove(id, p);
                else {
                    Input::InjectTouchUp(id, p);
                    s.fingers.erase(e.tfinger.fingerId);
                }
                Platform::SetHasTouch(true);
                break;
            }
            default: break;
        }
    }
#ifdef __EMSCRIPTEN__
    g_cancelledFingers.clear();  // every cancelled finger's lift was in this batch
#endif
}

double NowSeconds() {
    static const double freq = double(SDL_GetPerformanceFrequency());
    return double(SDL_GetPerformanceCounter()) / freq;
}

void LimitFrame(double frameStart, int fpsCap) {
    if (fpsCap <= 0) return;
    double deadline = frameStart + 1.0 / fpsCap;
    // Sleep while more than 2 ms remain (the scheduler may oversleep by about 1 ms), then spin.
    for (double left = deadline - NowSeconds(); left > 0.002; left = deadline - NowSeconds())
        SDL_Delay(Uint32((left - 0.002) * 1000));
    while (NowSeconds() < deadline) {
    }
}

}  // namespace Engine::Backend
