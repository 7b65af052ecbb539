#pragma once
// Opacity and pointer switches for a subtree. Alpha multiplies down the tree; blocksPointer and
// interactive are AND-ed down it, so hiding a panel is one group set to (0, false, false).
#include "core/Core.h"

namespace Engine::Ui {

class Group : public Component {
    BF_COMPONENT(Group)
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float a);  // clamped to 0..1; NaN refused
    bool BlocksPointer() const { return _blocksPointer; }
    void SetBlocksPointer(bool b) { _blocksPointer = b; }
    bool Interactive() const { return _interactive; }
    void SetInteractive(bool b) { _interactive = b; }

    // Values seen by a node through every enabled group on it and above it.
    static float EffectiveAlpha(const Node& node);
    static bool EffectiveBlocksPointer(const Node& node);
    static bool EffectiveInteractive(const Node& node);

private:
    float _alpha = 1;
    bool _blocksPointer = true;
    bool _interactive = true;
};

}  // namespace Engine::Ui
