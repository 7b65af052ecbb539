/*
 * Keeps the held pieces in an ordered list and spreads them over pages of slots, adding a page
 * when all are full and retiring the last one when it empties. The list order decides the place: a
 * piece's index gives its page and its slot. Pieces come in through AddEquip() when a character
 * loses one and leave through RemoveEquip() when one is put on, which closes the gap at once and
 * checks the last page a frame later. The page list is built on first need by EnsurePages(), which
 * the methods that change pages call themselves. The arrows and the page number follow through
 * _onPageChanged.
 */
#include "UI/Menu/InventoryPopup.h"

#include <algorithm>

#include "Characters/Common/Character.h"
#include "Characters/Common/Equipment.h"
#include "Characters/Controller/EquipmentManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/Extensions.h"
#include "Core/ToolKits/Log.h"
#include "Items/Equipments/EquipDragger.h"
#include "UI/Components/InventorySlot.h"
#include "UI/Components/PopupInstance.h"
#include "UI/Components/UiElements.h"
#include "UI/Menu/EquipDetailPopup.h"
#include "assets/Templates.h"
#include "ui/Button.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace UI::Menu {

using Characters::Common::EquipmentState;
using Commons::Tools::GlobalEvents;
using Components::InventorySlot;
using Core::ToolKits::Log;

// ---- pages --------------------------------------------------------------------------------------

InventoryPopup::InventoryPage InventoryPopup::InventoryPage::Initial(Engine::Ui::Group* page) {
    InventoryPage record;
    record.Page = page;
    // A missing page still gives a record, with no slots; EnsurePages() then logs the empty first
    // page.
    if (!page) return record;
    std::vector<InventorySlot*> slots;
    // The order found here becomes the slot index that OrganizeInventory(), SlotAt() and Find()
    // work with.
    page->GetNode().FindAllBelow<InventorySlot>(slots, true);
    for (InventorySlot* s : slots) record.SlotList.emplace_back(s);
    return record;
}

void InventoryPopup::InventoryPage::Active(bool isActive) const {
    Core::ToolKits::Extensions::SetCanvasActive(Page.Get(), isActive);
}

// ---- life ---------------------------------------------------------------------------------------

void InventoryPopup::OnCreate() {
    DynamicUI::OnCreate();
    _isInstance = Components::PopupInstance::Claim(this, "InventoryPopup", "背包");
}

// Runs its body once. It is called from the methods as well as from Start(), so a piece added
// before Start() already finds a page.
void InventoryPopup::EnsurePages() {
    if (_pagesReady) return;
    _pagesReady = true;
    _pageList.clear();
    _pageList.push_back(InventoryPage::Initial(defaultPageGroup.Get()));
    // The first page's slot count is taken as the size of each later page too; OrganizeInventory()
    // divides by it and gives up when it is zero.
    _pageSlotCount = static_cast<int>(_pageList.front().SlotList.size());
    if (_pageSlotCount == 0) Log::Error("InventoryPopup: 背包的第一页没有格子");
    _onPageChanged = [this] { UpdateArrowButtonState(); };
    _currentPage = 0;
    _pageList.front().Active(true);
    UpdateArrowButtonState();
}

void InventoryPopup::Start() {
    if (isShowing()) HideAtOnce();
    // Done ahead of the claim test, so the pages exist even in an object that did not become the
    // instance.
    EnsurePages();
    if (!_isInstance) return;
    // Tied to the start of the hide, so the detail card closes along with the inventory and not
    // after it.
    OnHideStart.Add(this, [] { InventoryPopup::OnHide(); });
    if (auto* b = nextButton.Get()) b->OnClick.Add(this, &InventoryPopup::OnButtonNext);
    if (auto* b = lastButton.Get()) b->OnClick.Add(this, &InventoryPopup::OnButtonLast);
    GlobalEvents::OnEquipRemovedFromCharacter.Add(this, &InventoryPopup::OnEquipRemovedFromCharacter);
    GlobalEvents::OnEquipAddedToCharacter.Add(this, &InventoryPopup::OnEquipAddedToCharacter);
    GlobalEvents::OnEquipClick.Add(this, &InventoryPopup::OnAnyEquipClick);
    // The connection is kept because a lambda, unlike the member functions above, cannot be named
    // again to remove it.
    _refusedConnection = Characters::Controller::EquipmentManager::OnEquipRefused.Add(
        this, [this](Characters::Common::Character* c, const std::string& why) { OnEquipRefused(c, why); });
    _listening = true;
}

