#include "Manager/WindowPrefs.h"

#include <cmath>

#include "Core/ToolKits/Log.h"
#include "prefs/Prefs.h"

namespace Manager {

using Core::ToolKits::Log;

namespace {

int CheckedSide(const char* key, int lo, int def) {
    // A stored float is not a size: read it as one only to say so.
    const float stored = Engine::Prefs::ReadFloat(key, static_cast<float>(def));
    if (!std::isfinite(stored) || stored != std::floor(stored)) {
        Log::Warning("偏好设置 \"{}\" 的值不是整数，使用默认值 {}", key, def);
        return def;
    }
    if (stored < static_cast<float>(lo) || stored > static_cast<float>(WindowPrefs::MaxSide)) {
        Log::Warning("偏好设置 \"{}\" 的值 {} 不在 {}..{} 之内，使用默认值 {}", key, stored, lo, WindowPrefs::MaxSide, def);
        return def;
    }
    return static_cast<int>(stored);
}

// Writes only what differs from the stored value, so an unchanged window costs no file write.
void WriteIfChanged(const char* key, int value) {
    if (Engine::Prefs::Contains(key) && Engine::Prefs::ReadFloat(key, static_cast<float>(value)) == static_cast<float>(value))
        return;
    Engine::Prefs::WriteInt(key, value);
}

}  // namespace

Engine::Backend::WindowOptions WindowPrefs::Load() {
    Engine::Backend::WindowOptions options;
    options.width = CheckedSide(WindowWidthKey, MinWidth, DefaultWidth);
    options.height = CheckedSide(WindowHeightKey, MinHeight, DefaultHeight);
    const float fullscreen = Engine::Prefs::ReadFloat(WindowFullscreenKey, 0);
    if (fullscreen != 0 && fullscreen != 1) {
        Log::Warning("偏好设置 \"{}\" 的值 {} 不是 0 或 1，使用默认值 0", WindowFullscreenKey, fullscreen);
        options.fullscreen = false;
    } else {
        options.fullscreen = fullscreen == 1;
    }
    return options;
}

void WindowPrefs::Record(const WindowState& now) {
    const int width = static_cast<int>(std::lround(now.size.x));
    const int height = static_cast<int>(std::lround(now.size.y));
    const bool sized = width >= MinWidth && height >= MinHeight && width <= MaxSide && height <= MaxSide;
    if (!_known || now.fullscreen != _last.fullscreen) WriteIfChanged(WindowFullscreenKey, now.fullscreen ? 1 : 0);
    // Fullscreen shows the desktop's size, not the window's: the windowed size stays as it was.
    // Just after leaving fullscreen the window may still report the desktop's size for a frame or
    // two, until the window system has put it back: that size is not the window's either.
    if (now.fullscreen) _fullscreenSize = now.size;
    const bool settling = !now.fullscreen && _fullscreenSize.x > 0 && now.size == _fullscreenSize;
    if (!now.fullscreen && !settling) _fullscreenSize = {};
    if (!now.fullscreen && sized && !settling && (!_known || _last.fullscreen || now.size != _last.size)) {
        WriteIfChanged(WindowWidthKey, width);
        WriteIfChanged(WindowHeightKey, height);
    }
    _last = now;
    _known = true;
}

WindowPrefs* WindowPrefs::Install() {
    Engine::Node* node = Engine::Node::CreateRoot("[WindowPrefs]");
    node->MakePersistent();
    return node->Add<WindowPrefs>();
}

void WindowPrefs::Start() {
    if (!readWindow)
        readWindow = [] { return WindowState{Engine::Backend::WindowSize(), Engine::Backend::IsFullscreen()}; };
}

void WindowPrefs::Update() {
    if (readWindow) Record(readWindow());
}

}  // namespace Manager
