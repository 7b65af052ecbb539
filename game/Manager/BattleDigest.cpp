/*
 * Writes the state of the running battle as lines of text and folds them into a 64-bit hash.
 * Describe puts the clocks, counters and waves first, then one line per pooled character; Hash
 * reduces that text and Compute prints the result. BattleRecorder stores such a digest with its
 * record and compares it with a fresh one once a replay has run out.
 */
#include "Manager/BattleDigest.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#include "Characters/Common/Character.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/Tools/PoolManager.h"
#include "Manager/GameManager.h"
#include "Manager/Scenes/EnemySpawnManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/CoinCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "random/Random.h"
#include "time/Time.h"

namespace Manager {

namespace {
// The exact bits of a value (by copy: the browser build's standard library has no std::bit_cast).
uint32_t Bits(float v) {
    // Raw bits make the comparison exact: 1.0f prints as 3f800000, and a value that differs only
    // in its last bit gives another text, which rounded decimals could hide.
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

void BattleDigest::Describe(std::string& out) {
    out.clear();
    const auto to = std::back_inserter(out);
    fmt::format_to(to, "clock {:016x} scale {:08x} speed {:08x} random {:016x}\n", Bits(Engine::Time::Now()),
                       Bits(Engine::Time::Scale()), Bits(Engine::Time::Speed()), Engine::Random::BattleState());
    fmt::format_to(to, "bread {} exp {} coin {} started {} paused {}\n", UI::Counter::BreadCounterPopup::Count(),
                       UI::Counter::ExpCounterPopup::Count(), UI::Counter::CoinCounterPopup::CoinCount(),
                       GameManager::IsStartGame, GameManager::IsPaused);
    if (const auto* spawner = Scenes::EnemySpawnManager::Instance())
        fmt::format_to(to, "wave {} timer {:016x} entries {}\n", spawner->NextWave(), Bits(spawner->WaveTimer()),
                           spawner->Waves().size());
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools) {
        out += "no pools\n";
        // Without pools there are no characters to list, but the lines written so far still count
        // towards the digest.
        return;
    }
    // The order of the pool lists is part of the digest: the same characters listed in another
    // order hash differently. Dead ones are written too, for as long as they stay listed.
    for (const auto* list : {&pools->ActiveAllies(), &pools->ActiveEnemies()})
        for (const auto& h : *list) {
            auto* c = dynamic_cast<Characters::Common::Character*>(h.Get());
            if (!c) continue;
            const Engine::Vec3 p = c->GetNode().Position();
            fmt::format_to(to, "{} {} r{} x{:08x} y{:08x}", list == &pools->ActiveAllies() ? "ally" : "enemy", c->charId,
                               c->Row(), Bits(p.x), Bits(p.y));
            if (c->stats)
                fmt::format_to(to, " lv{} lost{:08x} max{:08x}", c->stats->Level(), Bits(c->stats->LostHealth()),
                                   Bits(c->stats->MaxHealth()));
            if (c->animator) fmt::format_to(to, " s{}", int(c->animator->animState()));
            out += c->isDeath() ? " dead\n" : "\n";
        }
}

std::string BattleDigest::Describe() {
    std::string out;
    Describe(out);
    return out;
}

uint64_t BattleDigest::Hash(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    // The byte must be unsigned: where char is signed, 0x80 would widen to 0xffffffffffffff80 and
    // the xor would touch the upper bits as well.
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 0x100000001b3ULL;
    }
    return h;
}

int BattleDigest::Living(bool allies) {
    auto* pools = Commons::Tools::PoolManager::Instance();
    if (!pools) return 0;
    int n = 0;
    // The cast yields null for an empty handle or an object that is no Character, so neither is
    // counted.
    for (const auto& h : allies ? pools->ActiveAllies() : pools->ActiveEnemies())
        if (auto* c = dynamic_cast<Characters::Common::Character*>(h.Get()); c && !c->isDeath()) ++n;
    return n;
}

std::string BattleDigest::Compute() {
    std::string out;
    Compute(out);
    return out;
}

void BattleDigest::Compute(std::string& into) {
    // The text is rebuilt in the same buffer each time: the recorder takes a digest every few
    // seconds of a battle, and a board's worth of lines made afresh was over 700 allocations.
    thread_local std::string text;
    Describe(text);
    into.clear();
    // Padded with zeros to 16 lowercase digits, the only form BattleRecord::Parse accepts.
    fmt::format_to(std::back_inserter(into), "{:016x}", Hash(text));
}

}  // namespace Manager
