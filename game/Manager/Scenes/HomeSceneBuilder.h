#pragma once
// Builds the title screen "HomeScene": the wallpaper, the artwork with its characters, the logo,
// the start button, the settings, and the template of the first-run statement.
namespace Engine {
class Node;
}

namespace Manager::Scenes {

class HomeSceneBuilder {
public:
    static void Build();
    static void BuildStatementTemplate(Engine::Node& root);
};

}  // namespace Manager::Scenes
