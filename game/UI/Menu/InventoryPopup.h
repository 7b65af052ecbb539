#pragma once
// The inventory: a paged grid of slots holding every piece the player owns and nobody wears, in
// the order the pieces came in and always packed without gaps. It grows by a whole page when full
// (reusing a page given back before) and gives back an empty last page one frame after a piece
// left. Pieces come from the battle start, from defeated enemies (after their flight) and from
// characters (after their flight home); a piece put on a character leaves it.
//
// While a piece is dragged out of its slot the slot stays its own: a drop arriving meanwhile takes
// another one, and a refused piece always finds its place again.
#include <string>
#include <vector>

#include "Commons/Tools/Callback.h"
#include "Core/UI/DynamicUI.h"
#include "core/Core.h"
#include "events/Event.h"

namespace Engine::Ui {
class Button;
class Group;
class Rectangle;
class Text;
}  // namespace Engine::Ui
namespace Characters::Common {
class Character;
class Equipment;
}  // namespace Characters::Common
namespace UI::Components {
class InventorySlot;
}

namespace UI::Menu {

class InventoryPopup : public Core::UI::DynamicUI {
    BF_COMPONENT(InventoryPopup)
public:
    using Equipment = Characters::Common::Equipment;
    using InventorySlot = Components::InventorySlot;

    static constexpr const char* PageTemplatePath = "Prefabs/UI/InventoryPage";
    static constexpr int Columns = 4;
    static constexpr int Rows = 2;
    static constexpr float SlotSize = 112;
    static constexpr float SlotSpacing = 14;

    struct InventoryPage {
        Engine::Ref<Engine::Ui::Group> Page;
        std::vector<Engine::Ref<InventorySlot>> SlotList;  // every slot below the page, in hierarchy order
        static InventoryPage Initial(Engine::Ui::Group* page);
        void Active(bool isActive) const;
    };

    static InventoryPopup* Instance() { return Engine::Instance<InventoryPopup>::Get(); }
    // Builds the hidden popup with its first page under an interface canvas node.
    static InventoryPopup* Build(Engine::Node& canvas);
    // The bag button at the top of the screen: it opens and closes the inventory, and pieces fly
    // to it. Returns its rectangle (the flights' target).
    static Engine::Ui::Rectangle* BuildButton(Engine::Node& canvas, InventoryPopup* popup);
    // The page template: a grid of Columns x Rows slots (registered once).
    static Engine::Node* PageTemplate();

    // ---- set by the builder ----
    Commons::Tools::Callback _onPageChanged;
    Engine::Ref<Engine::Ui::Group> defaultPageGroup;
    Engine::Ref<Engine::Node> pageTemplate;
    Engine::Ref<Engine::Node> content;
    Engine::Ref<Engine::Ui::Group> buttonNext, buttonLast;
    Engine::Ref<Engine::Ui::Button> nextButton, lastButton;  // the arrows' buttons
    Engine::Ref<Engine::Ui::Text> pageText;                 // "1/2"
    Engine::Ref<Engine::Ui::Text> tipText;                  // why the last piece was refused

    void AddEquip(Equipment* equipment);
    void RemoveEquip(Equipment* equipment);
    void ResetInventory();
    void OrganizeInventory();
    void ShowPage(int page);
    void ShowPage(const InventoryPage& page);
    // The first free slot of all pages, in order; `findPage` receives its page (-1 when none).
    InventorySlot* GetPageEmptySlot(int* findPage);
    // The first free slot of that page, which becomes the shown one.
    InventorySlot* GetPageEmptySlot(int page);
    void UpdateArrowButtonState();
    void OnButtonNext();
    void OnButtonLast();
    static void OnHide();

    // ---- reading ----
    int CurrentPage() const { return _currentPage; }
    int PageCount() const { return static_cast<int>(_pageList.size()); }
    int UnusedPageCount() const { return static_cast<int>(_unusedPageList.size()); }
    int PageSlotCount() const { return _pageSlotCount; }
    const std::vector<Engine::Handle<Equipment>>& EquipList() const { return _equipList; }
    // The pieces, in order (those still alive).
    std::vector<Equipment*> Pieces() const;
    // The page and the slot a piece sits in (or, while dragged, came from); false when it is not
    // in the inventory.
    bool Find(const Equipment* equipment, int& page, int& slot) const;
    InventorySlot* SlotAt(int page, int slot) const;
    // No piece sits in the slot and none dragged out of it will come back to it.
    static bool IsSlotFree(const InventorySlot* slot);

    // Opens the inventory when it is hidden and closes it when shown (the bag button).
    void Toggle();

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    void EnsurePages();
    Engine::Routine RemovePageRoutine();
    Engine::Routine ForceResetPages();
    void OnEquipRemovedFromCharacter(Equipment* equipment);
    void OnEquipAddedToCharacter(Equipment* equipment);
    void OnEquipRefused(Characters::Common::Character* character, const std::string& reason);
    void OnAnyEquipClick(Equipment* equipment, bool isSelect);

    int _currentPage = 0;
    std::vector<InventoryPage> _unusedPageList;
    std::vector<InventoryPage> _pageList;
    std::vector<Engine::Handle<Equipment>> _equipList;
    int _pageSlotCount = 0;
    bool _pagesReady = false;
    bool _isInstance = false;
    bool _listening = false;
    Engine::Connection _refusedConnection;
};

}  // namespace UI::Menu
