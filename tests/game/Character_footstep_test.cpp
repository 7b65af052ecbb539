/*
 * Checks the sounds that go with walking by counting the active sounds of a group in the sound
 * manager's pool. An ally from the factory is followed from the door to its cell, then an enemy
 * from its spawn to its death. Each change of movement is followed by a frame or two before the
 * count is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "CharacterFixture.h"
#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyDataList.h"
#include "Characters/Common/Enemy.h"
#include "Characters/Controller/AnimationController.h"
#include "Commons/Sounds/Sound.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/CellManager.h"

using namespace CharacterTest;
using Commons::Sounds::SoundManager;
using Commons::Tools::SpawnFactory;

namespace {

struct Footsteps : Field {
    SoundManager* sounds = nullptr;
    void SetUp() override {
        Field::SetUp();
        // The manager is installed and initialized before its instance is fetched, and all of it
        // comes after the board is built.
        SoundManager::Install();
        SoundManager::Initialize();
        sounds = SoundManager::Instance();
        ASSERT_NE(sounds, nullptr);
        app.Step();
    }
    // Sounds of the group now playing.
    int Playing(const std::string& group) {
        // Counts instead of answering yes or no, so a second loop left running beside the first
        // shows up as 2.
        int n = 0;
        for (Commons::Sounds::Sound* s : sounds->soundPool.Active())
            if (s->soundGroup.uniqueId == group) ++n;
        return n;
    }
};

}  // namespace

TEST_F(Footsteps, OneFootstepLoopWhileWalkingAndTheDoorOnceOnTheWayOut) {
    Characters::Common::AllyData record = game->allyDataSO->Item(0);
    Characters::Common::Ally* ally = SpawnFactory::SpawnAlly(record, *UI::CellManager::GetCell(1, 3));
    app.Run(2);
    EXPECT_EQ(Playing("SFX_step_run_dirty"), 1);
    EXPECT_EQ(Playing("SFX_door_open"), 1) << "heading for the door";
    ally->animator->MovePlay();  // walking on again must not leave the old loop behind
    app.Step();
    EXPECT_EQ(Playing("SFX_step_run_dirty"), 1);
    ASSERT_GE(RunUntil([&] { return ally->animator->isReached(); }), 0);
    app.Step();
    EXPECT_EQ(Playing("SFX_step_run_dirty"), 0) << "arriving stops the steps";

    Characters::Common::Enemy* enemy = SpawnFactory::SpawnEnemyInRow(4, "Cheems_E1");
    app.Run(2);
    EXPECT_EQ(Playing("SFX_step_walk_dirty"), 1) << "enemies walk, allies run";
    enemy->KillSelf();
    app.Step();
    EXPECT_EQ(Playing("SFX_step_walk_dirty"), 0) << "a death stops the steps at once";
    // Read last on purpose: the ally's whole walk lies in between, which gives the door sound time
    // to finish.
    EXPECT_EQ(Playing("SFX_door_open"), 0) << "the door sound played once and ended";
}