void InventoryPopup::OnDestroying() {
    // Destruction can come before Start() or without the claim; then there is nothing to take
    // back.
    if (_listening) {
        GlobalEvents::OnEquipRemovedFromCharacter.Remove(this, &InventoryPopup::OnEquipRemovedFromCharacter);
        GlobalEvents::OnEquipAddedToCharacter.Remove(this, &InventoryPopup::OnEquipAddedToCharacter);
        GlobalEvents::OnEquipClick.Remove(this, &InventoryPopup::OnAnyEquipClick);
        Characters::Controller::EquipmentManager::OnEquipRefused.Remove(_refusedConnection);
        _listening = false;
    }
    if (_isInstance) {
        Engine::Instance<InventoryPopup>::ClearIf(this);
        _isInstance = false;
    }
}

// A piece taken off a character goes back into the bag.
void InventoryPopup::OnEquipRemovedFromCharacter(Equipment* equipment) { AddEquip(equipment); }
void InventoryPopup::OnEquipAddedToCharacter(Equipment* equipment) {
    // The last refusal is old news once a piece went on.
    if (Engine::Ui::Text* t = tipText.Get()) t->SetText("");
    RemoveEquip(equipment);
}

void InventoryPopup::OnEquipRefused(Characters::Common::Character*, const std::string& reason) {
    // Told where the piece came from; the detail popup tells it too when it shows the character.
    if (Engine::Ui::Text* t = tipText.Get()) t->SetText(reason);
}

// A click on a piece clears the last refusal, so the tip does not linger under a new choice.
void InventoryPopup::OnAnyEquipClick(Equipment*, bool) {
    if (Engine::Ui::Text* t = tipText.Get()) t->SetText("");
}

void InventoryPopup::Toggle() {
    // A popup that is already hiding counts as closed, so a second press during the hide brings it
    // back.
    if (isShowing() && !IsHiding()) PopupHide(0);
    else PopupShow(0);
}

void InventoryPopup::OnHide() {
    if (EquipDetailPopup* detail = EquipDetailPopup::Instance()) detail->PopupHide(0);
}

// ---- pieces in and out ----------------------------------------------------------------------------

bool InventoryPopup::IsSlotFree(const InventorySlot* slot) {
    // A slot whose piece is being dragged has no child but is still taken: the piece may come back
    // to it, and a new one must not settle there meanwhile.
    return slot && slot->HasNoChild() && !Items::Equipments::EquipDragger::IsDragOrigin(slot);
}

// Searches the pages in order without changing the one on show. When all are full the result is
// null and findPage becomes -1.
InventorySlot* InventoryPopup::GetPageEmptySlot(int* findPage) {
    EnsurePages();
    for (size_t p = 0; p < _pageList.size(); ++p)
        for (const auto& s : _pageList[p].SlotList)
            if (IsSlotFree(s.Get())) {
                if (findPage) *findPage = static_cast<int>(p);
                return s.Get();
            }
    if (findPage) *findPage = -1;
    return nullptr;
}

// Unlike the other overload, this one turns to the page it searches, even if the page proves full.
// An index out of range changes nothing.
InventorySlot* InventoryPopup::GetPageEmptySlot(int page) {
    EnsurePages();
    if (page < 0 || page >= PageCount()) return nullptr;
    ShowPage(page);
    for (const auto& s : _pageList[static_cast<size_t>(page)].SlotList)
        if (IsSlotFree(s.Get())) return s.Get();
    return nullptr;
}

