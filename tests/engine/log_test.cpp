/*
 * Checks that captured log lines can be counted and searched, and that lines logged on another
 * thread can be held back and written later. Echo is switched off first and on again at the end of
 * each test, as the setting is static and would outlast it; captures still receive lines
 * meanwhile. A capture sees what is logged between its construction and its destruction, and held
 * lines reach it only when Replay writes them.
 */
#include <gtest/gtest.h>

#include <thread>

#include "log/Log.h"

using namespace Engine;

TEST(Log, CaptureCountsLevelsAndFindsText) {
    Log::SetEcho(false);
    LogCapture cap;
    Log::Info("加载完成");
    Log::Warning("missing sprite {} in {}", "bread", 3);
    Log::Error("bad {}", 1.5);
    Log::Error(std::string("plain string"));
    EXPECT_EQ(cap.Count(LogLevel::Info), 1);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1);
    EXPECT_EQ(cap.Count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.Contains("missing sprite bread in 3"));
    EXPECT_TRUE(cap.Contains("加载"));
    EXPECT_FALSE(cap.Contains("not logged"));
    ASSERT_EQ(cap.Lines().size(), 4u);
    EXPECT_EQ(cap.Lines()[2].second, "bad 1.5");
    cap.Clear();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
    Log::SetEcho(true);
}

TEST(Log, NestedCapturesEachSeeEveryLineAndStopWhenDestroyed) {
    Log::SetEcho(false);
    LogCapture outer;
    Log::Warning("before");
    {
        LogCapture inner;
        Log::Warning("during");
        EXPECT_EQ(inner.Count(LogLevel::Warning), 1);
        EXPECT_FALSE(inner.Contains("before"));
    }
    Log::Warning("after");
    EXPECT_EQ(outer.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(outer.Contains("during"));
    Log::SetEcho(true);
}

TEST(Log, LinesOfALoadingThreadAreKeptUntilReplayedInOrder) {
    Log::SetEcho(false);
    LogCapture cap;
    Log::Deferred kept;
    std::thread loader([&] {
        Log::DeferOnThisThread(&kept);
        Log::Error("精灵索引 a.json: 不是 JSON 数组");
        Log::Warning("second {}", 2);
        Log::DeferOnThisThread(nullptr);
    });
    // kept is read below without a lock, so the loader must have finished filling it.
    loader.join();
    Log::Info("main thread line");
    EXPECT_EQ(cap.Lines().size(), 1u) << "nothing of the loader is written before it is taken";
    ASSERT_EQ(kept.lines.size(), 2u);
    kept.Replay();
    ASSERT_EQ(cap.Lines().size(), 3u);
    // Index 0 holds the main thread's line, although it was logged after these two.
    EXPECT_EQ(cap.Lines()[1].first, LogLevel::Error);
    EXPECT_EQ(cap.Lines()[1].second, "精灵索引 a.json: 不是 JSON 数组");
    EXPECT_EQ(cap.Lines()[2].second, "second 2");
    EXPECT_TRUE(kept.lines.empty()) << "a replay writes each line once";
    kept.Replay();
    EXPECT_EQ(cap.Lines().size(), 3u);
    Log::SetEcho(true);
}
