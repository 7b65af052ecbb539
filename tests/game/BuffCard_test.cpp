// Buff cards: the gain onto a whole side (on the board now and at later spawns, off at the return),
// repeated cards stacking their modifiers and powering up their one shared effect, the popup's
// widgets and selection, the shipped and broken card data, and the battle start's random card.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkillEffectFixture.h"
#include "Characters/Common/StatsType.h"
#include "Commons/Tools/SpawnFactory.h"
#include "Items/BuffCards/BuffCard.h"
#include "Items/BuffCards/BuffCardSO.h"
#include "Manager/GlobalBuffManager.h"
#include "Manager/Scenes/GameScene.h"
#include "Manager/Scenes/GameSceneBuilder.h"
#include "UI/Menu/BuffCardDetailPopup.h"
#include "UI/Menu/BuffCardPopup.h"
#include "assets/Assets.h"
#include "log/Log.h"
#include "random/Random.h"
#include "render/Sprites.h"
#include "scenes/Scenes.h"
#include "ui/Canvas.h"
#include "ui/Group.h"
#include "ui/Text.h"

using namespace CharacterTest;
using namespace SkillTest;
using Characters::Common::Character;
using Characters::Common::CharacterType;
using Characters::Common::ModifierOperation;
using Characters::Common::ModifierSourceType;
using Characters::Common::StatsModifier;
using Characters::Common::StatsType;
using Commons::Tools::SpawnFactory;
using Items::BuffCards::BuffCard;
using Items::BuffCards::BuffCardSO;
using Manager::GlobalBuffManager;
using UI::Menu::BuffCardDetailPopup;
using UI::Menu::BuffCardPopup;

namespace {

float Attack(Character* c) { return c->stats->AttackOrigin(); }

// A kind of card for a side with attack + `attack` and the given effects.
std::shared_ptr<BuffCardSO> Kind(std::string id, CharacterType side, float attack,
                                 std::vector<std::shared_ptr<const ProjectileEffect>> effects = {}) {
    auto d = std::make_shared<BuffCardSO>();
    d->buffCardId = id;
    d->buffCardName = "测试" + id;
    d->buffCardDesc = "第一行\n第二行";
    d->sprite = "buff_attack";
    d->buffTarget = side;
    if (attack != 0) {
        auto m = std::make_shared<StatsModifier>();
        m->statsName = std::string(StatsType::Attack);
        m->value = attack;
        m->operation = ModifierOperation::Add;
        m->sourceType = ModifierSourceType::Global;
        m->priority = BuffCardSO::DefaultPriority;
        d->modifiers.push_back(m);
    }
    d->effects = std::move(effects);
    return d;
}

// An effect that never acts by itself in these tests: an instant record with one chance policy.
std::shared_ptr<ProjectileEffect> Chain(const std::string& id) {
    return EffectFromJson(R"({"effectId": ")" + id + R"(", "projectileProbability": 0.1, "projectileProbabilityIncrease": 0.05,
        "projectileDatas": [{"isMovement": false, "applyPolicyMoment": "OnShoot"}],
        "policyDatas": [{"probability": 0.2, "probabilityIncrease": 0.1, "isUnique": false}]})");
}

// The character battle with the buff-card store and the popup on an interface canvas.
struct CardBattle : SkillBattle {
    GlobalBuffManager* store = nullptr;
    BuffCardPopup* popup = nullptr;

    void SetUp() override {
        SkillBattle::SetUp();
        pools->equipments = Engine::Node::CreateRoot("Equipments");
        store = Engine::Node::CreateRoot("GlobalBuffManager")->Add<GlobalBuffManager>();
        Engine::Node* canvas = Engine::Node::CreateRoot("UICanvas");
        canvas->Add<Engine::Ui::Canvas>();
        popup = BuffCardPopup::Build(*canvas);
        app.Step();  // the store and the popups start
    }
    void Gain(const std::shared_ptr<const BuffCardSO>& kind) { popup->AddBuffCard(SpawnFactory::SpawnBuffCard(kind)); }
    std::string CountLine(const std::string& id) const {
        const BuffCard* w = popup->BuffCards().at(id).BuffCard.Get();
        return w ? w->effectCardCount->GetText() : "";
    }
};

}  // namespace

