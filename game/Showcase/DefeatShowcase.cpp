/*
 * Stages a defeat on top of the card showcase's demo. Build creates the demo and then a director
 * node, whose Start launches a routine. The routine waits EnemiesAfter seconds and spawns three
 * enemies at fixed positions.
 */
#include "Showcase/DefeatShowcase.h"

#include "Commons/Tools/SpawnFactory.h"
#include "Core/ToolKits/Log.h"
#include "Showcase/CardShowcase.h"
#include "core/Core.h"
#include "routines/Routine.h"
#include "scenes/Scenes.h"

namespace Showcase {

namespace {

class DefeatShowcaseDirector : public Engine::Component {
    BF_COMPONENT(DefeatShowcaseDirector)
public:
    void Start() override { StartRoutine(Run()); }

private:
    // The wait suspends the routine, so the demo keeps running through it; the three spawns then
    // follow with no pause between them.
    Engine::Routine Run() {
        co_await Engine::Seconds(DefeatShowcase::EnemiesAfter);
        using Commons::Tools::SpawnFactory;
        // Two on the lawn for the picture, and one a few steps from the end of its walk.
        SpawnFactory::SpawnEnemyInPosition({4.0f, 1.0f}, "Cheems_E1");
        SpawnFactory::SpawnEnemyInPosition({7.5f, -2.3f}, "Cheems_E1");
        SpawnFactory::SpawnEnemyInPosition({-13.6f, -0.25f}, "Cheems_E1");
        Core::ToolKits::Log::Info("DefeatShowcase: a dog is at the house door");
    }
};

}  // namespace

void DefeatShowcase::Build() {
    CardShowcase::BuildDemo();
    Engine::Node::CreateRoot("DefeatShowcaseDirector")->Add<DefeatShowcaseDirector>();
}

BF_REGISTER_SCENE(DefeatShowcase::kSceneName, &DefeatShowcase::Build);

}  // namespace Showcase
