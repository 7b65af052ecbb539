#pragma once
// Builds the battle scene "GameScene": the battle manager, the pools and their parents, the
// camera, the scenery around the board (sky, hills, hedge, house, path, the enemies' entry) and
// the board itself.
namespace Manager::Scenes {

class GameSceneBuilder {
public:
    static constexpr float CameraStartX = 0;
    static constexpr float CameraStartSize = 5.5f;

    static void Build();
    // The scenery alone, around a board laid out by BoardBuilder.
    static void BuildScenery();
};

}  // namespace Manager::Scenes