// The card reaches every character of its side on the board at once and later spawns at their
// spawn; a return takes it off, so the next life has it once; the other side never sees it.
TEST_F(CardBattle, ACardActsOnTheSideOnTheBoardAndOnLaterSpawnsAndLeavesWithTheReturn) {
    AllyProbe* a = SpawnAlly({-5, 0});
    EnemyProbe* e = SpawnEnemy({5, 0});
    app.Step();
    auto chain = Chain("chain");
    const auto kind = Kind("attack", CharacterType::Ally, 5, {chain});
    Gain(kind);
    EXPECT_FLOAT_EQ(Attack(a), 15) << "merged at once";
    EXPECT_FLOAT_EQ(Attack(e), 10) << "the enemies are another side";
    ASSERT_EQ(store->GlobalSkillEffects[CharacterType::Ally].size(), 1u);
    const auto shared = store->GlobalSkillEffects[CharacterType::Ally][0];
    EXPECT_NE(shared, chain) << "the store owns a clone, not the asset's effect";
    ASSERT_EQ(a->buff->SkillEffects().size(), 1u);
    EXPECT_EQ(a->buff->SkillEffects()[0], shared);
    EXPECT_TRUE(e->buff->SkillEffects().empty());
    EXPECT_EQ(pools->PooledCount(BuffCard::PoolKey), 1u) << "the drawn card only said which kind; it is back in its pool";

    AllyProbe* later = SpawnAlly({-3, 0});
    app.Step();
    EXPECT_FLOAT_EQ(Attack(later), 15) << "a later spawn gets it at its spawn";
    ASSERT_EQ(later->buff->SkillEffects().size(), 1u);
    EXPECT_EQ(later->buff->SkillEffects()[0], shared) << "the one shared instance";
    EXPECT_EQ(shared->RegistrationCount(), 2u);

    a->DestroyCharacter(0);
    app.Step();
    EXPECT_EQ(shared->RegistrationCount(), 1u) << "the returned one no longer triggers it";
    AllyProbe* again = SpawnAlly({-5, 0});
    ASSERT_EQ(again, a) << "the same object from the pool";
    app.Step();
    EXPECT_FLOAT_EQ(Attack(again), 15) << "once, not twice";
    EXPECT_EQ(shared->RegistrationCount(), 2u);
    EnemyProbe* enemyLater = SpawnEnemy({6, 0});
    app.Step();
    EXPECT_FLOAT_EQ(Attack(enemyLater), 10);
}

