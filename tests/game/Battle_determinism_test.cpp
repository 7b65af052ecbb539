// A seed replays a battle: the battle scene run headless for three minutes twice with the same
// seed — once with the sound service playing and once without — gives the same digest of every
// character's id, row, position, health and state at each second. A different seed gives another
// battle, so the digest does see what happens. (Two tests, so each stays well inside the per-test
// time limit in the sanitizer build.)
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <bit>
#include <string>
#include <vector>

#include "Characters/Common/Character.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "app/TestApp.h"
#include "log/Log.h"
#include "random/Random.h"
#include "scenes/Scenes.h"

namespace {

// One line per living character, sides in the pools' order: positions and health as exact bits.
std::string Digest() {
    std::string out;
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools) return "no pools";
    for (const auto* list : {&pools->ActiveAllies(), &pools->ActiveEnemies()})
        for (const auto& h : *list) {
            auto* c = dynamic_cast<Characters::Common::Character*>(h.Get());
            if (!c) continue;
            const Engine::Vec3 p = c->GetNode().Position();
            out += fmt::format("{} r{} x{:08x} y{:08x} lost{:08x} max{:08x} s{}{}\n", c->charId, c->Row(),
                               std::bit_cast<uint32_t>(p.x), std::bit_cast<uint32_t>(p.y),
                               std::bit_cast<uint32_t>(c->stats->LostHealth()),
                               std::bit_cast<uint32_t>(c->stats->MaxHealth()), int(c->animator->animState()),
                               c->isDeath() ? " dead" : "");
        }
    return out;
}

struct Battle {
    std::vector<std::string> seconds;  // the digest at the end of each second
    int enemiesSeen = 0;
    size_t soundObjects = 0;  // sound objects the sound service made (in play or idle)
};

Battle RunBattle(int32_t seed, bool withSound, int seconds) {
    Engine::TestApp app{{.dt = 1.0 / 60}};
    Engine::Log::SetEcho(false);
    if (withSound) {
        Commons::Sounds::SoundManager::Install();
        Commons::Sounds::SoundManager::Initialize();
    }
    Engine::Random::SetRunSeed(seed);
    // The clock moves on between runs; with a run seed the battle's reseed must not read it.
    Engine::Random::Seed(seed ^ 0x5bd1e995);
    Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
    Battle b;
    if (!Engine::Scenes::LoadNow("GameScene")) return b;
    for (int s = 0; s < seconds; ++s) {
        app.Run(60);
        b.seconds.push_back(Digest());
        b.enemiesSeen = std::max(b.enemiesSeen, int(Commons::Tools::PoolManager::Instance()->ActiveEnemies().size()));
    }
    if (auto* sounds = Commons::Sounds::SoundManager::Instance())
        b.soundObjects = sounds->soundPool.ActiveCount() + sounds->soundPool.IdleCount();
    Engine::Log::SetEcho(true);
    return b;
}

}  // namespace

TEST(BattleReplay, TheSameSeedGivesTheSameThreeMinutesWithOrWithoutSound) {
    const Battle a = RunBattle(7, true, 180);
    const Battle b = RunBattle(7, false, 180);
    ASSERT_EQ(a.seconds.size(), 180u);
    ASSERT_EQ(b.seconds.size(), 180u);
    EXPECT_GE(a.enemiesSeen, 3) << "the digest must cover a battle with enemies in it";
    EXPECT_GT(a.soundObjects, 0u) << "with sound, the battle played some";
    EXPECT_EQ(b.soundObjects, 0u);
    for (size_t s = 0; s < a.seconds.size(); ++s)
        if (a.seconds[s] != b.seconds[s]) {
            ADD_FAILURE() << "the battles part at second " << s + 1 << ":\n" << a.seconds[s] << "---\n" << b.seconds[s];
            break;
        }
}

TEST(BattleReplay, AnotherSeedGivesAnotherBattle) {
    // The digest does see the battle: two seeds part within the first half minute.
    const Battle a = RunBattle(7, false, 30);
    const Battle b = RunBattle(8, false, 30);
    ASSERT_EQ(a.seconds.size(), 30u);
    EXPECT_NE(a.seconds, b.seconds);
}
