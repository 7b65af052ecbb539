#pragma once
// Every skeleton in assets/skeletons, each in each of its animations, labelled, in a grid of one
// row per character: `breadfront --scene CharacterSheet`. A character added as a file appears here
// by itself. When the rows do not fit the screen they are split into pages that turn every few
// seconds (or on a click or tap). `--scene CharacterSheetSilhouette` draws every character in flat
// ink, to check that each one is told apart by its outline alone.
#include <string>
#include <vector>

namespace Showcase {

class CharacterSheet {
public:
    static constexpr const char* kSceneName = "CharacterSheet";
    static constexpr const char* kSilhouetteSceneName = "CharacterSheetSilhouette";
    static void Build(bool silhouettes, const char* sceneName);

    // The sheet's order of a character's animations: arriving, setting up, standing, acting,
    // being hit or thrown, dying, and the portrait last.
    static std::vector<std::string> SheetOrder(std::vector<std::string> names);
    // A short Chinese caption for an animation name ("melonpult/ready/attack" -> "就绪·攻击").
    static std::string Caption(const std::string& name);
};

}  // namespace Showcase