// Copies: the modifiers stack per copy (on the board and for later spawns), each effect is one
// instance per side powered up once per repeat -- also by copies gained before anybody of the side
// was on the board -- and the popup keeps one widget per kind with its count line. A second kind
// with its own effect adds a second instance that acts on the same characters.
TEST_F(CardBattle, RepeatedCardsStackAndPowerUpTheirSharedEffectOneWidgetPerKind) {
    const auto kind = Kind("chain", CharacterType::Ally, 5, {Chain("chain")});
    Gain(kind);
    Gain(kind);
    ASSERT_EQ(store->GlobalSkillEffects[CharacterType::Ally].size(), 1u);
    const auto shared = store->GlobalSkillEffects[CharacterType::Ally][0];
    EXPECT_NEAR(shared->CurrentProjectileProbability(), 0.15f, 1e-6f) << "powered up before anybody wore it";
    ASSERT_EQ(shared->ActivePolicies().size(), 1u);
    EXPECT_NEAR(shared->ActivePolicies()[0].currentProbability, 0.3f, 1e-6f);

    AllyProbe* a = SpawnAlly({-5, 0});
    app.Step();
    EXPECT_FLOAT_EQ(Attack(a), 20) << "two copies, merged twice at the spawn";
    Gain(kind);
    EXPECT_FLOAT_EQ(Attack(a), 25) << "the third copy stacks on the board";
    EXPECT_NEAR(shared->CurrentProjectileProbability(), 0.2f, 1e-6f);
    EXPECT_EQ(a->buff->SkillEffects().size(), 1u) << "no second instance for a repeat";
    EXPECT_EQ(store->GlobalModifiers[CharacterType::Ally].size(), 3u);

    ASSERT_EQ(popup->BuffCards().size(), 1u);
    EXPECT_EQ(popup->CountOf("chain"), 3);
    EXPECT_EQ(CountLine("chain"), "拥有3张");
    EXPECT_EQ(popup->content->ChildCount(), 1u);

    Gain(Kind("other", CharacterType::Ally, 0, {Chain("other_effect")}));
    EXPECT_EQ(CountLine("other"), BuffCard::FirstCountText) << "a first copy keeps the template's line";
    EXPECT_EQ(store->GlobalSkillEffects[CharacterType::Ally].size(), 2u);
    EXPECT_EQ(a->buff->SkillEffects().size(), 2u) << "both effects act on the ally";
    EXPECT_EQ(popup->content->ChildCount(), 2u);
    EXPECT_EQ(popup->TotalCount(), 4);

    a->DestroyCharacter(0);
    app.Step();
    EXPECT_FLOAT_EQ(Attack(a), 10) << "all three copies leave with the return";
    EXPECT_TRUE(a->buff->SkillEffects().empty());
}

