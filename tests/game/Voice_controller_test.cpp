// Character voices: the idle and attack chances shared by every living character of a kind, thinned
// as the kind fills the board and restored as it leaves; lines through the sound manager; no line
// for a secondary hit or a death that is not natural; voice draws never shifting the battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "Characters/Controller/VoiceController.h"
#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "random/Random.h"

using namespace CharacterTest;
using Characters::Controller::VoiceController;
using Commons::Sounds::SoundManager;

namespace {

constexpr float kAttackChance = 0.1f;
constexpr float kIdleChance = 0.2f;

// An ally probe that hands out its voice, as the concrete allies use it.
class Speaker : public Probe<Characters::Common::CharacterType::Ally> {
    BF_COMPONENT(Speaker)
public:
    VoiceController& Voice() { return *voice; }
};

struct Voices : Battle {
    SoundManager* sounds = nullptr;
    Speaker* speakerTemplate = nullptr;
    Speaker* otherKindTemplate = nullptr;

    void SetUp() override {
        Battle::SetUp();
        SoundManager::Install();
        SoundManager::Initialize();
        sounds = SoundManager::Instance();
        ASSERT_NE(sounds, nullptr);
        speakerTemplate = MakeTemplate<Speaker>("Speaker_Probe", "Ally");
        otherKindTemplate = MakeTemplate<Speaker>("Other_Probe", "Ally");
        auto line = [](const char* group, float chance) {
            return Items::Cards::CardData::VoiceSound{group, Items::Cards::CardData::SceneVoiceSoundType, chance};
        };
        record.voiceGroup.idleSounds = line("Voice_Baker_A1_idle", kIdleChance);
        record.voiceGroup.attackSounds = line("Voice_Baker_A1_attack", kAttackChance);
        record.voiceGroup.receiveDamageSounds = line("Voice_Baker_A1_hurt", 0.5f);
        record.voiceGroup.deathSounds = line("Voice_Baker_A1_death", 0.5f);
        app.Step();
    }
    Speaker* Spawn(Speaker* templ, Engine::Vec2 at = {-5, 0}) {
        return SpawnAt(templ, Commons::Tools::PoolType::Ally, at);
    }
    int Playing(const std::string& group) {
        int n = 0;
        for (Commons::Sounds::Sound* s : sounds->soundPool.Active())
            if (s->soundGroup.uniqueId == group) ++n;
        return n;
    }
    static const Characters::Controller::VoiceTriggerData* Entry(
        const std::map<std::string, Characters::Controller::VoiceTriggerData>& map, const std::string& kind) {
        auto it = map.find(kind);
        return it == map.end() ? nullptr : &it->second;
    }
};

}  // namespace

// Joining: the n-th speaker of a kind brings the shared chance to authored / (1 + 0.5 (n - 1));
// leaving: authored / count; the last one out removes the entry, so the next starts afresh.
// Another kind keeps its own chance throughout.
TEST_F(Voices, ChancesThinAsAKindFillsTheBoardAndComeBackAsItLeaves) {
    const std::string kind = "Speaker_Probe";
    std::vector<Speaker*> board;
    Speaker* other = Spawn(otherKindTemplate, {-5, -2});
    ASSERT_NE(other, nullptr);
    for (int n = 1; n <= 5; ++n) {
        board.push_back(Spawn(speakerTemplate, {-5.0f + float(n), 0}));
        ASSERT_NE(board.back(), nullptr);
        const auto* attack = Entry(VoiceController::AttackSoundProbability, kind);
        const auto* idle = Entry(VoiceController::IdeleSoundProbability, kind);
        ASSERT_TRUE(attack && idle);
        const float thinning = 1 + 0.5f * float(n - 1);
        EXPECT_EQ(attack->count, n);
        EXPECT_FLOAT_EQ(attack->probability.Value(), kAttackChance / thinning) << n << " speakers";
        EXPECT_FLOAT_EQ(idle->probability.Value(), kIdleChance / thinning) << n << " speakers";
        EXPECT_FLOAT_EQ(attack->probability.Original(), kAttackChance);
    }
    EXPECT_FLOAT_EQ(Entry(VoiceController::AttackSoundProbability, "Other_Probe")->probability.Value(), kAttackChance);
    EXPECT_EQ(Entry(VoiceController::AttackSoundProbability, kind)->probability.SourceName(), kind + "_AttackSounds");

    for (int left = 4; left >= 1; --left) {
        pools->Recycle(board.back());
        board.pop_back();
        const auto* attack = Entry(VoiceController::AttackSoundProbability, kind);
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->count, left);
        EXPECT_FLOAT_EQ(attack->probability.Value(), kAttackChance / float(left)) << left << " left";
    }
    pools->Recycle(board.back());
    board.pop_back();
    EXPECT_EQ(Entry(VoiceController::AttackSoundProbability, kind), nullptr);
    EXPECT_EQ(Entry(VoiceController::IdeleSoundProbability, kind), nullptr);
    EXPECT_FLOAT_EQ(Entry(VoiceController::AttackSoundProbability, "Other_Probe")->probability.Value(), kAttackChance);

    // A second return of a recycled life must not take a share from the others.
    Speaker* again = Spawn(speakerTemplate);
    Speaker* second = Spawn(speakerTemplate, {-3, 0});
    pools->Recycle(again);
    again->Voice().ReturnVoiceProbability();
    EXPECT_EQ(Entry(VoiceController::AttackSoundProbability, kind)->count, 1);
    pools->Recycle(second);
    Speaker* fresh = Spawn(speakerTemplate);
    EXPECT_FLOAT_EQ(Entry(VoiceController::AttackSoundProbability, kind)->probability.Value(), kAttackChance);
    pools->Recycle(fresh);
    pools->Recycle(other);
}

