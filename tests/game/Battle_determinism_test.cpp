// A seed and a list of player actions replay a battle: the battle scene, played by one script, run
// headless for two minutes twice with the same seed — once with the sound service playing and
// once without — gives the same digest of every character's id, row, position, health and state
// at each second. A different seed gives another battle, so the digest does see what happens. (Two
// tests, so each stays well inside the per-test time limit in the sanitizer build.)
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
#include "Manager/BattleScript.h"
#include "Manager/BattleScriptRunner.h"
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
    // The player's part: two cards chosen, the start, and both played as soon as they can be paid.
    Manager::BattleScript script;
    std::string error;
    const bool parsed = Manager::BattleScript::Parse(R"({"duration": 200, "actions": [
        {"at": 3, "action": "deck", "card": "Baker_A1"}, {"at": 3.4, "action": "deck", "card": "Lobber_A1"},
        {"at": 4, "action": "start"}, {"at": 7, "action": "drag", "card": "Baker_A1", "row": 2, "col": 1},
        {"at": 88, "action": "drag", "card": "Lobber_A1", "row": 0, "col": 2}]})",
                                                     "replay.json", Manager::BattleScriptRunner::DeckIds(), script, error);
    EXPECT_TRUE(parsed) << error;
    Manager::BattleScriptRunner::Install(std::move(script), "", false);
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

TEST(BattleReplay, TheSameSeedGivesTheSameTwoMinutesWithOrWithoutSound) {
    // Two minutes hold the placement, three waves and the fights; with the battle's interface in
    // the scene a longer run no longer fits the sanitizer build's time limit.
    const Battle a = RunBattle(7, true, 120);
    const Battle b = RunBattle(7, false, 120);
    ASSERT_EQ(a.seconds.size(), 120u);
    ASSERT_EQ(b.seconds.size(), 120u);
    EXPECT_GE(a.enemiesSeen, 3) << "the digest must cover a battle with enemies in it";
    EXPECT_NE(a.seconds[30].find("Baker_A1"), std::string::npos) << "the script placed its first card";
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
