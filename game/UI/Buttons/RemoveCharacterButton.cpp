/*
 * Sends a placed ally home for a partial refund, by two routes. A click on the button toggles a
 * mode in which Update waits for a tap on an occupied cell; a drag from the button carries a bed
 * and picks the ally under it on release. Both end in RemoveCellCharacter, which pays the refund,
 * clears the cell and sends the ally off. The mode blocks the drag, and a selected hand card
 * blocks both routes through _isDisable.
 */
#include "UI/Buttons/RemoveCharacterButton.h"

#include "Characters/Common/Ally.h"
#include "Characters/Common/AllyData.h"
#include "Characters/Common/Character.h"
#include "Characters/Common/CharacterHelper.h"
#include "Characters/Controller/AnimationController.h"
#include "Characters/Controller/StatsController.h"
#include "Commons/CustomComponent/SoundButton.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/GlobalEvents.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/Interaction.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Core/UI/UIRaycastDetector.h"
#include "Manager/GameManager.h"
#include "UI/Buttons/HighlightButton.h"
#include "UI/Cell.h"
#include "UI/Components/ShapeImage.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "UI/MapDragger.h"
#include "assets/Templates.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/DropShadow.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"
#include "ui/Text.h"

namespace UI::Buttons {

using Core::ToolKits::Log;
using Core::ToolKits::PositionConvert2D;

namespace {
// Measured from the canvas corner that Build anchors to, at x 1 and y 0, so the button sits 40
// units in from both edges.
constexpr Engine::Vec2 kButtonPosition{-40, 40};
constexpr Engine::Vec2 kButtonSize{150, 150};
constexpr Engine::Vec2 kBedSize{150, 150};
constexpr const char* kCaption = "回家";
}  // namespace

// ---- building -----------------------------------------------------------------------------------

Engine::Ui::Image* RemoveCharacterButton::BedTemplate() {
    // The template is registered under its path only once; later calls reuse it.
    if (!Engine::Templates::Contains(BedTemplatePath))
        Engine::Templates::Register(BedTemplatePath, [](Engine::Node& root) {
            root.Add<Engine::Ui::Rectangle>()->SetSize(kBedSize);
            auto* image = root.Add<Engine::Ui::Image>();
            image->SetSprite(BedSprite);
            // The bed rides under the finger: the pointer tests must see what lies below it.
            image->SetPointerTarget(false);
        });
    Engine::Node* root = Engine::Templates::Get(BedTemplatePath);
    return root ? root->Find<Engine::Ui::Image>() : nullptr;
}

RemoveCharacterButton* RemoveCharacterButton::Build(Engine::Node& canvas) {
    Engine::Node* node = canvas.CreateChild("RemoveCharacterButton");
    auto* rect = node->Add<Engine::Ui::Rectangle>();
    rect->SetAnchors({1, 0}, {1, 0});
    rect->SetPivot({1, 0});
    rect->SetSize(kButtonSize);
    rect->SetAnchoredPosition(kButtonPosition);
    node->Add<Engine::Ui::Group>();
    auto* face = node->Add<Engine::Ui::Image>();
    face->SetSprite("ui_disc");
    face->SetColor({1, 0.973f, 0.882f, 1});
    node->Add<Engine::Ui::Button>();
    Commons::CustomComponent::SoundButton::AddTo(*node);
    node->Add<Engine::Ui::DropShadow>()->SetOffset({0, -5});

    Engine::Node* iconNode = node->CreateChild("Icon");
    auto* iconRect = iconNode->Add<Engine::Ui::Rectangle>();
    iconRect->SetSize({104, 104});
    iconRect->SetAnchoredPosition({0, 14});
    auto* icon = iconNode->Add<Engine::Ui::Image>();
    icon->SetSprite(BedSprite);
    icon->SetPointerTarget(false);

    Engine::Node* label = node->CreateChild("Caption");
    auto* labelRect = label->Add<Engine::Ui::Rectangle>();
    labelRect->SetSize({140, 40});
    labelRect->SetAnchoredPosition({0, -46});
    auto* text = label->Add<Engine::Ui::Text>();
    Engine::TextStyle style;
    style.size = 32;
    style.alignH = Engine::TextAlignH::Center;
    style.alignV = Engine::TextAlignV::Middle;
    text->SetStyle(style);
    text->SetColor({0.231f, 0.165f, 0.125f, 1});
    text->SetText(kCaption);
    text->SetPointerTarget(false);

    // Hidden until the battle brings it in; a fading panel, so it stays where it was put.
    auto* highlight = node->Add<HighlightButton>();
    highlight->displayMode = highlight->hideMode = Core::UI::DynamicUIType::Fade;
    highlight->posDisplay = highlight->posHidden = kButtonPosition;
    // Written again because the highlight's OnCreate hides the button at once, and the resting
    // place must hold whatever that did to the rectangle.
    rect->SetAnchoredPosition(kButtonPosition);

    // Added after the Button and the HighlightButton, which OnCreate looks up on the same node.
    auto* button = node->Add<RemoveCharacterButton>();
    button->bedTemplate = BedTemplate();
    return button;
}

// ---- life -----------------------------------------------------------------------------------------

void RemoveCharacterButton::OnCreate() {
    _button = GetNode().Find<Engine::Ui::Button>();
    _highlightButton = GetNode().Find<HighlightButton>();
    _results.reserve(1);
    // The first button created becomes the shared instance; a later one leaves it in place and
    // remembers not to clear it.
    if (!Instance()) {
        Engine::Instance<RemoveCharacterButton>::Set(this);
        _isInstance = true;
    }
}

void RemoveCharacterButton::Start() {
    if (Engine::Ui::Button* b = _button.Get()) b->OnClick.Add(this, &RemoveCharacterButton::OnButtonClick);
    Commons::Tools::GlobalEvents::OnClickHandCard.Add(this, &RemoveCharacterButton::OnClickHandCard);
    _listening = true;
}

void RemoveCharacterButton::OnDestroying() {
    // Set only by Start, so a button destroyed before it started does not remove listeners it
    // never added.
    if (_listening) {
        if (Engine::Ui::Button* b = _button.Get()) b->OnClick.Remove(this, &RemoveCharacterButton::OnButtonClick);
        Commons::Tools::GlobalEvents::OnClickHandCard.Remove(this, &RemoveCharacterButton::OnClickHandCard);
        _listening = false;
    }
    // A button destroyed in the middle of a drag still gives its bed back to the pool and takes
    // the highlight off the ally.
    ClearDrag();
    if (_isInstance) Engine::Instance<RemoveCharacterButton>::ClearIf(this);
}

Engine::Ui::Button* RemoveCharacterButton::GetButton() const { return _button.Get(); }
Engine::Ui::Image* RemoveCharacterButton::Bed() const { return _bed.Get(); }
Characters::Common::Character* RemoveCharacterButton::CurrentCharacter() const { return _currentCharacter.Get(); }

// ---- the mode -------------------------------------------------------------------------------------

void RemoveCharacterButton::OnButtonClick() {
    // Also called by Update after a successful removal, so leaving the mode follows the same path
    // as a click and listeners hear of it either way.
    Highlight(!_isHighlight);
    _modeChangedFrame = Engine::Time::Frame();
    Commons::Tools::GlobalEvents::NotifyOnRemoveCharButtonChanged(_isHighlight);
}

void RemoveCharacterButton::Highlight(bool highlight) {
    _isHighlight = highlight;
    if (HighlightButton* h = _highlightButton.Get()) h->EnableHighlight(highlight);
}

void RemoveCharacterButton::Disable(bool disable) {
    // The mode itself is not switched off: if it was on, it stays lit and Update ignores taps
    // until the button is enabled again.
    _isDisable = disable;
    if (Engine::Ui::Button* b = _button.Get()) b->SetInteractive(!disable);
}

void RemoveCharacterButton::OnClickHandCard(Items::Cards::Card*, bool isSelect) {
    if (!Manager::GameManager::IsStartGame) return;
    // Selecting a card disables the button and deselecting it enables the button again; before the
    // battle has started neither has an effect.
    Disable(isSelect);
}

void RemoveCharacterButton::Update() {
    if (!_isHighlight || _isDisable) return;
    Engine::Vec2 click;
    if (!Core::Interaction::IsClick(click)) return;
    // A press that moved the map was a scroll and must not remove whoever stands where it ended.
    if (MapDragger::IsMapMoved()) return;
    // The click that switched the mode on, and clicks on the interface (a button or a popup over
    // an occupied cell), are not taps on the board.
    if (Engine::Time::Frame() == _modeChangedFrame) return;
    if (Core::UI::UIRaycastDetector::IsPointerOverUI(false)) return;
    const Engine::Vec2 world = PositionConvert2D::ScreenPointToWorldPoint(click);
    _results.clear();
    // A tap that hits no cell leaves the mode on.
    if (Engine::Physics::AtPoint(world, Commons::Tools::LayerFilter::CellFilter(), _results) == 0) return;
    Cell* cell = _results.front()->GetNode().Find<Cell>();
    // Only a successful removal ends the mode; after a tap on an empty cell the player can simply
    // try another.
    if (RemoveCellCharacter(cell)) OnButtonClick();
}

// ---- the removal ----------------------------------------------------------------------------------

int RemoveCharacterButton::BreadRefund(int price) { return price * 7 / 10; }
// Multiplies before dividing, since 7 / 10 alone is 0 in whole numbers. The fraction is dropped:
// 15 gives 105 / 10, so 10.
int RemoveCharacterButton::ExpRefund(int levelUpCost) { return levelUpCost * 7 / 10; }

// Returns false before anything is paid or changed when the cell is missing, has no shape card or
// has no ally; callers may therefore pass null.
bool RemoveCharacterButton::RemoveCellCharacter(Cell* cell) {
    if (!cell || !cell->shapeCard) {
        Log::Info("RemoveCellCharacter: cell is null");
        return false;
    }
    Characters::Common::Character* ally = cell->allyOwner.Get();
    if (!ally) {
        Log::Error("RemoveCellCharacter: cell is null");
        return false;
    }
    // In whole numbers: 70 % of 90 is 63, where 90 x 0.7 in double precision truncates to 62.
    const auto* data = dynamic_cast<const Characters::Common::AllyData*>(ally->characterData());
    // Character data of another type makes the cast null; the bread is then skipped but the
    // removal goes on.
    if (auto* bread = Counter::BreadCounterPopup::Instance(); bread && data) bread->AddBread(BreadRefund(data->cardPrice));
    if (ally->stats) {
        const int spent = ally->stats->levelUpCost;
        // Cleared once read, so the same levels cannot be refunded twice: a cost of 50 pays 35 now
        // and 0 the next time. It is cleared even when there is no experience counter to pay into.
        ally->stats->levelUpCost = 0;
        if (auto* exp = Counter::ExpCounterPopup::Instance()) exp->AddExp(ExpRefund(spent));
    }
    cell->RemoveCardOnCell();
    // Uses the pointer taken before the cell was cleared, as the cell can no longer be relied on
    // to lead to the ally.
    if (ally->animator) ally->animator->ReturnToSpawnPoint();
    if (auto* sounds = Commons::Sounds::SoundManager::Instance()) sounds->PlaySound(SendHomeSound, true);
    return true;
}

// ---- the drag -------------------------------------------------------------------------------------

void RemoveCharacterButton::OnPointer(const Engine::PointerEvent& e) {
    // Only the drag kinds matter here; plain clicks arrive through the Button's OnClick.
    switch (e.kind) {
        case Engine::PointerKind::DragBegin: OnBeginDrag(e); break;
        case Engine::PointerKind::Drag: OnDrag(e); break;
        case Engine::PointerKind::DragEnd: OnEndDrag(e); break;
        default: break;
    }
}

void RemoveCharacterButton::PlaceBed(Engine::Vec2 screenPoint) {
    Engine::Ui::Image* bed = _bed.Get();
    if (!bed) return;
    const Engine::Vec3 at = PositionConvert2D::ScreenPointToUIPoint(screenPoint);
    // Only x and y follow the finger; the bed keeps its own z.
    bed->GetNode().SetPosition({at.x, at.y, bed->GetNode().Position().z});
}

void RemoveCharacterButton::OnBeginDrag(const Engine::PointerEvent& e) {
    if (_isHighlight || _isDisable) return;
    auto* pools = Commons::Tools::PoolManager::Instance();
    // A bed already out means a drag is under way, so a second one is not begun and the first bed
    // is not lost track of.
    if (!pools || !bedTemplate || _bed) return;
    if (Engine::Ui::Image* bed = pools->Spawn(bedTemplate.Get(), Commons::Tools::PoolType::TopUICanvas)) {
        _bed = bed;
        PlaceBed(e.position);
    }
}

void RemoveCharacterButton::OnDrag(const Engine::PointerEvent& e) {
    // Without a bed no target is ever picked, so a drag that could not begin also removes nobody
    // at its end. If the button is disabled midway, the bed and the last target stay as they are
    // until the release.
    if (_isHighlight || _isDisable || !_bed) return;
    PlaceBed(e.position);
    Characters::Common::Character* under = nullptr;
    Characters::Common::Character* ally = nullptr;
    // The pointer test can report any character; the cast lets only allies through, and anything
    // else counts as nobody under the bed.
    if (Characters::Common::CharacterHelper::IsPointerOver(e.position, under))
        ally = dynamic_cast<Characters::Common::Ally*>(under);
    if (ally && (ally->isDeath() || !ally->currentCell)) ally = nullptr;  // already on its way home
    // Nothing to do while the target is unchanged, including nobody before and nobody now, so the
    // highlight is touched only when the target changes.
    if (ally == _currentCharacter.Get()) return;
    if (ally) {
        // Highlight is handed _currentCharacter itself and this branch does not assign it; the
        // other branch passes only a local pointer and so resets the member by hand.
        Characters::Common::CharacterHelper::Highlight(ally, _currentCharacter);
    } else {
        Characters::Common::Character* previous = _currentCharacter.Get();
        Characters::Common::CharacterHelper::Unhighlight(previous);
        _currentCharacter.Reset();
    }
}

void RemoveCharacterButton::OnEndDrag(const Engine::PointerEvent&) {
    // The bed and the highlight always go, even when the button was disabled during the drag (a
    // second finger selected a hand card); only the removal itself waits for the idle button.
    Characters::Common::Character* target = _currentCharacter.Get();
    const bool remove = target && !_isHighlight && !_isDisable;
    // The target, the decision and the cell are all read before ClearDrag, which empties
    // _currentCharacter. An ally that left its cell during the drag gives null here, which
    // RemoveCellCharacter turns down.
    UI::Cell* cell = target ? target->currentCell.Get() : nullptr;
    ClearDrag();
    if (remove) RemoveCellCharacter(cell);
}

// Can be called with no drag running: an empty bed is skipped and Unhighlight is handed null. Both
// references are dropped even when there is no pool manager to take the bed back.
void RemoveCharacterButton::ClearDrag() {
    if (Engine::Ui::Image* bed = _bed.Get())
        if (auto* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(bed);
    _bed.Reset();
    Characters::Common::Character* current = _currentCharacter.Get();
    Characters::Common::CharacterHelper::Unhighlight(current);
    _currentCharacter.Reset();
}

}  // namespace UI::Buttons