// Puts the piece into the first free slot and turns to its page; with none free it takes a retired
// page, or else clones the template. The piece enters the list only once it has a slot, so on a
// failure it is logged and not held.
void InventoryPopup::AddEquip(Equipment* equipment) {
    if (!equipment) {
        Log::Error("Trying to add null equip");
        return;
    }
    EnsurePages();
    // A piece already held (announced twice) keeps its place.
    if (std::find(_equipList.begin(), _equipList.end(), Engine::Handle<Equipment>(equipment)) != _equipList.end())
        return;
    int page = -1;
    InventorySlot* slot = GetPageEmptySlot(&page);
    if (slot) {
        ShowPage(page);
    } else {
        // The clone branch below sets _currentPage without ShowPage(), so the page on show has to
        // be switched off here.
        if (_currentPage >= 0 && _currentPage < PageCount()) _pageList[static_cast<size_t>(_currentPage)].Active(false);
        if (!_unusedPageList.empty()) {
            // Copied out before the erase, which would otherwise destroy the record still needed.
            InventoryPage reused = _unusedPageList.front();
            _unusedPageList.erase(_unusedPageList.begin());
            _pageList.push_back(reused);
            ShowPage(_pageList.back());
        } else {
            Engine::Node* tmpl = pageTemplate.Get();
            Engine::Node* parent = content.Get();
            // The count is read before the new page is added: with one page in use the clone is
            // called "Page (1)", next to the "Page (0)" made in Build().
            Engine::Node* copy = tmpl && parent ? Engine::Clone(*tmpl, parent, "Page (" + std::to_string(PageCount()) + ")").Get()
                                                : nullptr;
            if (!copy) {
                Log::Error("InventoryPopup: 没有页面模板，{} 无处可放", equipment->GetNode().Name());
                return;
            }
            if (!copy->ActiveFlag()) copy->Activate(true);
            _pageList.push_back(InventoryPage::Initial(copy->Find<Engine::Ui::Group>()));
            // The count now includes the clone, so this is its index: 1 when it is the second
            // page.
            _currentPage = PageCount() - 1;
            if (_onPageChanged) _onPageChanged();
        }
        // Passing a number picks the overload that looks at this page alone.
        slot = GetPageEmptySlot(PageCount() - 1);
        if (!slot) {
            Log::Error("InventoryPopup: 新的一页没有空格子，{} 无处可放", equipment->GetNode().Name());
            return;
        }
    }
    // A piece may arrive switched off and would then sit unseen in its slot.
    if (!equipment->GetNode().ActiveFlag()) equipment->GetNode().Activate(true);
    equipment->SetSate(EquipmentState::InInventory, &slot->GetNode());
    // Appending matches the slot just chosen as long as the slots are packed: five pieces fill
    // slots 0 to 4, and the sixth takes slot 5 and list index 5.
    _equipList.emplace_back(equipment);
}

// Takes the piece off the list and moves the later ones up. The piece's own node and state are
// left alone: whoever took it has to place it. A null or unheld piece changes nothing.
void InventoryPopup::RemoveEquip(Equipment* equipment) {
    auto it = std::find(_equipList.begin(), _equipList.end(), Engine::Handle<Equipment>(equipment));
    if (!equipment || it == _equipList.end()) return;
    _equipList.erase(it);
    OrganizeInventory();
    StartRoutine(RemovePageRoutine());
}

