// The particle-effects service: named plays from the pool, placement parameters, following, the
// pile-up cap per spot, the return to the pool and what a reused instance starts from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "Commons/Particles/EffectsData.h"
#include "Commons/Particles/EffectsManager.h"
#include "Commons/Particles/Particle.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "audio/Clip.h"
#include "audio/Clips.h"
#include "Core/SpatialHashGrid2D.h"
#include "app/TestApp.h"
#include "assets/Assets.h"
#include "core/Core.h"
#include "log/Log.h"
#include "particles/ParticleEffect.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"

using namespace Commons::Particles;
using Commons::Tools::PoolManager;
using Engine::Node;
using Engine::Vec3;

namespace {

namespace fs = std::filesystem;

// Two tiny effects: "Fx_Short" bursts 4 particles that live 0.3 s (so a play ends after about 18
// frames); "Fx_Other" the same shape. The table maps two names to them and one to a missing file.
struct FxFiles {
    // Folder of this process's effect files. The process id is part of its name, so test processes
    // running side by side don't overwrite or delete each other's files.
    fs::path dir;
    // The asset root as it was before the fixture. The constructor must read it before calling
    // SetRoot, or the destructor could not put it back for later tests.
    std::string savedRoot;
    FxFiles() {
        savedRoot = Engine::Assets::Root();
        dir = fs::temp_directory_path() / ("bf_fx_" + std::to_string(::getpid()));
        fs::create_directories(dir / "fx");
        fs::create_directories(dir / "SO");
        // With rate 0 the burst at time 0 is the sole source of particles. All four are born
        // together and die together 0.3 s later, which makes the end of a play predictable.
        const char* effect = R"({"emitters": [{"duration": 0.05, "rate": 0, "bursts": [{"time": 0, "count": 4}],
            "lifetime": 0.3, "speed": 1, "size": 0.1}]})";
        std::ofstream(dir / "fx" / "Fx_Short.json") << effect;
        std::ofstream(dir / "fx" / "Fx_Other.json") << effect;
        std::ofstream(dir / "fx" / "Fx_Sound.json") << R"({"sounds": {"uniqueId": "T_fx_sound", "soundType": 5,
            "audios": [{"clip": "T_fx_clip", "volume": 1}]},
            "emitters": [{"duration": 0.05, "rate": 0, "bursts": [{"time": 0, "count": 4}], "lifetime": 0.3}]})";
        // Pairs are counted from 0 in log messages. Pairs 0 and 1 share a name, pair 2 gives its
        // name as a number, pair 3 points at a template that isn't written here, and pair 4 has a
        // name the enum lacks.
        std::ofstream(dir / "SO" / "EffectsData.json") << R"({"searchFolders": ["fx"], "effectMappings": [
            {"name": "Skill_LevelUp", "particleTemplate": "fx/Fx_Other"},
            {"name": "Skill_LevelUp", "particleTemplate": "fx/Fx_Short"},
            {"name": 50001, "particleTemplate": "fx/Fx_Other"},
            {"name": "Skill_LevelDown", "particleTemplate": "fx/Fx_Missing"},
            {"name": "Skill_Nothing", "particleTemplate": "fx/Fx_Short"},
            {"name": "Skill_SwordHItBlood", "particleTemplate": "fx/Fx_Sound"}]})";
        Engine::Assets::SetRoot(dir.string());
    }
    // The root goes back first, then the folder is deleted. The error_code form of remove_all
    // reports failure without throwing, which matters in a destructor.
    ~FxFiles() {
        Engine::Assets::SetRoot(savedRoot);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct EffectsScene : ::testing::Test {
    // Members are built in this order and destroyed in reverse. The files come first so that the
    // asset root already points at them when the app starts, and it stays valid until the app is
    // gone.
    FxFiles files;
    Engine::LogCapture log;
    Engine::TestApp app;
    PoolManager* pools = nullptr;
    EffectsManager* effects = nullptr;
    Node* particleParent = nullptr;

    // Builds the services in dependency order: the sound clip, the pool, the pool's parent node,
    // and last the effects manager, whose templates and plays rely on the other three.
    void SetUp() override {
        Engine::Log::SetEcho(false);
        // The clip of Fx_Sound's group, 0.1 s: it must exist before the templates are built.
        std::vector<int16_t> samples(800, 1000);
        Engine::Clips::Add(std::make_shared<Engine::Clip>("T_fx_clip", 8000, 1, std::move(samples)));
        Node* root = Node::CreateRoot("Services");
        pools = root->Add<PoolManager>();
        particleParent = Node::CreateRoot("ParticleSystems");
        pools->particleSystems = particleParent;
        effects = root->Add<EffectsManager>();
    }
    void TearDown() override { Engine::Log::SetEcho(true); }

    // Counts running effects. Instances back in the pool remain children of the same parent but
    // are inactive, so ChildCount alone would count them too.
    int ActiveChildren() const {
        int n = 0;
        for (size_t i = 0; i < particleParent->ChildCount(); ++i)
            if (particleParent->ChildAt(i)->ActiveFlag()) ++n;
        return n;
    }
};

}  // namespace

