#pragma once
// Shows or hides an interface subtree without deactivating it: every popup and panel goes
// through here, so hidden panels neither draw nor take pointer input.
namespace Engine::Ui {
class Group;
}

namespace Core::ToolKits {

class Extensions {
public:
    static void SetCanvasActive(Engine::Ui::Group* group, bool active);
};

}  // namespace Core::ToolKits
