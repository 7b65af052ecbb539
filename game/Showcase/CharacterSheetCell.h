#pragma once
// One cell of the character sheet: plays one animation of its skeleton for ever. Loops loop;
// one-shots (deaths, set-ups, get-ups) play, hold their last pose a moment and play again; the hit
// reaction plays on track 1 over the character's idle, the way the game layers it.
#include <string>

#include "core/Core.h"
#include "skeleton/Skeleton.h"

namespace Showcase {

class CharacterSheetCell : public Engine::Component {
    BF_COMPONENT(CharacterSheetCell)
public:
    enum class Mode { Loop, Once, Overlay };

    Engine::Ref<Engine::Skeleton> skeleton;
    std::string animation;
    std::string base;        // Overlay: the main-track loop under it
    Mode mode = Mode::Loop;
    float hold = 1.0f;       // seconds a finished one-shot keeps its last pose

    // How a sheet shows an animation, from its name: the hit reaction is layered, deaths and the
    // other one-way moves replay, everything else loops.
    static Mode ModeFor(const std::string& name);

    void Start() override;
    void OnActivate() override;  // a page shown again starts over
    void Update() override;

private:
    void Restart();
    float _timer = 0;
    float _period = 0;
    bool _started = false;
};

}  // namespace Showcase