TEST_F(EffectsScene, TheTableIsReadByNameOrNumberWithLaterPairsWinningAndBadPairsNamed) {
    const auto& map = effects->effectsDataSO.Map();
    ASSERT_EQ(map.count(EffectName::Skill_LevelUp), 1u);
    EXPECT_EQ(map.at(EffectName::Skill_LevelUp)->GetNode().Name(), "Fx_Short");  // the later pair
    // The table gives this one as the number 50001, which must resolve to the same enum value as
    // the written name would.
    ASSERT_EQ(map.count(EffectName::UI_CellClick), 1u);
    EXPECT_EQ(map.at(EffectName::UI_CellClick)->GetNode().Name(), "Fx_Other");
    // A pair whose template can't be loaded leaves no entry at all, so a later play of it takes
    // the unregistered path instead of meeting a null template.
    EXPECT_EQ(map.count(EffectName::Skill_LevelDown), 0u);
    EXPECT_TRUE(log.Contains("SO/EffectsData.json: field 'effectMappings[3].particleTemplate'"));
    EXPECT_TRUE(log.Contains("SO/EffectsData.json: field 'effectMappings[4].name'"));
}

TEST_F(EffectsScene, PlaysByNameFromThePoolAndGoesBackWhenItStops) {
    int finished = 0;
    Particle* p = effects->PlayEffect(EffectName::Skill_LevelUp, {1.5f, -2.f, 0.1f});
    ASSERT_NE(p, nullptr);
    // The listener can be added after the play has begun because the effect ends frames later,
    // never inside PlayEffect for this template.
    p->OnFinished().Add([&] { ++finished; });
    Node& node = p->GetNode();
    EXPECT_EQ(node.Parent(), particleParent);
    EXPECT_EQ(node.Name(), "Fx_Short");
    EXPECT_FLOAT_EQ(node.Position().x, 1.5f);
    EXPECT_FLOAT_EQ(node.Position().y, -2.f);
    ASSERT_NE(p->SortingGroup(), nullptr);
    // No parameters were passed, so these are the default sorting values: layer Character, order
    // 10.
    EXPECT_EQ(p->SortingGroup()->Layer(), Engine::DrawLayers::Index("Character"));
    EXPECT_EQ(p->SortingGroup()->order, 10);
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 1u);

    // At 0.2 s the particles are still inside their 0.3 s life. The next run brings the total to
    // 0.5 s, well past the end, so the play must have finished exactly once.
    app.RunFor(0.2);
    EXPECT_TRUE(node.ActiveFlag());
    EXPECT_GT(p->System()->ParticleCount(), 0);
    app.RunFor(0.3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(node.ActiveFlag());
    // The pool is keyed by the template's name, not by the effect name, so two effect names that
    // share a template also share its pooled instances.
    EXPECT_EQ(pools->PooledCount("Fx_Short"), 1u);
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 0u);

    // The next play reuses it.
    EXPECT_EQ(effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0}), p);
    EXPECT_EQ(pools->PooledCount("Fx_Short"), 0u);
}

