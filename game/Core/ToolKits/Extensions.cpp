/*
 * Switches a group's alpha, pointer blocking and interactivity together; a null group is ignored.
 */
#include "Core/ToolKits/Extensions.h"

#include "ui/Group.h"

namespace Core::ToolKits {

void Extensions::SetCanvasActive(Engine::Ui::Group* group, bool active) {
    if (!group) return;
    group->SetAlpha(active ? 1.0f : 0.0f);
    group->SetBlocksPointer(active);
    group->SetInteractive(active);
}

}  // namespace Core::ToolKits