// Twelve of one kind attacking together for a minute: they say far fewer attack lines than twelve
// separate speakers would, never more than three at once (the manager's scene-voice limit), and
// every draw comes from the presentation stream, so the battle's next number is untouched.
TEST_F(Voices, ManySpeakersOfOneKindSpeakSeldomAndNeverShiftTheBattle) {
    std::vector<Speaker*> board;
    for (int i = 0; i < 12; ++i) board.push_back(Spawn(speakerTemplate, {-8.0f + float(i), 0}));
    const float battleNext = [] {
        Engine::Random::Seed(21);
        return Engine::Random::Unit();
    }();
    Engine::Random::Seed(21);
    const auto* attack = Entry(VoiceController::AttackSoundProbability, "Speaker_Probe");
    ASSERT_NE(attack, nullptr);
    ASSERT_FLOAT_EQ(attack->probability.Value(), kAttackChance / 6.5f);

    const std::vector<Characters::Common::Character*> noTargets;
    int lines = 0, attacks = 0, mostAtOnce = 0;
    for (int second = 0; second < 60; ++second) {
        for (Speaker* s : board) {
            s->eventManager->NotifyOnAttackStart(noTargets, 10);
            ++attacks;
            // The shared chance was rolled: a hit starts its misses over.
            if (attack->probability.Attempts() == 0) ++lines;
        }
        mostAtOnce = std::max(mostAtOnce, Playing("Voice_Baker_A1_attack"));
        app.Run(60);
    }
    EXPECT_GT(lines, 0) << "thinned, not silenced";
    EXPECT_LT(lines, int(float(attacks) * kAttackChance / 3)) << "twelve speakers would say about 72";
    EXPECT_LE(mostAtOnce, 3);
    EXPECT_FLOAT_EQ(Engine::Random::Unit(), battleNext) << "voice draws moved the battle's stream";
    for (Speaker* s : board) pools->Recycle(s);
}

// Pain on a real hit only; a natural death stops the running lines and says its own; a death that
// is not natural (sent home, turned into another character) says nothing.
TEST_F(Voices, PainAndDeathLinesFollowHowTheHitAndTheDeathCame) {
    Engine::Random::Install(Engine::Random::Scripted{0.0f});  // every chance check passes
    struct Case {
        const char* what;
        bool natural;
        int deathLines;
    };
    const Case cases[] = {{"natural death", true, 1}, {"taken off the board", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Speaker* s = Spawn(speakerTemplate);
        ASSERT_NE(s, nullptr);
        Characters::Common::AttackInfo secondary;
        secondary.Damage = 1;
        secondary.IsSecondaryDamage = true;
        s->combat->ReceiveDamage(secondary);
        EXPECT_EQ(Playing("Voice_Baker_A1_hurt"), 0) << "a secondary hit raises no pain line";
        Characters::Common::AttackInfo hit;
        hit.Damage = 1;
        s->combat->ReceiveDamage(hit);
        EXPECT_EQ(Playing("Voice_Baker_A1_hurt"), 1);
        s->Voice().PlayIdleSound();
        EXPECT_EQ(Playing("Voice_Baker_A1_idle"), 1);

        s->HandleDeath(true, c.natural);
        app.Step();
        EXPECT_EQ(Playing("Voice_Baker_A1_hurt"), 0) << "dying cuts the running lines";
        EXPECT_EQ(Playing("Voice_Baker_A1_idle"), 0);
        EXPECT_EQ(Playing("Voice_Baker_A1_death"), c.deathLines);
        sounds->StopAllSound(0);
        if (!s->IsInPool()) pools->Recycle(s);
    }
}