TEST_F(EffectsScene, AnUnregisteredNameIsLoggedAndPlaysNothing) {
    // Three ways to be unregistered: a name absent from the table, a name whose template failed to
    // load, and a number that isn't in the enum. Each play must log exactly one error.
    for (EffectName n : {EffectName::UI_CharacterDeath, EffectName::Skill_LevelDown, EffectName(12345)}) {
        log.Clear();
        EXPECT_EQ(effects->PlayEffect(n, {0, 0, 0}), nullptr);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1) << int(n);
    }
    // The log is cleared on each pass, so it now holds the message of the last one. A value
    // without a name is printed as its number, a known one by its name.
    EXPECT_TRUE(log.Contains("特效 12345 未注册！"));
    effects->PlayEffect(EffectName::UI_CharacterDeath, {0, 0, 0});
    EXPECT_TRUE(log.Contains("特效 UI_CharacterDeath 未注册！"));
    EXPECT_EQ(particleParent->ChildCount(), 0u);
}

TEST_F(EffectsScene, AFollowingEffectKeepsItsOffsetAndIsLetGoWhenItsNodeLeaves) {
    Node* hero = Node::CreateRoot("Hero");
    hero->SetPosition({2, 1, 0});
    EffectParams params;
    params.followTarget = hero;
    // The offset is fixed at the moment of the play: (2.5, 2) minus the hero's (2, 1) gives (0.5,
    // 1). By the fifth step the hero is at (1, 1.5) and the effect at (1.5, 2.5).
    Particle* p = effects->PlayEffect(EffectName::Skill_LevelUp, {2.5f, 2, 0}, params);
    ASSERT_NE(p, nullptr);
    for (int i = 1; i <= 5; ++i) {
        hero->SetPosition({2 - 0.2f * float(i), 1 + 0.1f * float(i), 0});
        app.Step();
        EXPECT_NEAR(p->GetNode().Position().x, hero->Position().x + 0.5f, 1e-5);
        EXPECT_NEAR(p->GetNode().Position().y, hero->Position().y + 1.f, 1e-5);
    }
    // The followed character goes back to its pool (inactive) and is parked far away: the effect
    // finishes where it was.
    const Vec3 before = p->GetNode().Position();
    // Both changes happen before the next step. If the effect copied the position first and
    // checked the active flag afterwards, it would jump to y 11 for a frame.
    hero->Activate(false);
    hero->SetPosition({0, 10, 0});
    app.Step();
    EXPECT_EQ(p->FollowTarget(), nullptr);
    EXPECT_NEAR(p->GetNode().Position().x, before.x, 1e-5);
    EXPECT_NEAR(p->GetNode().Position().y, before.y, 1e-5);
}

TEST_F(EffectsScene, AtMostThreeCopiesOfOneEffectPileUpOnASpot) {
    std::vector<Particle*> made;
    // All three land on exactly the same point and fill the cap. Each must be an instance of its
    // own, which the set checks by dropping duplicates.
    for (int i = 0; i < 3; ++i) made.push_back(effects->PlayEffect(EffectName::Skill_LevelUp, {1, 1, 0}));
    for (Particle* p : made) ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::set<Particle*>(made.begin(), made.end()).size(), 3u);
    app.RunFor(0.2);
    // The fourth restarts the first instead: it outlives the other two.
    EXPECT_EQ(effects->PlayEffect(EffectName::Skill_LevelUp, {1.05f, 1.1f, 0}), nullptr);
    // A refused play returns null and creates nothing. The new point is about 0.11 from the first,
    // so it counts as the same spot.
    EXPECT_EQ(ActiveChildren(), 3);
    // Another name on the same spot is not capped by these; 0.31 away is another spot.
    EXPECT_NE(effects->PlayEffect(EffectName::UI_CellClick, {1, 1, 0}), nullptr);
    EXPECT_NE(effects->PlayEffect(EffectName::Skill_LevelUp, {1.31f, 1, 0}), nullptr);
    // Now 0.4 s after the start. The second and third copies ended at about 0.3 s, while the first
    // was restarted at 0.2 s and runs until about 0.5 s.
    app.RunFor(0.2);
    EXPECT_TRUE(made[0]->GetNode().ActiveFlag());
    EXPECT_FALSE(made[1]->GetNode().ActiveFlag());
    EXPECT_FALSE(made[2]->GetNode().ActiveFlag());
    app.RunFor(0.2);
    EXPECT_FALSE(made[0]->GetNode().ActiveFlag());
    // Once they have gone the spot is free again.
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 0u);
    EXPECT_NE(effects->PlayEffect(EffectName::Skill_LevelUp, {1, 1, 0}), nullptr);
}