// Gains that cannot be made change nothing: no card (an empty folder), a card for neither side.
TEST_F(CardBattle, ACardForNeitherSideOrNoCardChangesNothing) {
    AllyProbe* a = SpawnAlly({-5, 0});
    app.Step();
    Engine::LogCapture log;
    popup->AddBuffCard(nullptr);
    Gain(Kind("neutral", CharacterType::Neutral, 5, {Chain("n")}));
    EXPECT_FLOAT_EQ(Attack(a), 10);
    EXPECT_TRUE(store->GlobalModifiers.empty()) << "nothing half-stored";
    EXPECT_TRUE(store->GlobalSkillEffects.empty());
    EXPECT_TRUE(popup->BuffCards().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_THROW(BuffCardPopup::GetPoolType(CharacterType::Neutral), std::out_of_range);
    EXPECT_EQ(BuffCardPopup::GetPoolType(CharacterType::Enemy), Commons::Tools::PoolType::Enemy);
}

// Tapping widgets: select and show the detail, move the selection and refill it, tap again to
// close; hiding the popup clears the selection and hides the detail.
TEST_F(CardBattle, TappingWidgetsMovesOneSelectionAndHidingThePopupClearsIt) {
    Gain(Kind("a", CharacterType::Ally, 1));
    Gain(Kind("b", CharacterType::Ally, 1));
    popup->PopupShow(0);
    app.RunFor(0.5);
    BuffCard* first = popup->BuffCards().at("a").BuffCard.Get();
    BuffCard* second = popup->BuffCards().at("b").BuffCard.Get();
    auto* detail = BuffCardDetailPopup::Instance();
    ASSERT_TRUE(first && second && detail);

    first->OnClick();
    app.RunFor(0.5);
    EXPECT_EQ(BuffCard::CurrentSelected(), first);
    EXPECT_FLOAT_EQ(first->glow->Alpha(), 1);
    EXPECT_TRUE(detail->isShowing());
    EXPECT_EQ(detail->effectName->GetText(), "测试a");
    EXPECT_EQ(detail->effectDescription->GetText(), "第一行\n第二行");

    second->OnClick();
    app.RunFor(0.5);
    EXPECT_EQ(BuffCard::CurrentSelected(), second);
    EXPECT_FLOAT_EQ(first->glow->Alpha(), 0);
    EXPECT_EQ(detail->effectName->GetText(), "测试b");
    second->OnClick();
    app.RunFor(0.5);
    EXPECT_EQ(BuffCard::CurrentSelected(), nullptr);
    EXPECT_FALSE(detail->isShowing());

    first->OnClick();
    app.RunFor(0.5);
    popup->Toggle();
    app.RunFor(0.5);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(BuffCard::CurrentSelected(), nullptr);
    EXPECT_FALSE(detail->isShowing());
    EXPECT_FLOAT_EQ(first->glow->Alpha(), 0);
}

TEST(BuffCardData, ShippedCardsLoadCleanly) {
    Engine::LogCapture log;
    Engine::Assets::ClearCache();
    const auto kinds = SpawnFactory::BuffCards();
    const std::vector<std::string> ids{"buff_attack", "buff_guard", "buff_vital", "buff_march", "buff_chain", "buff_rage"};
    ASSERT_EQ(kinds.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        const BuffCardSO& k = *kinds[i];
        EXPECT_EQ(k.buffCardId, ids[i]);
        EXPECT_FALSE(k.buffCardName.empty());
        EXPECT_NE(k.buffCardDesc.find('\n'), std::string::npos) << "several lines";
        EXPECT_NE(Engine::Sprites::Find(k.sprite), nullptr) << k.sprite;
        EXPECT_EQ(k.buffTarget, ids[i] == "buff_rage" ? CharacterType::Enemy : CharacterType::Ally);
        EXPECT_EQ(k.modifiers.size() + k.effects.size(), 1u);
        for (const auto& m : k.modifiers) {
            EXPECT_EQ(m->sourceType, ModifierSourceType::Global);
            EXPECT_EQ(m->priority, 2);
        }
    }
    ASSERT_EQ(kinds[4]->effects.size(), 1u);
    EXPECT_EQ(kinds[4]->effects[0]->effectId, "effect_buff_chain");
    EXPECT_EQ(kinds[1]->modifiers[0]->operation, ModifierOperation::Add);
    EXPECT_EQ(kinds[2]->modifiers[0]->operation, ModifierOperation::BaseMultIncrease);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

// Broken cards are refused with the file and the field named: a card for the neutral side is never
// handed out, broken modifiers and missing effects are left out while the rest loads, a missing id
// becomes the file's name, an effect without an id gets a stable one, and a second card with an id
// already taken is left out.
TEST(BuffCardData, BrokenCardsAreNamedAndLeftOut) {
    namespace fs = std::filesystem;
    const std::string saved = Engine::Assets::Root();
    const fs::path dir = fs::temp_directory_path() / "bf_buffcard_fixture";
    fs::remove_all(dir);
    fs::create_directories(dir / "SO/BuffCards");
    std::ofstream(dir / "SO/BuffCards/1_side.json") << R"({"buffCardId": "side", "buffCardName": "中立", "sprite": "x",
        "buffTarget": "Neutral", "modifiers": [{"statsName": "攻击力", "value": 1}]})";
    std::ofstream(dir / "SO/BuffCards/2_mods.json") << R"({"buffCardName": "坏卡", "sprite": "x", "buffTarget": 1,
        "modifiers": [{"statsName": "生产时间", "value": 1}, {"statsName": "攻击力", "value": "lots"},
                      {"statsName": "防御力", "value": 3, "operation": "Twice"},
                      {"statsName": "生命值", "value": 0.2, "operation": "BaseMultIncrease"}],
        "effects": ["SO/SkillEffects/none", {"projectileDatas": []}]})";
    std::ofstream(dir / "SO/BuffCards/3_dup.json") << R"({"buffCardId": "2_mods", "buffCardName": "重复", "sprite": "x",
        "buffTarget": "Sideways", "modifiers": [{"statsName": "攻击力", "value": 1}]})";
    std::ofstream(dir / "SO/BuffCards/4_dup.json") << R"({"buffCardId": "2_mods", "buffCardName": "重复", "sprite": "x",
        "modifiers": [{"statsName": "攻击力", "value": 1}]})";
    Engine::Assets::SetRoot(dir.string());
    Engine::LogCapture log;
    const auto kinds = SpawnFactory::BuffCards();
    Engine::Assets::SetRoot(saved);
    fs::remove_all(dir);

    ASSERT_EQ(kinds.size(), 1u) << "only the card with a side and a free id";
    const BuffCardSO& d = *kinds[0];
    EXPECT_EQ(d.buffCardId, "2_mods") << "the file's name stands in for a missing id";
    EXPECT_EQ(d.buffTarget, CharacterType::Enemy);
    ASSERT_EQ(d.modifiers.size(), 1u);
    EXPECT_EQ(d.modifiers[0]->statsName, StatsType::Health);
    ASSERT_EQ(d.effects.size(), 1u);
    EXPECT_EQ(d.effects[0]->effectId, "2_mods#1");
    const std::pair<const char*, const char*> fields[] = {
        {"1_side", "buffTarget"},           {"2_mods", "buffCardId"},           {"2_mods", "modifiers[0].statsName"},
        {"2_mods", "modifiers[1].value"},   {"2_mods", "modifiers[2].operation"}, {"2_mods", "effects[0]"},
        {"2_mods", "effects[1].effectId"},  {"3_dup", "buffTarget"}};
    for (auto [file, field] : fields)
        EXPECT_TRUE(log.Contains(std::string("SO/BuffCards/") + file + ".json: field '" + field + "'")) << file << " " << field;
    EXPECT_TRUE(log.Contains("buffCardId 都是 2_mods")) << "the second card under a taken id is named";
}