// Puts each piece into the slot its list index stands for. The other methods rely on this packing,
// above all the check for an empty last page.
void InventoryPopup::OrganizeInventory() {
    EnsurePages();
    // Pieces destroyed elsewhere leave empty handles; they go first, so the loop below can use
    // each pointer and no gap is left for them.
    std::erase_if(_equipList, [](const Engine::Handle<Equipment>& h) { return !h.Get(); });
    if (_pageSlotCount <= 0) return;
    // The selection belongs to the piece, not to the place: it moves along with it.
    Equipment* selected = nullptr;
    // Read before anything moves, since afterwards the selected slot may hold another piece.
    if (InventorySlot* slot = InventorySlot::CurrentSelectedSlot(); slot && slot->GetNode().ChildCount() > 0)
        selected = slot->GetNode().ChildAt(0)->Find<Equipment>();
    size_t index = 0;
    for (const auto& h : _equipList) {
        Equipment* piece = h.Get();
        // With 12 slots to a page, say, index 14 gives page 14 / 12 = 1 and slot 14 % 12 = 2.
        const size_t page = index / static_cast<size_t>(_pageSlotCount);
        const size_t at = index % static_cast<size_t>(_pageSlotCount);
        // Counted up before the early exits, so a piece that is skipped still keeps its place and
        // the ones after it do not slide into it.
        ++index;
        if (page >= _pageList.size() || at >= _pageList[page].SlotList.size()) {
            Log::Error("InventoryPopup: {} 没有格子可放", piece->GetNode().Name());
            continue;
        }
        InventorySlot* slot = _pageList[page].SlotList[at].Get();
        if (!slot) continue;
        // A piece under the pointer stays there; the place it will come back to moves with it.
        if (piece->state == EquipmentState::InHand) {
            Items::Equipments::EquipDragger::MoveDragOrigin(*piece, *slot);
            continue;
        }
        // Pieces before the gap already sit right and are not touched. Going in list order, each
        // later piece moves into a slot its predecessor has left: with the third of five gone, the
        // fourth takes slot 2, then the fifth takes slot 3.
        if (piece->GetNode().Parent() != &slot->GetNode()) piece->SetSate(EquipmentState::InInventory, &slot->GetNode());
    }
    if (InventorySlot* was = InventorySlot::CurrentSelectedSlot()) {
        const Engine::Node* now = selected ? selected->GetNode().Parent() : nullptr;
        InventorySlot* home = now ? now->Find<InventorySlot>() : nullptr;
        // Nothing is done when the selected piece stayed where it was. If it moved, the highlight
        // goes to its new slot; if it is gone or no longer in a slot, the selection is only
        // cleared.
        if (home != was) {
            InventorySlot::ClearSelectedSlot();
            if (home) home->SetHighlight(true);
        }
    }
}

Engine::Routine InventoryPopup::RemovePageRoutine() {
    // The wait lets the rest of this frame finish, so a piece added right after a removal can
    // still keep the last page in use.
    co_await Engine::NextFrame();
    // At least one page stays, even when it is empty.
    if (PageCount() < 2) co_return;
    const InventoryPage& last = _pageList.back();
    InventorySlot* first = last.SlotList.empty() ? nullptr : last.SlotList.front().Get();
    // Pieces are packed from the front, so a free first slot means an empty page. A slot that a
    // drag started from is not free, which keeps the page for the piece's return.
    if (first && !IsSlotFree(first)) co_return;
    // Turns away before the page is removed, or _currentPage would point past the end of the list.
    if (_currentPage == PageCount() - 1) ShowPage(_currentPage - 1);
    // A copy, because "last" refers into the list and ends with pop_back().
    InventoryPage page = last;
    page.Active(false);
    _pageList.pop_back();
    // Kept for AddEquip() to use again instead of cloning another page.
    _unusedPageList.push_back(std::move(page));
    // Needed even when the page on show did not change: with three pages and the first one open,
    // the number goes from 1/3 to 1/2.
    if (_onPageChanged) _onPageChanged();
}

void InventoryPopup::ResetInventory() {
    // A separate copy to walk over, as RemoveEquip() erases from the list itself.
    const std::vector<Equipment*> pieces = Pieces();
    for (Equipment* piece : pieces) RemoveEquip(piece);
    // Each RemoveEquip() above started a page check; they are dropped so that ForceResetPages()
    // alone decides about the pages.
    StopAllRoutines();
    StartRoutine(ForceResetPages());
}