TEST_F(EffectsScene, APooledEffectStartsFromTheTemplatesScaleMirrorAndSorting) {
    struct Case {
        const char* what;
        EffectParams params;
        Vec3 scale;
        const char* layer;
        int order;
    };
    // Scale 2 with direction -1 expects a local scale of (2, 2, -1). The mirror shows in z, which
    // is not doubled here.
    EffectParams mirrored;
    mirrored.scale = 2;
    mirrored.direction = -1;
    mirrored.sortingLayerName = "Shadow";
    mirrored.sortingOrder = 3;
    EffectParams small;
    small.scale = 0.5f;
    // Each changed case is followed by one with defaults. A value left over from the previous play
    // would show up there, since the same instance is used again.
    const Case cases[] = {
        {"scaled, mirrored, sorted", mirrored, {2, 2, -1}, "Shadow", 3},
        {"all defaults after that", EffectParams{}, {1, 1, 1}, "Character", 10},
        {"scaled only", small, {0.5f, 0.5f, 0.5f}, "Character", 10},
        {"defaults again", EffectParams{}, {1, 1, 1}, "Character", 10},
    };
    Particle* first = nullptr;
    for (const Case& c : cases) {
        Particle* p = effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0}, c.params);
        ASSERT_NE(p, nullptr) << c.what;
        if (!first) first = p;
        EXPECT_EQ(p, first) << c.what << ": the pooled instance is reused";
        const Vec3 s = p->GetNode().LocalScale();
        EXPECT_FLOAT_EQ(s.x, c.scale.x) << c.what;
        EXPECT_FLOAT_EQ(s.y, c.scale.y) << c.what;
        EXPECT_FLOAT_EQ(s.z, c.scale.z) << c.what;
        EXPECT_EQ(p->SortingGroup()->Layer(), Engine::DrawLayers::Index(c.layer)) << c.what;
        EXPECT_EQ(p->SortingGroup()->order, c.order) << c.what;
        // Half a second lets the play end and the instance return to the pool. Without this wait
        // the next case would get a second instance and prove nothing about reuse.
        app.RunFor(0.5);
        ASSERT_FALSE(p->GetNode().ActiveFlag()) << c.what;
    }
    // The two-argument form sets only the sorting.
    Particle* p = effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0}, "Foreground", 0);
    EXPECT_EQ(p->SortingGroup()->Layer(), Engine::DrawLayers::Index("Foreground"));
    // The order passed was 0, yet the effect keeps 10. In this form 0 stands for the default
    // order, while the layer name is applied.
    EXPECT_EQ(p->SortingGroup()->order, 10);
}

TEST_F(EffectsScene, ThePoolStaysBoundedOverAThousandPlays) {
    std::set<Particle*> distinct;
    for (int frame = 0; frame < 500; ++frame) {
        for (int k = 0; k < 2; ++k) {
            // The even plays use whole x values at y 0 and the odd ones half values at y 1, so
            // neighbours in a row are 1 apart. A spot comes round again after 20 frames, about
            // 0.33 s, when its last effect has just ended.
            const float x = float((frame * 2 + k) % 40) * 0.5f;  // spread out: no pile-up refusals
            Particle* p = effects->PlayEffect(EffectName::Skill_LevelUp, {x, float(k), 0});
            ASSERT_NE(p, nullptr) << "play " << frame * 2 + k;
            distinct.insert(p);
        }
        app.Step();
    }
    // About 0.3 s of plays at two a frame are alive at once; everything else is reuse.
    EXPECT_LE(distinct.size(), 44u);
    // With every play over, each instance ever made must still exist, inactive, and be counted by
    // the pool. A lost or doubled return would break one of these equalities.
    app.RunFor(0.5);
    EXPECT_EQ(ActiveChildren(), 0);
    EXPECT_EQ(particleParent->ChildCount(), distinct.size());
    EXPECT_EQ(pools->PooledCount("Fx_Short"), distinct.size());
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 0u);

    // A burst of 100 at once: when they have finished, the pool keeps at most its cap and the
    // rest are destroyed.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(effects->PlayEffect(EffectName::Skill_LevelUp, {float(i % 20), float(i / 20), 0}), nullptr);
    // The hundred plays stand on a grid of 20 by 5, one unit apart, so the cap per spot refuses
    // none and all of them finish in the same period.
    app.RunFor(0.5);
    EXPECT_EQ(pools->PooledCount("Fx_Short"), size_t(PoolManager::MaxPoolSize));
    // The surplus must leave the scene as well as the pool. Otherwise inactive nodes would pile up
    // under the parent after each large burst.
    EXPECT_EQ(particleParent->ChildCount(), size_t(PoolManager::MaxPoolSize));
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 0u);
}

