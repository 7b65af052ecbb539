/*
 * Follows pooled objects through spawning, recycling and reuse. Spawn takes an object from the
 * pool of its key or makes one from the template, and Recycle reads the object's PoolMember to
 * find the pool it goes back to. The fixture builds the service, two parent nodes and two
 * templates, while a global list collects the hooks in the order they run. Frames are stepped only
 * where destruction or a timer has to take effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commons/Tools/DestroyAfterTimer.h"
#include "Commons/Tools/PoolManager.h"
#include "app/TestApp.h"
#include "core/Core.h"
#include "log/Log.h"
#include "render/DrawGroup.h"

using namespace Commons::Tools;
using Engine::Node;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Shared by all Things, so SetUp clears it; otherwise the exact hook list compared in the first
// pool test would include entries from earlier tests.
std::vector<std::string> g_hooks;

// A pooled object that records its hooks and what it saw when they ran.
class Thing : public Engine::Component, public IPoolable {
    BF_COMPONENT(Thing)
public:
    // Spawned objects carry the label of their template, which lets a test tell where an object
    // came from.
    std::string label;
    // Recording the active state pins the order inside the pool: an object is activated before
    // this hook runs, and deactivated before Return runs.
    void Spawn() override {
        g_hooks.push_back(label + ":spawn" + (GetNode().IsActive() ? "(active)" : "(inactive)"));
    }
    void Return() override {
        g_hooks.push_back(label + ":return" + (GetNode().IsActive() ? "(active)" : "(inactive)"));
    }
};

// A second component type on both templates, so searches can ask for something other than the type
// that was spawned. Alone on a node it also stands for an object that never came from a pool.
class Marker : public Engine::Component {
    BF_COMPONENT(Marker)
};

// A small battle scene: the pool service, the parents it needs and two templates.
struct PoolScene : ::testing::Test {
    Engine::TestApp app;
    PoolManager* pools = nullptr;
    Node* allyUnits = nullptr;
    Node* uiCanvas = nullptr;
    Thing* handCard = nullptr;
    Thing* guideCard = nullptr;

    void SetUp() override {
        Engine::Log::SetEcho(false);
        g_hooks.clear();
        Node* root = Node::CreateRoot("Pools");
        pools = root->Add<PoolManager>();
        allyUnits = Node::CreateRoot("AllyUnits");
        uiCanvas = Node::CreateRoot("UICanvas");
        // Only these two parents are set. The HideParent test relies on Projectiles having none.
        pools->allyUnits = allyUnits;
        pools->uiCanvas = uiCanvas;
        handCard = MakeTemplate("HandCard", "hand");
        guideCard = MakeTemplate("GuideCard", "guide");
    }
    void TearDown() override {
        // The classifier is installed through a static call and is not tied to this scene's
        // PoolManager, so it is removed after every test, including those that never set one.
        PoolManager::SetUnitClassifier(nullptr);
        Engine::Log::SetEcho(true);
    }
    static Thing* MakeTemplate(const char* name, const char* label) {
        Node* t = Node::CreateTemplateRoot(name);
        t->Add<Marker>();
        Thing* thing = t->Add<Thing>();
        thing->label = label;
        return thing;
    }
};

}  // namespace

TEST_F(PoolScene, SpawnReturnAndReuseRunTheHooksInTheirStates) {
    EXPECT_EQ(PoolManager::Instance(), pools);
    Thing* a = pools->Spawn(handCard, PoolType::Ally);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, handCard);
    EXPECT_EQ(a->GetNode().Parent(), allyUnits);
    EXPECT_EQ(a->GetNode().Name(), "HandCard");
    EXPECT_EQ(a->GetNode().Position(), (Vec3{0, 10, 0}));  // (0, 0) means the default spot
    PoolMember* member = a->GetNode().Find<PoolMember>();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->poolKey, "Thing");  // the template's class name
    EXPECT_EQ(member->poolType, PoolType::Ally);

    // The rotation is changed first so that the later check for 0 proves that Recycle resets it.
    a->GetNode().SetRotation(30);
    pools->Recycle(a);
    EXPECT_FALSE(a->GetNode().ActiveFlag());
    EXPECT_EQ(a->GetNode().Position(), (Vec3{0, 10, 0}));
    EXPECT_EQ(a->GetNode().Rotation(), 0);
    EXPECT_EQ(a->GetNode().Parent(), allyUnits);
    EXPECT_EQ(pools->PooledCount("Thing"), 1u);

    Thing* again = pools->Spawn(handCard, PoolType::Ally, Vec2{3, -1});
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->GetNode().Position(), (Vec3{3, -1, 0}));
    EXPECT_EQ(pools->PooledCount("Thing"), 0u);
    // Reuse runs the spawn hook again on the same object, and making the copy leaves no entry for
    // the template itself.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"hand:spawn(active)", "hand:return(inactive)", "hand:spawn(active)"}));
}

TEST_F(PoolScene, LastReturnedIsFirstReused) {
    Thing* a = pools->Spawn(handCard, PoolType::Ally, "A");
    Thing* b = pools->Spawn(handCard, PoolType::Ally, "B");
    pools->Recycle(a);
    pools->Recycle(b);
    // The pool works as a stack: a went in first and b second, so b comes out first.
    EXPECT_EQ(pools->Spawn(handCard, PoolType::Ally), b);
    EXPECT_EQ(pools->Spawn(handCard, PoolType::Ally), a);
    // The last Spawn passed no name, and the reused object keeps the one from its first spawn.
    EXPECT_EQ(a->GetNode().Name(), "A");
}

TEST_F(PoolScene, FullPoolDestroysTheObjectJustReturned) {
    std::vector<Thing*> made;
    // One more than the limit of 72, so that exactly one object finds the pool full.
    for (int i = 0; i < PoolManager::MaxPoolSize + 1; ++i) made.push_back(pools->Spawn(handCard, PoolType::Ally));
    for (Thing* t : made) pools->Recycle(t);
    EXPECT_EQ(pools->PooledCount("Thing"), 72u);
    // Handles are taken while both objects still exist, since destruction waits for the end of the
    // frame. Afterwards they can be tested, where a raw pointer to the destroyed object would
    // dangle.
    Engine::Handle<Thing> last(made.back()), first(made.front());
    app.Step();
    EXPECT_FALSE(last);  // the 73rd went at the frame's end
    EXPECT_TRUE(first);
}

TEST_F(PoolScene, RecyclingTwiceHandsTheObjectOutOnceAndDropsTheStaleEntry) {
    Thing* a = pools->Spawn(handCard, PoolType::Ally);
    pools->Recycle(a);
    pools->Recycle(a);
    // Recycle does not look for duplicates, so the same object now fills two entries. The first
    // Spawn takes one and makes the object active; the second Spawn meets the leftover entry,
    // discards it and returns a new object, leaving the count at 0.
    EXPECT_EQ(pools->PooledCount("Thing"), 2u);
    Thing* first = pools->Spawn(handCard, PoolType::Ally);
    Thing* second = pools->Spawn(handCard, PoolType::Ally);
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    EXPECT_EQ(pools->PooledCount("Thing"), 0u);
}

TEST_F(PoolScene, TemplatesSharingAKeyNeverGetEachOthersObjects) {
    Engine::LogCapture log;
    Thing* guide = pools->Spawn(guideCard, PoolType::Ally);
    pools->Recycle(guide);
    // The pool under this key holds only the guide object, which belongs to another template.
    // Spawn warns, leaves it in place and makes a new hand object, so the guide is still there for
    // the next guide spawn.
    Thing* hand = pools->Spawn(handCard, PoolType::Ally);  // same default key "Thing"
    EXPECT_NE(hand, guide);
    EXPECT_EQ(hand->label, "hand");
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_EQ(pools->Spawn(guideCard, PoolType::Ally), guide);
    // With a key per template nothing is mixed and nothing is reported.
    log.Clear();
    Thing* h = pools->Spawn(handCard, PoolType::Ally, "Card", "HandCard");
    pools->Recycle(h);
    EXPECT_EQ(pools->Spawn(handCard, PoolType::Ally, "Card", "HandCard"), h);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST_F(PoolScene, GetAllActiveAlwaysEmptiesTheResults) {
    std::vector<Marker*> markers{nullptr, nullptr};
    EXPECT_FALSE(pools->GetAllActive(PoolType::Ally, markers));  // no children yet
    EXPECT_TRUE(markers.empty());

    std::vector<Thing*> things{nullptr};
    Node::CreateRoot("Plain")->SetParent(allyUnits);
    // The return value tells whether the parent has children, not whether one matched. Callers
    // have to look at the vector to know if something was found.
    EXPECT_TRUE(pools->GetAllActive(PoolType::Ally, things));  // children, but none a Thing
    EXPECT_TRUE(things.empty());

    Thing* a = pools->Spawn(handCard, PoolType::Ally);
    Thing* b = pools->Spawn(handCard, PoolType::Ally);
    Thing* c = pools->Spawn(handCard, PoolType::Ally);
    pools->Recycle(b);
    EXPECT_TRUE(pools->GetAllActive(PoolType::Ally, things));
    // The recycled b is still a child of allyUnits, but it is inactive and therefore left out.
    EXPECT_EQ(things, (std::vector<Thing*>{a, c}));
    EXPECT_TRUE(pools->GetAllActive(PoolType::Ally, markers));
    EXPECT_EQ(markers.size(), 2u);
}

TEST_F(PoolScene, MisuseIsLoggedAndLeavesThingsAlone) {
    Engine::LogCapture log;
    Thing* none = nullptr;
    EXPECT_EQ(pools->Spawn(none, PoolType::Ally), nullptr);
    EXPECT_TRUE(log.Contains("Spawning [Pools] with pool type [Ally]"));

    pools->Recycle(nullptr);
    EXPECT_TRUE(log.Contains("Recycling null instance"));

    Node* loose = Node::CreateRoot("Loose");
    Marker* m = loose->Add<Marker>();
    // Without a PoolMember there is no key to file the object under, so it is reported and stays
    // active.
    pools->Recycle(m);
    EXPECT_TRUE(log.Contains("回收对象未包含PoolMember组件"));
    EXPECT_TRUE(loose->ActiveFlag());

    // A member whose key has no pool yet: reported, then the pool is made.
    PoolMember* member = loose->Add<PoolMember>();
    member->poolKey = "Orphans";
    member->poolType = PoolType::Ally;
    pools->Recycle(m);
    EXPECT_TRUE(log.Contains("Recycle Fail: Loose to new pool: Orphans"));
    EXPECT_EQ(pools->PooledCount("Orphans"), 1u);
    EXPECT_FALSE(loose->ActiveFlag());

    // A value outside the enum throws here, unlike GetParent, which falls back to a default
    // parent.
    EXPECT_THROW(pools->HideParent(static_cast<AllowHidePool>(7), true), std::out_of_range);
}

TEST_F(PoolScene, NoneTypeLivesAtTheRootAndStaysPutWhenRecycled) {
    Thing* a = pools->Spawn(handCard, PoolType::None);
    EXPECT_EQ(a->GetNode().Parent(), nullptr);
    // Moving the object before recycling shows that this type is not sent back to where it was
    // spawned.
    a->GetNode().SetParent(uiCanvas);
    pools->Recycle(a);
    EXPECT_EQ(a->GetNode().Parent(), uiCanvas);
    // An undeclared type falls back to the interface canvas.
    EXPECT_EQ(pools->GetParent(static_cast<PoolType>(42)), uiCanvas);
}

TEST_F(PoolScene, LivingUnitsAreListedInSpawnOrderUntilRecycled) {
    // The side comes from this callback and not from the pool type: the guide object is spawned as
    // PoolType::Ally yet is listed among the enemies.
    PoolManager::SetUnitClassifier([](Engine::Component& c) {
        auto* t = dynamic_cast<Thing*>(&c);
        return t && t->label == "hand" ? PoolManager::UnitSide::Ally : PoolManager::UnitSide::Enemy;
    });
    Thing* a = pools->Spawn(handCard, PoolType::Ally);
    Thing* e = pools->Spawn(guideCard, PoolType::Ally);
    Thing* b = pools->Spawn(handCard, PoolType::Ally);
    ASSERT_EQ(pools->ActiveAllies().size(), 2u);
    EXPECT_EQ(pools->ActiveAllies()[0].Get(), a);
    EXPECT_EQ(pools->ActiveAllies()[1].Get(), b);
    ASSERT_EQ(pools->ActiveEnemies().size(), 1u);
    EXPECT_EQ(pools->ActiveEnemies()[0].Get(), e);
    pools->Recycle(a);
    pools->Recycle(e);
    ASSERT_EQ(pools->ActiveAllies().size(), 1u);
    EXPECT_EQ(pools->ActiveAllies()[0].Get(), b);
    EXPECT_TRUE(pools->ActiveEnemies().empty());
}

TEST_F(PoolScene, TimedObjectsReturnThemselvesAndRestartOnReuse) {
    Node* t = Node::CreateTemplateRoot("Spark");
    DestroyAfterTimer* timerTemplate = t->Add<DestroyAfterTimer>();
    timerTemplate->timeToDeSpawn = 0.5f;
    DestroyAfterTimer* spark = pools->Spawn(timerTemplate, PoolType::Ally);
    // The lifetime is 0.5 s: after 0.3 s the object is still out, and after 0.6 s it has gone back
    // without a call to Recycle. On reuse, time carried over from the first run would end it
    // before the 0.4 s check.
    app.RunFor(0.3);
    EXPECT_TRUE(spark->GetNode().ActiveFlag());
    app.RunFor(0.3);
    EXPECT_FALSE(spark->GetNode().ActiveFlag());
    EXPECT_EQ(pools->PooledCount("DestroyAfterTimer"), 1u);

    EXPECT_EQ(pools->Spawn(timerTemplate, PoolType::Ally), spark);
    app.RunFor(0.4);
    EXPECT_TRUE(spark->GetNode().ActiveFlag());  // counted from 0 again
    app.RunFor(0.2);
    EXPECT_FALSE(spark->GetNode().ActiveFlag());
}

TEST_F(PoolScene, InstanceReadsEmptyOnceTheServiceIsGone) {
    Engine::Destroy(&pools->GetNode());
    // Destroy takes effect at the end of the frame, so the step is needed before the instance
    // reads null.
    app.Step();
    EXPECT_EQ(PoolManager::Instance(), nullptr);
}

TEST_F(PoolScene, HidingAGroupSwitchesItsDrawGroupAndKeepsMembersRunning) {
    auto* group = allyUnits->Add<Engine::DrawGroup>();
    // Starting disabled makes the first HideParent call produce a change that can be seen. Passing
    // true enables the draw group, and the member nodes stay active throughout.
    group->SetEnabled(false);
    Thing* a = pools->Spawn(handCard, PoolType::Ally);
    pools->HideParent(AllowHidePool::AllyUnits, true);
    EXPECT_TRUE(group->Enabled());
    EXPECT_TRUE(a->GetNode().IsActive());
    pools->HideParent(AllowHidePool::AllyUnits, false);
    EXPECT_FALSE(group->Enabled());
    // A group without a parent in this scene is reported, not a crash.
    Engine::LogCapture log;
    pools->HideParent(AllowHidePool::Projectiles, true);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}