// Cuts the pages back to the first one. Extra pages are destroyed here, not put aside as
// RemovePageRoutine() does.
Engine::Routine InventoryPopup::ForceResetPages() {
    co_await Engine::NextFrame();
    EnsurePages();
    while (PageCount() > 1) {
        if (Engine::Ui::Group* g = _pageList.back().Page.Get()) Engine::Destroy(&g->GetNode());
        _pageList.pop_back();
    }
    // Retired pages are no longer in _pageList, so their nodes have to be destroyed from this
    // list.
    for (const InventoryPage& page : _unusedPageList)
        if (Engine::Ui::Group* g = page.Page.Get()) Engine::Destroy(&g->GetNode());
    _unusedPageList.clear();
    // Only after the extra pages are gone, so the page number is written with the final count.
    ShowPage(0);
    for (const auto& s : _pageList.front().SlotList)
        if (InventorySlot* slot = s.Get())
            for (size_t i = 0; i < slot->GetNode().ChildCount(); ++i) {
                Engine::Node* child = slot->GetNode().ChildAt(i);
                // Pooled pieces go back to their pool; anything else is destroyed.
                if (auto* piece = child->Find<Equipment>(); piece && Commons::Tools::PoolManager::Instance())
                    Commons::Tools::PoolManager::Instance()->Recycle(piece);
                else Engine::Destroy(child);
            }
}

// ---- showing pages ------------------------------------------------------------------------------

void InventoryPopup::ShowPage(int page) {
    EnsurePages();
    if (page < 0 || page >= PageCount()) return;
    // Set before the callback, which reads it for the arrows and the number.
    _currentPage = page;
    for (size_t i = 0; i < _pageList.size(); ++i) _pageList[i].Active(static_cast<int>(i) == page);
    if (_onPageChanged) _onPageChanged();
}

// Records are copied about, so the page is recognised by its group. One that is not in the list
// changes nothing.
void InventoryPopup::ShowPage(const InventoryPage& page) {
    for (size_t i = 0; i < _pageList.size(); ++i)
        if (_pageList[i].Page == page.Page) {
            ShowPage(static_cast<int>(i));
            return;
        }
}

// Arrows with nowhere to go are faded out, not removed; the button handlers test the bounds
// themselves, so a press at either end does nothing.
void InventoryPopup::UpdateArrowButtonState() {
    if (Engine::Ui::Group* g = buttonNext.Get()) g->SetAlpha(_currentPage < PageCount() - 1 ? 1.0f : 0.0f);
    if (Engine::Ui::Group* g = buttonLast.Get()) g->SetAlpha(_currentPage > 0 ? 1.0f : 0.0f);
    // Pages count from 0 inside and from 1 for the player: index 1 of three pages reads 2/3.
    if (Engine::Ui::Text* t = pageText.Get())
        t->SetText(std::to_string(_currentPage + 1) + "/" + std::to_string(std::max(1, PageCount())));
}

void InventoryPopup::OnButtonNext() {
    if (_currentPage < PageCount() - 1) ShowPage(_currentPage + 1);
}

// Goes back by one page; it does not jump to the final one.
void InventoryPopup::OnButtonLast() {
    if (_currentPage > 0) ShowPage(_currentPage - 1);
}

// ---- reading ------------------------------------------------------------------------------------

std::vector<Characters::Common::Equipment*> InventoryPopup::Pieces() const {
    // Destroyed pieces are left out, so the result can be shorter than the list and its indices
    // need not match the slots.
    std::vector<Equipment*> out;
    for (const auto& h : _equipList)
        if (Equipment* e = h.Get()) out.push_back(e);
    return out;
}

InventorySlot* InventoryPopup::SlotAt(int page, int slot) const {
    if (page < 0 || page >= PageCount()) return nullptr;
    const auto& list = _pageList[static_cast<size_t>(page)].SlotList;
    if (slot < 0 || slot >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(slot)].Get();
}

