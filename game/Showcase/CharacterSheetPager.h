#pragma once
// Shows one page of the character sheet at a time: the next one every few seconds, or at once on
// a click or tap, so every character can be looked at however many there are. When the screen
// changes size (a window resized, a phone turned) the scene is built again to fit it.
#include <string>
#include <vector>

#include "core/Core.h"

namespace Showcase {

class CharacterSheetPager : public Engine::Component {
    BF_COMPONENT(CharacterSheetPager)
public:
    std::vector<Engine::Ref<Engine::Node>> pages;
    std::vector<Engine::Ref<Engine::Node>> titles;  // one per page, shown with it
    float secondsPerPage = 10;
    std::string sceneName;      // reloaded when the screen size changes
    Engine::Vec2 builtFor;      // the screen size the pages were laid out for

    void Start() override;
    void Update() override;
    int Page() const { return _page; }
    void Show(int page);

private:
    int _page = 0;
    float _timer = 0;
    bool _reloading = false;
};

}  // namespace Showcase
