#pragma once
// Builds the title screen "HomeScene": the wallpaper, the artwork with its characters, the logo,
// the start button, the settings, and the template of the first-run statement.
#include <string>
#include <vector>

namespace Engine {
class Node;
}

namespace Manager::Scenes {

class HomeSceneBuilder {
public:
    static void Build();
    static void BuildStatementTemplate(Engine::Node& root);
    // The picture groups the title draws (its art, the four characters in the artwork, the icons
    // and the interface). They are placed on the first atlas pages, so the first frame the player
    // sees sends only those pages to the device; the rest follow one a frame.
    static std::vector<std::string> ArtGroups();
};

}  // namespace Manager::Scenes