TEST_F(EffectsScene, AnEffectTakenAwayBeforeItStopsLeavesThePileUpGrid) {
    Particle* a = effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0});
    Particle* b = effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0});
    ASSERT_TRUE(a && b);
    // Neither of these two ends by running out of particles, so the grid has to drop its entries
    // without the normal finish.
    pools->Recycle(a);            // recycled by someone else mid-play
    Engine::Destroy(&b->GetNode());  // or destroyed (a scene change)
    app.Step();
    EXPECT_EQ(effects->LiveCount(EffectName::Skill_LevelUp), 0u);
    // Two stale entries would leave room for just one more copy, and the second play here would
    // return null. Three successes show that the spot is empty.
    for (int i = 0; i < 3; ++i) EXPECT_NE(effects->PlayEffect(EffectName::Skill_LevelUp, {0, 0, 0}), nullptr);
}

namespace {
// An empty component: the grid needs items that have a node, because queries read the node's
// current position.
class Dot : public Engine::Component {
    BF_COMPONENT(Dot)
};
}  // namespace

TEST(SpatialHashGrid2D, FindsItemsByTheirCurrentPositionAcrossCellBorders) {
    Engine::TestApp app;
    Core::SpatialHashGrid2D<Dot> grid(0.6f);
    // Cells are found by rounding down, not towards zero: 0.59 / 0.6 gives cell 0, -0.01 gives -1
    // and 1.2 gives 2. Rounding towards zero would merge the cells on both sides of the axis.
    EXPECT_EQ(grid.ToGridCoord({0.59f, 0}), std::make_pair(0, 0));
    EXPECT_EQ(grid.ToGridCoord({-0.01f, 1.2f}), std::make_pair(-1, 2));
    auto make = [](Vec3 p) {
        Node* n = Node::CreateRoot("dot");
        n->SetPosition(p);
        return n->Add<Dot>();
    };
    Dot* near = make({0.65f, 0, 0});   // the next cell, 0.06 away
    Dot* far = make({0.95f, 0, 0});    // 0.36 away
    Dot* moved = make({0.6f, 0.1f, 0});
    grid.Add(near, {0.65f, 0});
    grid.Add(far, {0.95f, 0});
    grid.Add(moved, {0.6f, 0.1f});
    // Its registered point is about 0.1 from the query and would be a hit. The node is now far
    // away, and the query must measure from there.
    moved->GetNode().SetPosition({3, 3, 0});  // registered here, now elsewhere
    std::vector<Dot*> found{far};             // results are appended to, not cleared
    // The return value counts this query's hits, here 1, while the vector also keeps what it held
    // before and so has 2 entries.
    EXPECT_EQ(grid.QueryCount({0.59f, 0, 0}, 0.3f, found), 1);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], near);
    // The position passed to Remove selects the cell to search. At x 0.95 the item sits in cell 1,
    // so looking in cell 0 fails and leaves it registered.
    EXPECT_FALSE(grid.Remove(far, {0, 0, 0}));  // not in that cell: nothing happens
    EXPECT_TRUE(grid.Remove(near, {0.65f, 0, 0}));
    found.clear();
    EXPECT_EQ(grid.QueryCount({0.59f, 0, 0}, 0.3f, found), 0);
    // The far item and the moved one are still registered: a query that misses an item does not
    // remove it.
    EXPECT_EQ(grid.ItemCount(), 2u);
}