bool InventoryPopup::Find(const Equipment* equipment, int& page, int& slot) const {
    // Set first, so both read -1 on each path that returns false.
    page = slot = -1;
    if (!equipment) return false;
    const InventorySlot* home = nullptr;
    // A piece in the hand is not under its slot, so it is reported at the slot its drag started
    // from. Otherwise the parent has to be a slot, which it is not for a piece worn by a
    // character.
    if (equipment->state == EquipmentState::InHand) home = Items::Equipments::EquipDragger::DragOriginOf(*equipment);
    else if (const Engine::Node* parent = equipment->GetNode().Parent()) home = parent->Find<InventorySlot>();
    if (!home) return false;
    for (size_t p = 0; p < _pageList.size(); ++p)
        for (size_t s = 0; s < _pageList[p].SlotList.size(); ++s)
            if (_pageList[p].SlotList[s].Get() == home) {
                page = static_cast<int>(p);
                slot = static_cast<int>(s);
                return true;
            }
    return false;
}

// ---- layout -------------------------------------------------------------------------------------

namespace {

using namespace Engine;
using namespace Engine::Ui;

using Components::UiElements;

constexpr Color kTipColor{1, 0.85f, 0.8f, 1};

// One gap fewer than cells in each direction: 4 columns of 100 with gaps of 10, for instance, give
// 4 * 100 + 3 * 10 = 430.
constexpr Vec2 kPageSize{InventoryPopup::Columns * InventoryPopup::SlotSize +
                             (InventoryPopup::Columns - 1) * InventoryPopup::SlotSpacing,
                         InventoryPopup::Rows * InventoryPopup::SlotSize +
                             (InventoryPopup::Rows - 1) * InventoryPopup::SlotSpacing};
// The extra width leaves 32 on each side of the centred grid. Of the extra height, 84 lies above
// the grid for the title and 146 below it for the tip, the arrows and the page number.
constexpr Vec2 kPanelSize{kPageSize.x + 64, kPageSize.y + 230};

void BuildPage(Node& root) {
    Rectangle* r = root.Add<Rectangle>();
    r->SetAnchors({.5f, 1}, {.5f, 1});
    r->SetPivot({.5f, 1});
    r->SetSize(kPageSize);
    // InventoryPage finds and switches a page by this group, so each page needs one on its root.
    root.Add<Group>();
    auto* grid = root.Add<GridLayout>();
    grid->SetCellSize({InventoryPopup::SlotSize, InventoryPopup::SlotSize});
    grid->SetSpacing({InventoryPopup::SlotSpacing, InventoryPopup::SlotSpacing});
    grid->SetColumns(InventoryPopup::Columns);
    for (int i = 0; i < InventoryPopup::Columns * InventoryPopup::Rows; ++i) {
        Node* slot = root.CreateChild("Slot (" + std::to_string(i) + ")");
        slot->Add<Rectangle>()->SetSize({InventoryPopup::SlotSize, InventoryPopup::SlotSize});
        Image* img = UiElements::SlicedOn(*slot, "ui_chip", UiElements::ChipBorder);
        img->SetColor(InventorySlot::COLOR_NORMAL);
        slot->Add<InventorySlot>();
    }
}

// A round arrow button in its own fading group.
Button* Arrow(Node* parent, const std::string& name, const char* glyph, Vec2 pos, Vec2 anchor,
              Engine::Ref<Group>& groupOut) {
    Rectangle* r = UiElements::Box(parent, name, pos, {88, 88}, anchor);
    // Each arrow gets its own group, so UpdateArrowButtonState() can fade one and leave the other.
    groupOut = r->GetNode().Add<Group>();
    Button* b = UiElements::ButtonOn(*r, "ui_disc");
    UiElements::Label(&r->GetNode(), "Text", glyph, 52, UiElements::Ink);
    return b;
}

}  // namespace

Engine::Node* InventoryPopup::PageTemplate() {
    // Registered on the first call; later calls find it there and only fetch it.
    if (!Templates::Contains(PageTemplatePath)) Templates::Register(PageTemplatePath, &BuildPage);
    return Templates::Get(PageTemplatePath);
}

