// The desktop window's stored size and fullscreen state: read back checked at the next start, and
// recorded as the window changes without a fullscreen size ever replacing the windowed one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Manager/WindowPrefs.h"
#include "app/TestApp.h"
#include "log/Log.h"
#include "prefs/Prefs.h"

using Manager::WindowPrefs;

// Stored values that make no window give the defaults, each with one warning naming its key,
// while the good values beside them are kept.
TEST(WindowPrefs, StoredValuesAreCheckedKeyByKey) {
    struct Case {
        const char* what;
        std::function<void()> store;
        int width, height;
        bool fullscreen;
        const char* warnedKey;  // nullptr: no warning
    };
    const Case cases[] = {
        {"nothing stored", [] {}, 1280, 720, false, nullptr},
        {"a stored window", [] {
             Engine::Prefs::WriteInt("WindowWidth", 1600);
             Engine::Prefs::WriteInt("WindowHeight", 900);
             Engine::Prefs::WriteInt("WindowFullscreen", 1);
         }, 1600, 900, true, nullptr},
        {"a width of nothing", [] {
             Engine::Prefs::WriteInt("WindowWidth", 0);
             Engine::Prefs::WriteInt("WindowHeight", 900);
         }, 1280, 900, false, "WindowWidth"},
        {"a negative height", [] { Engine::Prefs::WriteInt("WindowHeight", -5); }, 1280, 720, false, "WindowHeight"},
        {"a height beyond any screen", [] { Engine::Prefs::WriteInt("WindowHeight", 100000); }, 1280, 720, false,
         "WindowHeight"},
        {"a fractional width", [] { Engine::Prefs::WriteFloat("WindowWidth", 1300.5f); }, 1280, 720, false,
         "WindowWidth"},
        {"a fullscreen flag of 2", [] {
             Engine::Prefs::WriteInt("WindowWidth", 1024);
             Engine::Prefs::WriteInt("WindowFullscreen", 2);
         }, 1024, 720, false, "WindowFullscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::TestApp app;
        Engine::Prefs::UseMemory();
        c.store();
        Engine::LogCapture log;
        const Engine::Backend::WindowOptions o = WindowPrefs::Load();
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.warnedKey ? 1 : 0);
        if (c.warnedKey) EXPECT_TRUE(log.Contains(std::string("\"") + c.warnedKey + "\""));
    }
}

// Resizing is kept; going fullscreen keeps the windowed size (the next window opens fullscreen
// and leaves it at that size); an unchanged window writes nothing.
TEST(WindowPrefs, ChangesAreRecordedAndAFullscreenSizeNeverReplacesTheWindowedOne) {
    Engine::TestApp app;
    Engine::Prefs::UseMemory();
    WindowPrefs::WindowState window{{1280, 720}, false};
    WindowPrefs* recorder = WindowPrefs::Install();
    recorder->readWindow = [&window] { return window; };
    app.Step();
    EXPECT_FALSE(Engine::Prefs::IsDirty()) << "the default window is what the defaults say already";

    window.size = {1500, 800};
    app.Step();
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowWidth"), 1500);
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowHeight"), 800);

    window = {{2560, 1440}, true};
    app.Step();
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowFullscreen"), 1);
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowWidth"), 1500) << "the desktop's size is not the window's";
    const Engine::Backend::WindowOptions next = WindowPrefs::Load();
    EXPECT_TRUE(next.fullscreen);
    EXPECT_EQ(next.width, 1500);
    EXPECT_EQ(next.height, 800);

    // Leaving fullscreen, the window still reports the desktop's size for a frame.
    window = {{2560, 1440}, false};
    app.Step();
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowFullscreen"), 0);
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowWidth"), 1500) << "not the size it is leaving";
    window = {{1500, 800}, false};
    app.Step();
    Engine::Prefs::Flush();
    app.Step();
    app.Step();
    EXPECT_FALSE(Engine::Prefs::IsDirty()) << "nothing changed, nothing written";

    // A size no window can have (a minimised window reports next to nothing) is not kept.
    window.size = {0, 0};
    app.Step();
    EXPECT_EQ(Engine::Prefs::ReadInt("WindowWidth"), 1500);
}
