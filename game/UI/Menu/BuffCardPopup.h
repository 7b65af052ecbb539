#pragma once
// The buff cards the player holds: one widget per kind gained, with its number of copies, and
// the gain itself. Gaining a card puts its modifiers and effects into the battle's buff store for
// its side (GlobalBuffManager) and at once onto every character of that side on the board; later
// characters get them when they spawn. A second copy merges the modifiers again (they stack) and
// powers up each effect the side already has, so the one shared instance grows stronger for
// every character of the side at once.
//
// The battle shows a button for the popup once the first card is gained; the popup hides the
// detail popup and clears the selection whenever it starts to hide.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Characters/Common/CharacterType.h"
#include "Characters/Common/StatsModifier.h"
#include "Commons/Tools/PoolType.h"
#include "Core/UI/DynamicUI.h"
#include "core/Core.h"
#include "tween/Tween.h"

namespace Engine::Ui {
class Button;
class Text;
}  // namespace Engine::Ui
namespace Characters::Common {
class Character;
}
namespace Items::BuffCards {
class BuffCard;
}
namespace Items::SkillEffects {
class ProjectileEffect;
}

namespace UI::Menu {

class BuffCardPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(BuffCardPopup)
public:
    using CharacterType = Characters::Common::CharacterType;

    struct BuffCardInfo {
        Engine::Ref<Items::BuffCards::BuffCard> BuffCard;
        int Count = 1;
    };

    static BuffCardPopup* Instance() { return Engine::Instance<BuffCardPopup>::Get(); }

    // Builds, hidden, under an interface canvas node: the popup, its detail popup and the button
    // that opens it (in the top bar, right of the counters).
    static BuffCardPopup* Build(Engine::Node& canvas);

    // ---- set by the builder ----
    Engine::Ref<Items::BuffCards::BuffCard> buffCardBoard;  // the widget template
    Engine::Ref<Engine::Node> content;                      // the widgets' parent
    Engine::Ref<Engine::Ui::Button> closeButton;
    Engine::Ref<Engine::Ui::Button> openButton;
    Engine::Ref<Core::UI::DynamicUI> openButtonPanel;  // shown with the first card
    Engine::Ref<Engine::Ui::Text> heldCountText;       // the number of cards held, on the button

    // Gains one copy of the widget's kind; the widget only supplies its data and goes back to its
    // pool. None (no card could be drawn) or a card for neither side changes nothing (logged).
    void AddBuffCard(Items::BuffCards::BuffCard* buffCard);
    void AddGlobalModifier(CharacterType characterType, const Characters::Common::StatsModifierPtr& modifier);
    void AddGlobalSkillEffect(CharacterType characterType,
                              const std::shared_ptr<const Items::SkillEffects::ProjectileEffect>& effect);
    // Ally → PoolType::Ally, Enemy → PoolType::Enemy; anything else is std::out_of_range("characterType").
    static Commons::Tools::PoolType GetPoolType(CharacterType characterType);
    // Clears the selection and hides the detail popup.
    static void OnHide();

    // Opens the popup, or closes it when it is open.
    void Toggle();
    void OnCloseButtonClick() { PopupHide(0); }

    // Per buffCardId, in id order.
    const std::map<std::string, BuffCardInfo>& BuffCards() const { return _buffCardsList; }
    int CountOf(const std::string& buffCardId) const;
    int TotalCount() const;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    std::map<std::string, BuffCardInfo> _buffCardsList;
    std::vector<Characters::Common::Character*> _characters;
    bool _isInstance = false;
    Engine::TweenHandle _buttonBump;  // the button's bump on a gain
};

}  // namespace UI::Menu