// Effects land at ever new spots: emptied cells are recycled, and removing one entry of a probe
// chain must not hide the entries behind it.
TEST(SpatialHashGrid2D, CellsEmptiedAtManySpotsAreRecycledAndTheRestStayFindable) {
    Engine::TestApp app;
    Core::SpatialHashGrid2D<Dot> grid(1.f);
    std::vector<Dot*> dots;
    for (int i = 0; i < 40; ++i) {
        Node* n = Node::CreateRoot("dot");
        // Points 3 apart in cells of size 1 give each dot a cell of its own, so the cell count
        // equals the item count.
        n->SetPosition({float(i * 3), float(i % 5), 0});
        dots.push_back(n->Add<Dot>());
        grid.Add(dots.back(), {float(i * 3), float(i % 5)});
    }
    EXPECT_EQ(grid.CellCount(), 40u);
    // Removing every second dot leaves gaps between the occupied cells. The loop below then looks
    // up all forty: an odd index must find its dot and an even one nothing.
    for (int i = 0; i < 40; i += 2) EXPECT_TRUE(grid.Remove(dots[size_t(i)], dots[size_t(i)]->GetNode().Position()));
    EXPECT_EQ(grid.CellCount(), 20u);
    for (int i = 0; i < 40; ++i) {
        std::vector<Dot*> found;
        EXPECT_EQ(grid.QueryCount(dots[size_t(i)]->GetNode().Position(), 0.1f, found), i % 2 ? 1 : 0) << i;
    }
    // A thousand plays at a thousand new spots, each gone again before the next.
    for (int i = 0; i < 1000; ++i) {
        // This dot was among those removed above, so it isn't registered twice when it is added
        // again.
        Dot* d = dots[0];
        // The node moves before Add because Remove below is given the node's position, which must
        // lead to the same cell. These spots lie far from the dots still in the grid.
        d->GetNode().SetPosition({float(500 + i * 7), -3, 0});
        grid.Add(d, {float(500 + i * 7), -3});
        EXPECT_TRUE(grid.Remove(d, d->GetNode().Position()));
    }
    // Still 20 after a thousand visited cells: an emptied cell must be given up at once, or the
    // table would grow with each new spot.
    EXPECT_EQ(grid.CellCount(), 20u);
    EXPECT_EQ(grid.ItemCount(), 20u);
}

TEST_F(EffectsScene, AnEffectsSoundPlaysOnEveryPlayAndOnARestartForAPileUp) {
    using Commons::Sounds::SoundManager;
    SoundManager::Install();
    SoundManager::Initialize();
    ASSERT_NE(SoundManager::Instance(), nullptr);
    app.Step();
    // Reads how many sounds of the group are playing. It uses find because operator[] would insert
    // a zero entry into the shared counter.
    auto playing = [] {
        auto it = SoundManager::SFXSoundGroupCounter.find("T_fx_sound");
        return it == SoundManager::SFXSoundGroupCounter.end() ? 0 : it->second;
    };
    Particle* first = effects->PlayEffect(EffectName::Skill_SwordHItBlood, {0, 0, 0});
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->sounds.audios.empty());
    EXPECT_EQ(playing(), 1);
    effects->PlayEffect(EffectName::Skill_SwordHItBlood, {0, 0, 0});
    effects->PlayEffect(EffectName::Skill_SwordHItBlood, {0, 0, 0});
    EXPECT_EQ(playing(), 3);
    // The clip lasts 0.1 s and the particles 0.3 s. At 0.15 s the sounds are over but all three
    // effects still fill the spot, so the next play must be a restart.
    app.RunFor(0.15);  // the sounds are over, the effects still run
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(effects->PlayEffect(EffectName::Skill_SwordHItBlood, {0, 0, 0}), nullptr);
    // A null result doesn't mean silence: the count goes from 0 to 1, the sound of the restarted
    // copy.
    EXPECT_EQ(playing(), 1) << "the restarted copy plays its sound again";
}
