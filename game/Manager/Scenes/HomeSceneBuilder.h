#pragma once
// Builds the title screen "HomeScene" for now as the garden behind the game's name and one start
// button; the title artwork replaces the garden later.
namespace Manager::Scenes {

class HomeSceneBuilder {
public:
    static void Build();
};

}  // namespace Manager::Scenes
