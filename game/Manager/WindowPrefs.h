#pragma once
// The desktop window's habits: its size and whether it is fullscreen are kept in the stored
// preferences and the next start opens the window that way. The size is the windowed one (a
// fullscreen window keeps the size it will return to). Stored values that make no window (not
// whole numbers, too small, too large, a flag other than 0 or 1) give the defaults, each with one
// warning naming its key.
#include <functional>

#include "backend/Backend.h"
#include "core/Core.h"

namespace Manager {

class WindowPrefs : public Engine::Component {
    BF_COMPONENT(WindowPrefs)
public:
    static constexpr const char* WindowWidthKey = "WindowWidth";
    static constexpr const char* WindowHeightKey = "WindowHeight";
    static constexpr const char* WindowFullscreenKey = "WindowFullscreen";
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;
    static constexpr int MinWidth = 320;
    static constexpr int MinHeight = 180;
    static constexpr int MaxSide = 16384;

    // The stored window, checked: what the next window opens with.
    static Engine::Backend::WindowOptions Load();

    // What the window is now; the window system by default, a fake in tests.
    struct WindowState {
        Engine::Vec2 size;
        bool fullscreen = false;
    };
    std::function<WindowState()> readWindow;

    // Records a change of the window as it happens (at most one write a frame, and only on a change).
    void Record(const WindowState& now);

    // Puts the recorder on a persistent object of its own, for a windowed run.
    static WindowPrefs* Install();

    void Start() override;
    void Update() override;

private:
    bool _known = false;
    WindowState _last;
    Engine::Vec2 _fullscreenSize{};  // the desktop's size while fullscreen, until the window is back
};

}  // namespace Manager
