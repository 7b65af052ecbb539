// Engine::Callback, the tweens' stored OnStep/OnDone: closures up to its in-place size (a handle or
// two and a few values, what the game's callbacks carry) are kept without an allocation, larger
// ones on the heap; either way each runs when called and is destroyed exactly once.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "app/TestApp.h"
#include "core/Callback.h"
#include "core/Core.h"
#include "tween/Tween.h"

long CountedAllocations();  // events_alloc_counter.cpp

namespace {
using namespace Engine;

// Counts its live copies, so a leak or a double destruction shows.
struct Tally {
    int* live;
    int* calls;
    Tally(int* l, int* c) : live(l), calls(c) { ++*live; }
    Tally(const Tally& o) : live(o.live), calls(o.calls) { ++*live; }
    ~Tally() { --*live; }
    void operator()() const { ++*calls; }
};

TEST(Callback, SmallAndLargeClosuresRunAndAreDestroyedOnce) {
    struct Case {
        const char* what;
        bool large;
    };
    for (const Case c : {Case{"in place", false}, Case{"on the heap", true}}) {
        SCOPED_TRACE(c.what);
        int live = 0, calls = 0;
        {
            Callback a;
            if (c.large) {
                std::array<char, Callback::kInline * 2> padding{};
                a = Callback([t = Tally(&live, &calls), padding] { t(); (void)padding; });
            } else {
                a = Callback([t = Tally(&live, &calls)] { t(); });
            }
            EXPECT_EQ(a.Inline(), !c.large);
            a();
            Callback b = std::move(a);  // the moved-from one is empty and owns nothing
            EXPECT_FALSE(a);
            ASSERT_TRUE(b);
            b();
            EXPECT_EQ(calls, 2);
            EXPECT_EQ(live, 1);
            b = nullptr;
            EXPECT_EQ(live, 0);
            b = Callback([t = Tally(&live, &calls)] { t(); });
            EXPECT_EQ(live, 1);
        }
        EXPECT_EQ(live, 0);
    }
}

TEST(Callback, EmptyFunctionsGiveAnEmptyCallback) {
    EXPECT_FALSE(Callback(std::function<void()>{}));
    EXPECT_FALSE(Callback(static_cast<void (*)()>(nullptr)));
    EXPECT_FALSE(Callback(nullptr));
    int n = 0;
    Callback f(std::function<void()>([&n] { ++n; }));
    ASSERT_TRUE(f);
    f();
    EXPECT_EQ(n, 1);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Callback, TweenCallbackHoldingHandlesAllocatesNothing) {
    TestApp app;
    Node* node = Node::CreateRoot("mover");
    Handle<Node> who(node), also(node);
    float payload[4] = {1, 2, 3, 4};
    int done = 0;
    // Warm the tween pool, so only the callback itself could allocate.
    Tweens::Animate(Tweens::LocalX(node), 1.0f, 0.01f).OnDone([] {});
    app.Run(3);
    const long before = CountedAllocations();
    Tweens::Animate(Tweens::LocalX(node), 2.0f, 0.01f).OnDone([who, also, payload, &done] {
        if (who.Get() && also.Get() && payload[3] == 4) ++done;
    });
    const long after = CountedAllocations();
    app.Run(3);
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(done, 1);
}
#endif

}  // namespace
