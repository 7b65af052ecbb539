/*
 * Spawns allies and enemies on a game board, advances the game and checks the paths, positions,
 * states and drops that result. The tests share one fixture, which keeps its own copy of the first
 * ally's data so that a test can change it before placing an ally. Where movement matters, a test
 * waits with RunUntil, whose negative result fails the assertion, and then compares coordinates
 * with those CellManager gives. The order of calls matters throughout: some values are read before
 * the next frame on purpose, and random scripts are installed before the spawn that draws from
 * them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Common/EnemyDataList.h"
#include "Characters/Controller/AnimationController.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Characters::Common::Ally;
using Characters::Common::Enemy;
using Characters::Controller::AnimState;
using Characters::Controller::MovePath;
using Characters::Controller::MovePointName;
using Commons::Tools::SpawnFactory;
using Manager::GameManager;
using UI::CellManager;

namespace Characters::Common {
// Forwards the two step calls so that a test can trigger a step at a chosen moment instead of
// waiting for the ally to be blocked. It borrows the ally and does not own it.
struct AllyStepAccess {
    Ally* ally;
    void EnterCellCenter() { ally->EnterCellCenter(); }
    void LeaveCellCenter() { ally->LeaveCellCenter(); }
};
}  // namespace Characters::Common

namespace {

struct Sides : Field {
    Characters::Common::AllyData baker;
    void SetUp() override {
        // The base set-up has to come first, because the next line already reads through game.
        Field::SetUp();
        baker = game->allyDataSO->Item(0);
    }
    // The cell pointer is dereferenced without a check, so row and col must name an existing cell.
    // Both count from 0.
    Ally* Place(int row, int col) { return SpawnFactory::SpawnAlly(baker, *CellManager::GetCell(row, col)); }
    // Reduces a path to its point names in walking order, so that one assertion covers both the
    // route and its length. Positions are compared separately.
    static std::vector<MovePointName> Names(const MovePath& path) {
        std::vector<MovePointName> names;
        for (const auto& p : path) names.push_back(p.pointName);
        return names;
    }
};

}  // namespace

TEST_F(Sides, AnAllyStartsInTheHouseAndWalksThroughTheDoorOntoItsCell) {
    Ally* ally = Place(4, 5);
    ASSERT_NE(ally, nullptr);
    EXPECT_EQ(CellManager::GetCell(4, 5)->allyOwner.Get(), ally);
    EXPECT_FLOAT_EQ(ally->position2D().x, GameManager::AllySpawnPosition.x);
    EXPECT_FLOAT_EQ(ally->position2D().y, GameManager::AllySpawnPosition.y);
    // The spawn position is checked before this frame because the walk may begin in it; the path
    // is read after it.
    app.Step();
    const MovePath& path = ally->animator->pathList();
    ASSERT_EQ(Names(path), (std::vector<MovePointName>{MovePointName::HouseDoor, MovePointName::OffSetFirstCell,
                                                       MovePointName::OffSetOnCell, MovePointName::OnCell}));
    const Engine::Vec2 cell = CellManager::GetCellPosition(4, 5);
    const Engine::Vec2 first = CellManager::GetCellPosition(4, 0);
    const float w = CellManager::GetCellWidth(4);
    auto it = path.begin();
    EXPECT_EQ(it->position, GameManager::HouseDoorPosition);
    ++it;
    // The ally enters its lane half a cell width plus 0.4 left of column 0 and 0.15 below the
    // row's line. With a width of 2 that would be 1.4 to the left.
    EXPECT_NEAR(it->position.x, first.x - 0.4f - 0.5f * w, 1e-4f);
    EXPECT_NEAR(it->position.y, first.y - 0.15f, 1e-4f);
    ++it;
    EXPECT_NEAR(it->position.x, cell.x - 0.4f, 1e-4f);
    EXPECT_NEAR(it->position.y, cell.y - 0.15f, 1e-4f);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    // The last path point is the cell position itself, so the 0.4 and 0.15 offsets of the lane are
    // gone on arrival.
    EXPECT_NEAR(ally->position2D().x, cell.x, 1e-4f);
    EXPECT_NEAR(ally->position2D().y, cell.y, 1e-4f);
    EXPECT_EQ(ally->animator->animState(), AnimState::Prepare);
}

TEST_F(Sides, InitialPositionsAndTheAllysRemainingPath) {
    Ally* ally = Place(2, 3);
    // Puts the ally at (3, 1) instead of the house. No frame runs afterwards, so both paths below
    // are generated from exactly this point.
    ally->Initialize(&baker, CellManager::GetCell(2, 3), {3, 1});
    EXPECT_FLOAT_EQ(ally->position2D().x, 3);
    EXPECT_FLOAT_EQ(ally->position2D().y, 1);
    MovePath path;
    ally->GenerateMovePath(path);
    EXPECT_TRUE(path.empty()) << "an ally right of its cell has nothing left to walk";
    // The walk home from there: no lane point beside the cell (it never arrived), then the lane
    // left of the first column, the door and the spawn point.
    ally->GenerateReturnToSpawnPointMovePath(path);
    EXPECT_EQ(Names(path), (std::vector<MovePointName>{MovePointName::OffSetFirstCell, MovePointName::HouseDoor,
                                                       MovePointName::AllySpawn}));

    Enemy* enemy = SpawnFactory::SpawnEnemyInRow(5, "Cheems_E1");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->GetNode().Position(), (Engine::Vec3{15.9f, -3.4f, 0}));
    // The path still holds the three points of the ally's walk home. Exactly three are expected
    // again, so the call must replace the contents and not append to them.
    enemy->GenerateMovePath(path);
    const float w = CellManager::GetCellWidth(5);
    const Engine::Vec2 first = CellManager::GetCellPosition(5, 0);
    // The spawn point is already left of three cells beyond the last column.
    ASSERT_EQ(Names(path), (std::vector<MovePointName>{MovePointName::OffSetFirstCell, MovePointName::Null,
                                                       MovePointName::AllySpawn}));
    // Unlike an ally's lane point, this one has no 0.4 or 0.15 offset: the enemy keeps to the
    // row's line.
    EXPECT_EQ(path.front().position, (Engine::Vec2{first.x - 0.5f * w, first.y}));
    // The point named Null still has a real position, half a cell width right of the door.
    EXPECT_EQ((++path.begin())->position,
              (Engine::Vec2{GameManager::HouseDoorPosition.x + 0.5f * w, GameManager::HouseDoorPosition.y}));
    EXPECT_EQ(path.back().position, GameManager::AllySpawnPosition);
    // From further right it first walks to that point.
    Enemy* far = SpawnFactory::SpawnEnemyInPosition({25, -3.4f}, "Cheems_E1");
    // x = 25 lies beyond the point three cell widths right of column 11, so that point comes first
    // and the path has four entries instead of three.
    far->GenerateMovePath(path);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path.front().pointName, MovePointName::OffSetLastCell);
    EXPECT_NEAR(path.front().position.x, CellManager::GetCellPosition(5, 11).x + 3 * w, 1e-4f);
}

TEST_F(Sides, UpgradeCostIsLevelTimesAFifthOfThePrice) {
    struct Case { int price; int level; int cost; };
    // The fifth is taken in whole numbers before multiplying: a price of 4 gives 4 / 5 = 0, and 0
    // times level 5 is 0, where multiplying first would give 20 / 5 = 4. Likewise 27 gives 5, and
    // 5 * 2 = 10.
    const Case cases[] = {{50, 1, 10}, {50, 2, 20}, {50, 18, 180}, {4, 5, 0}, {125, 3, 75}, {27, 2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // The price must be set before Place, which hands this data to the new ally.
        baker.cardPrice = c.price;
        Ally* ally = Place(0, 0);
        ally->stats->SetLevel(c.level, false);
        EXPECT_EQ(ally->GetUpgradeCost(), c.cost);
        // The next case places its ally on the same cell, so this one is removed first.
        ally->DestroyCharacter(0);
    }
}

// A blocked baker steps up from the lane to the row's line and waits; released, it steps back
// down and walks on to its cell.
TEST_F(Sides, ABlockedAllyStepsUpOntoTheLineAndDownAgainWhenReleased) {
    Ally* ally = Place(3, 9);
    const Engine::Vec2 cell = CellManager::GetCellPosition(3, 9);
    const float lane = cell.y - 0.15f;
    // Waits until the ally has passed column 1, so that it is well along the lane, and still far
    // from column 9, when the enemy appears.
    ASSERT_GE(RunUntil([&] { return ally->position2D().x > CellManager::GetCellPosition(3, 1).x; }), 0);
    EXPECT_NEAR(ally->position2D().y, lane, 1e-4f) << "walking on the lane";
    // An enemy a cell ahead blocks it.
    Enemy* enemy = SpawnFactory::SpawnEnemyInPosition({ally->position2D().x + 2.5f, cell.y}, "Cheems_E1");
    enemy->animator->MoveStop();
    enemy->animator->SetAnimState(AnimState::Idle);  // a Cheems has no Idle hook: it stands still
    ASSERT_GE(RunUntil([&] { return ally->animator->animState() == AnimState::Prepare; }, 60), 0);
    EXPECT_FALSE(ally->animator->MoveEnabled());
    // The ally is already in Prepare with its movement off while the step up may still be running,
    // so the height is checked only after a second wait.
    ASSERT_GE(RunUntil([&] { return !ally->IsStepping(); }, 120), 0);
    EXPECT_NEAR(ally->position2D().y, cell.y, 1e-4f) << "up on the standing line";
    const float stoppedX = ally->position2D().x;
    app.Run(30);
    EXPECT_FLOAT_EQ(ally->position2D().x, stoppedX);

    // Removing the blocker is what releases the ally; nothing tells the ally directly to move on.
    enemy->DestroyCharacter(0);
    ASSERT_GE(RunUntil([&] { return ally->animator->animState() == AnimState::Move; }, 60), 0);
    app.Run(3);
    EXPECT_LT(ally->position2D().y, cell.y) << "stepping down to the lane";
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    EXPECT_NEAR(ally->position2D().x, cell.x, 1e-4f);
    EXPECT_NEAR(ally->position2D().y, cell.y, 1e-4f);
}

TEST_F(Sides, AStepNeedsACellAndTheBoardAndAStillAllyJumps) {
    Ally* ally = Place(2, 4);
    Characters::Common::AllyStepAccess steps{ally};
    auto* p = &steps;
    // Still in the house: no step.
    p->EnterCellCenter();
    EXPECT_FALSE(ally->IsStepping());
    EXPECT_FLOAT_EQ(ally->position2D().y, GameManager::AllySpawnPosition.y);

    // A step reversed halfway ends on the lane itself, not 0.15 off it. (Right of its cell the
    // ally has arrived at once and stands: only the steps move it.)
    const Engine::Vec2 cell = CellManager::GetCellPosition(2, 4);
    ally->Initialize(&baker, CellManager::GetCell(2, 4), {cell.x + 1, cell.y - 0.15f});
    // Lets the ally settle into Prepare. Its height must still be the lane's afterwards, or the
    // steps below would start from the wrong place.
    app.Run(3);
    ASSERT_EQ(ally->animator->animState(), AnimState::Prepare);
    ASSERT_NEAR(ally->position2D().y, cell.y - 0.15f, 1e-4f);
    p->EnterCellCenter();
    EXPECT_TRUE(ally->IsStepping());
    // Two frames leave the step unfinished, so the reversal starts between the lane and the line.
    // Going down a fixed 0.15 from there would end below the lane.
    app.Step();
    app.Step();
    p->LeaveCellCenter();
    app.Run(60);
    EXPECT_FALSE(ally->IsStepping());
    EXPECT_NEAR(ally->position2D().y, CellManager::GetCellPosition(2, 4).y - 0.15f, 1e-4f);

    // On the board with a move speed of 0: at once onto the line, never an endless step.
    ally->Initialize(&baker, CellManager::GetCell(2, 4), {-3, -0.25f});
    auto stop = std::make_shared<Characters::Common::StatsModifier>();
    stop->statsName = Characters::Common::StatsType::MoveSpeed;
    // Override replaces the speed with 0, whereas adding 0 would leave it unchanged.
    stop->operation = Characters::Common::ModifierOperation::Override;
    stop->value = 0;
    ally->stats->MergeModifiers(stop);
    p->EnterCellCenter();
    // No frame runs between these calls and their checks, so both the step up and the step down
    // must finish inside the call itself.
    EXPECT_FALSE(ally->IsStepping());
    EXPECT_NEAR(ally->position2D().y, CellManager::GetCellPosition(2, 4).y, 1e-4f);
    p->LeaveCellCenter();
    EXPECT_NEAR(ally->position2D().y, CellManager::GetCellPosition(2, 4).y - 0.15f, 1e-4f);

    // Without a cell (walking home) nothing steps.
    ally->currentCell.Reset();
    p->EnterCellCenter();
    EXPECT_NEAR(ally->position2D().y, CellManager::GetCellPosition(2, 4).y - 0.15f, 1e-4f);
}

TEST_F(Sides, DropsAreRolledOncePerNaturalDeathAndTheChancesCarryAcrossLives) {
    std::vector<int> exp;
    int equips = 0;
    auto a = Enemy::OnExpDropped.Add([&](Enemy*, int amount) { exp.push_back(amount); });
    auto b = Enemy::OnEquipDropped.Add([&](Enemy*) { ++equips; });

    // Every roll below the chance: both drops, the experience at its lowest (10 at level 1).
    Engine::Random::Install(Engine::Random::Scripted{0.0f});
    Enemy* e = SpawnFactory::SpawnEnemyInRow(1, "Cheems_E1");
    // Kept to check later that the next spawn hands out the same object again.
    Enemy* first = e;
    e->KillSelf();
    e->KillSelf();  // a dead enemy dies once
    // A hit on an enemy that is already dead must not cause a second drop either, so each listener
    // has still fired once.
    Characters::Common::AttackInfo late;
    late.Damage = 500;
    e->combat->ReceiveDamage(late);
    EXPECT_EQ(exp, (std::vector<int>{10}));
    EXPECT_EQ(equips, 1);

    // Its next life, at level 3, with rolls that miss the equipment (0.99) and give the most
    // experience: 14 + 20. Its spawn draws first whether it may transform (0.99: not marked).
    app.Run(200);
    ASSERT_TRUE(first->IsInPool());
    // The values are used up in order and the spawn takes the first, so the script is installed
    // before spawning. An additional draw anywhere on the way would shift the later rolls.
    Engine::Random::Install(Engine::Random::Scripted{0.99f, 0.5f, 0.99f, 0.99f});
    e = SpawnFactory::SpawnEnemyInRow(1, "Cheems_E1");
    ASSERT_EQ(e, first) << "reused from its pool";
    e->stats->SetLevel(3, false);
    // Only the difference is compared, because the counter carries over from the enemy's earlier
    // life.
    const int equipMissesBefore = e->EquipProbability().Attempts();
    e->KillSelf();
    EXPECT_EQ(exp, (std::vector<int>{10, 34}));
    EXPECT_EQ(equips, 1);
    EXPECT_EQ(e->EquipProbability().Attempts(), equipMissesBefore + 1) << "the miss raises the next chance";

    // Removed without a natural death: nothing is rolled.
    app.Run(200);
    e = SpawnFactory::SpawnEnemyInRow(1, "Cheems_E1");
    // A removal must leave the attempts alone too, otherwise it would change the chance of a later
    // drop without any roll.
    const int expAttempts = e->ExpProbability().Attempts();
    e->DestroyCharacter(0);
    EXPECT_EQ(exp.size(), 2u);
    EXPECT_EQ(e->ExpProbability().Attempts(), expAttempts);
    // The events are static and the listeners capture this test's local variables by reference, so
    // they must be removed before those go out of scope.
    Enemy::OnExpDropped.Remove(a);
    Enemy::OnEquipDropped.Remove(b);
}

TEST_F(Sides, RestraintStopsAndHidesAnEnemyUntilReleasedAndFullResistanceIsImmune) {
    Ally* ally = Place(2, 2);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    Enemy* enemy = SpawnFactory::SpawnEnemyInPosition({ally->position2D().x + 4, -0.1f}, "Cheems_E1");
    app.Run(30);
    ASSERT_TRUE(enemy->animator->MoveEnabled());
    app.Run(11);
    // The distance is finite while the rays find a target and infinite when they find none. This
    // first reading proves the enemy was in range, so that the later infinity can be put down to
    // the restraint.
    EXPECT_TRUE(std::isfinite(ally->combat->targetDistanceCellUnit()));

    enemy->animator->Restrained(true);
    // State, movement and selectability change within the call, before another frame runs.
    EXPECT_EQ(enemy->animator->animState(), AnimState::Restrained);
    EXPECT_FALSE(enemy->animator->MoveEnabled());
    EXPECT_FALSE(enemy->Selectable());
    const float x = enemy->position2D().x;
    app.Run(22);
    EXPECT_FLOAT_EQ(enemy->position2D().x, x);
    EXPECT_TRUE(std::isinf(ally->combat->targetDistanceCellUnit())) << "a restrained enemy is out of the rays";

    enemy->animator->Restrained(false);
    EXPECT_TRUE(enemy->Selectable());
    EXPECT_EQ(enemy->animator->animState(), AnimState::Restrained) << "the caller picks the next state";
    // Releasing leaves the state at Restrained, so the walk resumes only once Move is set here.
    enemy->animator->SetAnimState(AnimState::Move);
    app.Run(22);
    EXPECT_TRUE(std::isfinite(ally->combat->targetDistanceCellUnit()));
    EXPECT_LT(enemy->position2D().x, x) << "walking again";

    struct Case { float resistance; bool restrained; };
    // The two cases sit on either side of the limit: 1.0 blocks the restraint, while 0.99 still
    // lets it take hold.
    for (const Case c : {Case{1.0f, false}, Case{0.99f, true}}) {
        SCOPED_TRACE(c.resistance);
        Enemy* other = SpawnFactory::SpawnEnemyInRow(4, "Cheems_E1");
        other->stats->ResistanceList = {{Items::Cards::ResistanceType::Restrain, c.resistance}};
        other->animator->Restrained(true);
        EXPECT_EQ(other->animator->animState() == AnimState::Restrained, c.restrained);
        other->DestroyCharacter(0);
    }
}

TEST_F(Sides, AnAllySentHomeWalksBackThroughTheDoorAndLeavesTheBoard) {
    Ally* ally = Place(1, 4);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    UI::Cell* cell = CellManager::GetCell(1, 4);
    cell->RemoveCardOnCell();  // what the removal button does first
    // Capturing starts after the walk to the cell, so only warnings from the way home are counted.
    Engine::LogCapture log;
    ally->animator->ReturnToSpawnPoint();
    EXPECT_FALSE(ally->currentCell);
    // The route starts with the point beside the cell because this ally did arrive; one that never
    // reached its cell skips that point.
    EXPECT_EQ(Names(ally->animator->pathList()),
              (std::vector<MovePointName>{MovePointName::OffSetOnCell, MovePointName::OffSetFirstCell,
                                          MovePointName::HouseDoor, MovePointName::AllySpawn}));
    EXPECT_FALSE(ally->rayCollider->Enabled());
    // The skeleton may be null, in which case the mirroring cannot be checked and the expectation
    // passes.
    EXPECT_TRUE(ally->animator->skeleton() == nullptr || ally->animator->skeleton()->Mirror());
    // The walk home ends with the ally back in its pool, and the warnings are counted only then so
    // that the whole way is covered.
    ASSERT_GE(RunUntil([&] { return ally->IsInPool(); }), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0) << "walking home is no missing cell";
}
