#pragma once
// The parts every character template has: the figure under "Skeleton" (a skeleton, or a sprite
// for a stand-in without one), the body collider the rows' rays hit, the click box over the head,
// the head and chest points, the shadow and the health bar. The concrete character's component is
// added by its own template builder after these.
#include "Characters/Common/CharacterType.h"
#include "core/Core.h"

namespace Characters::Common {

class CharacterTemplateBuilder {
public:
    struct Parts {
        CharacterType side = CharacterType::Ally;
        const char* skeletonPath = nullptr;   // "skeletons/Cheems_E1"; none: figureSprite is drawn
        const char* figureSprite = nullptr;
        float bodyRadius = 0.35f;             // centred on the feet, so rays run along the line
        float clickWidth = 1.0f;              // the click area's height follows the character
        float headY = 1.3f;
        float chestY = 0.7f;
        float barY = 2.05f;
        float shadowScaleX = 0.9f;
    };

    // The selected character's outline: a warm gold that reads on the lawn at phone size.
    static constexpr Engine::Color SelectionOutlineColor{1, 0.8f, 0.15f, 1};
    static constexpr float SelectionOutlineWidth = 7;

    // Draw orders of the health bar's parts on the foreground layer.
    static constexpr int BarFrameOrder = 0, BarFillOrder = 1, BarBadgeOrder = 2, BarEquipOrder = 3, BarDigitOrder = 4;

    // Fills the template root with the parts; the root goes onto the side's body layer.
    static void Build(Engine::Node& root, const Parts& parts);
};

}  // namespace Characters::Common