// The start's card comes from the battle's seeded generator: a seed replays the same card, and
// every kind can come up.
TEST_F(CardBattle, RandomCardsFollowTheSeed) {
    auto draw = [&](int seed) {
        Engine::Random::Seed(seed);
        std::vector<std::string> ids;
        for (int i = 0; i < 60; ++i)
            if (BuffCard* c = SpawnFactory::SpawnBuffCardByRandom()) {
                ids.push_back(c->data->buffCardId);
                pools->Recycle(c);
            }
        return ids;
    };
    const auto first = draw(7);
    EXPECT_EQ(first, draw(7));
    EXPECT_NE(first, draw(8));
    for (const auto& kind : SpawnFactory::BuffCards())
        EXPECT_NE(std::find(first.begin(), first.end(), kind->buffCardId), first.end()) << kind->buffCardId;
    ASSERT_NE(SpawnFactory::SpawnBuffCardById("buff_guard"), nullptr);
    EXPECT_EQ(SpawnFactory::SpawnBuffCardById("buff_none"), nullptr);
}

// On the real battle scene the start gives exactly one random card, through the seeded generator,
// and the popup's button comes in with it.
TEST(BuffCardBattleStart, TheStartGivesOneSeededCardAndShowsTheButton) {
    auto startOnce = [](int seed) {
        Engine::TestApp app;
        Engine::LogCapture log;
        Engine::Scenes::Register("GameScene", &Manager::Scenes::GameSceneBuilder::Build);
        EXPECT_TRUE(Engine::Scenes::LoadNow("GameScene"));
        Manager::Scenes::GameScene* scene = nullptr;
        for (Engine::Node* root : Engine::SceneRoots())
            if (!scene) scene = root->Find<Manager::Scenes::GameScene>();
        app.Step();
        app.RunFor(3.5);
        EXPECT_TRUE(BuffCardPopup::Instance()->BuffCards().empty()) << "nothing before the start";
        Engine::Random::Seed(seed);
        scene->OnCombatStartButtonClick();
        app.RunFor(1);
        const BuffCardPopup* popup = BuffCardPopup::Instance();
        EXPECT_EQ(popup->TotalCount(), 1);
        EXPECT_TRUE(popup->openButtonPanel->isShowing());
        EXPECT_EQ(popup->heldCountText->GetText(), "1");
        EXPECT_TRUE(log.Contains("Add A Random Buff Card"));
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
        std::string id = popup->BuffCards().empty() ? "" : popup->BuffCards().begin()->first;
        Manager::GameManager::IsStartGame = false;
        return id;
    };
    const std::string first = startOnce(3);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(startOnce(3), first);
}
