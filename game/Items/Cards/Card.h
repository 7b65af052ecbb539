#pragma once
// The widget of one character card: the picture, the price in bread, a glow frame while it is
// selected and a radial mask that empties while it cools down. The same widget serves the hand,
// the deck and the card guide (told apart by its owner).
//
// A hand card is a small state machine driven by the bread total: after it is played it cools
// down, then waits until the player can afford it, then is ready. It is grey while unaffordable
// and darkened while it cannot be used. A ready card is played by a click (it glows, and the next
// tap on a free cell places it) or by dragging it to the right out of the hand onto a free cell.
#include <string>
#include <vector>

#include "Commons/Tools/IPoolable.h"
#include "Items/Cards/CardOwner.h"
#include "Items/Cards/CardState.h"
#include "core/Core.h"
#include "render/Material.h"
#include "routines/Routine.h"
#include "ui/Pointer.h"

namespace Engine::Ui {
class Button;
class Image;
class ScrollArea;
class Text;
}  // namespace Engine::Ui
namespace UI {
class Cell;
namespace Components {
class ShapeImage;
class SpriteNumberGUI;
}
}  // namespace UI

namespace Items::Cards {

class CardData;

enum class MaskColor : int { Unclickable = 0, Unessential = 1 };

class Card : public Engine::Component, public Engine::Ui::PointerReceiver, public Commons::Tools::IPoolable {
    BF_COMPONENT(Card)
public:
    using ShapeImage = UI::Components::ShapeImage;

    // ---- parts of the template ----
    Engine::Ref<ShapeImage> cardImage;         // the picture; its material switches the grey look
    // The price in bread, drawn with the atlas's digit glyphs so the whole card is one batch.
    Engine::Ref<UI::Components::SpriteNumberGUI> priceText;
    Engine::Ref<Engine::Ui::Image> cardGlow;       // shown while selected
    Engine::Ref<Engine::Ui::Image> cardMaskImage;  // cooldown sweep and highlight mask (radial 360)
    Engine::Ref<Engine::Ui::Text> nameText;        // the name, shown while a character has no portrait

    // The picture and mask of a character whose portrait is not drawn yet.
    static constexpr const char* BlankPortrait = "card_portrait_blank";
    static constexpr const char* BlankMask = "card_mask";

    // ---- shared by all cards: one selection, one preview, one placing drag at a time ----
    // The card being placed (by a click selection or a placing drag), or none.
    static Card* SelectedCard() { return _selectedCard.Get(); }
    // The hand card glowing as selected by a click, or none.
    static Card* GlowCard() { return _glowCard.Get(); }
    // The preview that follows a placing drag, or none.
    static ShapeImage* MarkerCard();
    // When true a played card skips its cooldown (the test panel's switch).
    static inline bool NoRecharge = false;
    // The removal mode of the board is on: the hand stays dark until it ends.
    static bool RemovalMode() { return _removalMode; }
    static void SetRemovalMode(bool on) { _removalMode = on; }

    static constexpr Engine::Color MaskUnclickableColor{0, 0, 0, 0.7f};
    static constexpr Engine::Color MaskUnessentialColor{0, 0, 0, 0.5f};
    static constexpr float GlowScale = 1.1f;

    // ---- the card ----
    const std::string& cardId() const { return _cardId; }
    const CardData* data() const { return _data; }
    float cardCd = 0;
    int cardPrice = 0;
    CardOwner cardOwner = CardOwner::CardDeckPopup;
    CardState cardState = CardState::Ready;
    bool isGlow() const { return _isGlow; }
    bool isHighlight() const { return _isHighlight; }
    bool IsGray() const { return _isGray; }
    bool IsDark() const { return _isDark; }
    bool IsMask() const { return _isMask; }
    // Usable now: not grey, not darkened, no cooldown mask.
    bool IsEnable() const { return !_isGray && !_isDark && !_isMask; }
    // May be played onto the board now: a hand card, ready, whose price the bread still pays.
    // Judged again at the drop or the tap, since its look can lag behind (a deck card still on the
    // screen after the start, a selection kept while the battle stopped).
    bool IsPlayable() const;
    // Rightward pointer travel (pixels) that turns a drag into a placing drag.
    static float HorizontalMoveThreshold();

    // Binds the card to a definition record (ally, enemy or plain): picture, price, cooldown. The
    // record must outlive the card (the battle's definition lists do).
    void Initialize(const CardData& cardData);

    // Hand cards only; an unknown state is std::out_of_range("newState").
    void TransitionToState(CardState newState);
    void TransitionToStateByBreadCount();
    void OnBreadCountChanged(int breadChange);

    void SetGray(bool isGray);
    void SetDark(bool isDark);
    void UpdateTextColor();
    void SetGlowHighlight(bool glow);
    void SetHighlight(bool highlight);
    void SetMaskFillAmount(float fillAmount);
    void SetMaskColor(MaskColor maskColor, bool isActive);
    // Puts a preview picture back to its plain look on the top interface canvas.
    static void RestoreCardAppearance(ShapeImage* card);

    // The button's click. An unknown owner is std::out_of_range("cardOwner").
    void OnClicked();

    // ---- pointer (drags; the click comes through the card's button) ----
    uint32_t PointerKinds() const override { return Engine::kPointerDragKinds; }
    void OnPointer(const Engine::PointerEvent& e) override;
    void OnBeginDrag(const Engine::PointerEvent& e);
    void OnDrag(const Engine::PointerEvent& e);
    void OnEndDrag(const Engine::PointerEvent& e);

    // ---- life cycle ----
    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;
    void Spawn() override {}
    // A card given back to its pool forgets its state, so its next life starts as a fresh card.
    void Return() override { ResetLook(); }
    // Ready, not grey, dark, masked, selected nor highlighted, at scale 1; no cooldown running.
    void ResetLook();

    // Shared materials of the picture, so every card draws in one batch: plain and grey differ
    // only in "_GrayBlend".
    static const Engine::MaterialPtr& PlainMaterial();
    static const Engine::MaterialPtr& GrayMaterial();
    static int GrayBlend();

private:
    Engine::Routine CooldownRoutine();
    void HandleHorizontalDrag(Engine::Vec2 mousePosition);
    void RemoveTemporaryCard();
    // Every picture of the card (frame, portrait, plate, glyphs) draws with the plain or the grey
    // material, so consecutive cards of one look share a draw call.
    void ApplyGrayMaterial();
    bool CanAfford() const;

    static inline Engine::Handle<Card> _selectedCard;
    static inline Engine::Handle<Card> _glowCard;
    static inline Engine::Handle<ShapeImage> _markerCard;
    static inline bool _isDragging = false;
    static inline bool _removalMode = false;

    std::string _cardId;
    const CardData* _data = nullptr;
    bool _isGray = false;
    bool _isDark = false;
    bool _isMask = false;
    bool _isGlow = false;
    bool _isHighlight = false;
    Engine::Ref<Engine::Ui::ScrollArea> _scrollRect;
    Engine::Ref<Engine::Ui::Button> _button;
    Engine::Vec2 _dragStartPosition{};
    Engine::Handle<UI::Cell> _currentHitCell;
    Engine::Color _countTextOriginalColor{1, 1, 1, 1};
    Engine::RoutineHandle _cooldown;
    bool _listening = false;
    std::vector<Engine::Ui::Image*> _images;  // reused by ApplyGrayMaterial
};

}  // namespace Items::Cards