// Starts at the hidden position above the canvas edge and slides down to posDisplay when shown.
InventoryPopup* InventoryPopup::Build(Engine::Node& canvas) {
    Rectangle* rr = UiElements::Box(&canvas, "InventoryPopup", {-24, 620}, kPanelSize, {1, 1});
    Node* root = &rr->GetNode();
    root->Add<Group>();
    InventoryPopup* popup = root->Add<InventoryPopup>();
    popup->posDisplay = {-24, -150};
    popup->posHidden = {-24, 620};
    popup->closesOnEscape = true;

    UiElements::SlicedOn(*root, "ui_panel_wood", UiElements::PanelBorder);
    root->Add<DropShadow>()->SetOffset({0, -10});
    Rectangle* title = UiElements::Box(root, "Title", {0, -14}, {kPanelSize.x - 80, 64}, {.5f, 1});
    Text* caption = UiElements::Label(&title->GetNode(), "Text", "背包", 42, UiElements::Paper);
    caption->SetOutline(UiElements::Ink, 3);

    Rectangle* contentRect = UiElements::Box(root, "Content", {0, -84}, kPageSize, {.5f, 1});
    popup->content = &contentRect->GetNode();
    Node* tmpl = PageTemplate();
    // The first page comes from the same template as the later ones, which is why one slot count
    // serves for them all.
    Node* first = tmpl ? Engine::Clone(*tmpl, &contentRect->GetNode(), "Page (0)").Get() : nullptr;
    if (first) popup->defaultPageGroup = first->Find<Group>();
    popup->pageTemplate = tmpl;

    // The arrows and the page number under the grid.
    popup->lastButton = Arrow(root, "ButtonLast", "‹", {32, 20}, {0, 0}, popup->buttonLast);
    popup->nextButton = Arrow(root, "ButtonNext", "›", {-32, 20}, {1, 0}, popup->buttonNext);
    Rectangle* pageRect = UiElements::Box(root, "Page", {0, 36}, {160, 56}, {.5f, 0});
    Text* page = UiElements::Label(&pageRect->GetNode(), "Text", "1/1", 36, UiElements::Paper);
    page->SetOutline(UiElements::Ink, 2.5f);
    popup->pageText = page;
    Rectangle* tipRect = UiElements::Box(root, "Tip", {0, 96}, {kPanelSize.x - 60, 40}, {.5f, 0});
    Text* tip = UiElements::Label(&tipRect->GetNode(), "Text", "", 28, kTipColor);
    tip->SetOutline(UiElements::Red, 2.5f);
    popup->tipText = tip;

    popup->ParkHidden();
    return popup;
}

// The button hangs on the canvas and not on the popup, so it stays in view while the popup is
// hidden.
Engine::Ui::Rectangle* InventoryPopup::BuildButton(Engine::Node& canvas, InventoryPopup* popup) {
    Rectangle* r = UiElements::Box(&canvas, "InventoryButton", {-424, -14}, {104, 104}, {1, 1});
    Node* n = &r->GetNode();
    Image* face = n->Add<Image>();
    face->SetSprite("ui_disc");
    face->SetColor(UiElements::Paper);
    n->Add<DropShadow>()->SetOffset({0, -5});
    Button* button = n->Add<Button>();
    button->SetTargetGraphic(face);
    Image* icon = UiElements::Box(n, "Icon", {0, 2}, {76, 76}, {.5f, .5f})->GetNode().Add<Image>();
    icon->SetSprite("icon_bag");
    icon->SetPointerTarget(false);
    // A handle, since the button may outlive the popup; a press then does nothing.
    Engine::Handle<InventoryPopup> handle(popup);
    button->OnClick.Add([handle] {
        if (InventoryPopup* p = handle.Get()) p->Toggle();
    });
    return r;
}

}  // namespace UI::Menu
