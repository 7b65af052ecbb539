#pragma once
// The in-battle book of characters: one card per ally or per enemy in a grid of slots (two tabs),
// and for the selected card the character's name, description, seven base statistics and its
// animated figure. The battle is paused while it is open.
//
// The grid is filled on the first opening with the allies; a tab switch gives the shown cards back
// to their pool and deals the other side's, four cards a frame. Its waits are single frames, so the
// filling goes on while the game is paused. Grid and selection stay for the next opening.
#include <array>
#include <vector>

#include "Core/UI/DynamicUI.h"
#include "routines/Routine.h"

namespace Items::Cards {
class Card;
class CardData;
}  // namespace Items::Cards

namespace Engine {
class SkeletonData;
namespace Ui {
class Group;
class SkeletonImage;
class Text;
class Toggle;
}  // namespace Ui
}  // namespace Engine

namespace UI::Popups {

class CardGuidePopup : public Core::UI::DynamicUI {
    BF_COMPONENT(CardGuidePopup)
public:
    static CardGuidePopup* Instance() { return Engine::Instance<CardGuidePopup>::Get(); }
    static constexpr int SlotsPerRow = 5;
    static constexpr int CardsPerFrame = 4;
    static constexpr float PictureFadeDuration = 0.2f;
    // The picture's animation: every rig's portrait loop.
    static constexpr const char* PictureAnimation = "starting";
    // The card widget's price child.
    static constexpr const char* PricePlateName = "PricePlate";
    // Text index -> stat label.
    static constexpr std::array<const char*, 7> StatsLabels{"攻击力", "防御力", "生命值", "攻击速度",
                                                            "攻击范围", "暴击率", "暴击倍率"};

    // ---- set by the scene ----
    Engine::Ref<Engine::Node> content;                 // the grid whose children are the slots
    Engine::Ref<Engine::Node> slotTemplate;            // copied when more slots are needed
    Engine::Ref<Items::Cards::Card> baseCardTemplate;  // the card widget dealt into the slots
    Engine::Ref<Engine::Ui::Toggle> factionAllyToggle, factionEnemyToggle;
    Engine::Ref<Engine::Ui::Text> descriptionText, cardNameText;
    Engine::Ref<Engine::Ui::SkeletonImage> characterSkeleton;
    std::array<Engine::Ref<Engine::Ui::Text>, 7> statsTexts;
    // A veil over the battle behind the panel, a sibling of the panel: while the guide is open
    // nothing under it can be clicked. Optional.
    Engine::Ref<Engine::Ui::Group> dim;
    static constexpr float DimDuration = 0.2f;

    // Opening pauses the battle (and fills the grid the first time); closing resumes it. Each is
    // ignored when the guide is already in that state, so a stray close never resumes a pause that
    // belongs to someone else.
    void PopupShow(float duration = 0) override;
    void PopupHide(float duration = 0) override;
    void OnAllyToggleChanged(bool isOn);
    void OnEnemyToggleChanged(bool isOn);
    void OnClickGuideCard(Items::Cards::Card* card, bool highlight);
    void ShowCardDetails(Items::Cards::Card* card, bool playSound);
    void InitSlotList();

    // What is shown (tests, tools).
    const std::vector<Engine::Handle<Items::Cards::Card>>& Cards() const { return _cards; }
    size_t SlotCount() const { return _slotList.size(); }
    Items::Cards::Card* SelectedCard() const { return _lastSelectedCard.Get(); }
    bool IsLoading() const { return _loadRoutine.IsRunning(); }

    // The figure of a character: its own rig, the one its template wears, or (for a character
    // whose rig is missing) the skeleton in its template. Null when neither exists.
    static std::shared_ptr<const Engine::SkeletonData> PictureData(const Items::Cards::CardData& definition);

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    template <class List>
    Engine::Routine LoadCardsRoutine(const List* cardList);
    template <class List>
    void StartLoading(const List* cardList);
    void ReturnCards();

    bool _isInitialized = false;
    bool _allyToggleLastIsOn = false;
    bool _enemyToggleLastIsOn = false;
    bool _listening = false;
    std::vector<Engine::Handle<Engine::Node>> _slotList;
    std::vector<Engine::Handle<Items::Cards::Card>> _cards;
    Engine::Handle<Items::Cards::Card> _lastSelectedCard;
    Engine::RoutineHandle _loadRoutine;
    Engine::TweenHandle _pictureFade, _dimFade;
};

}  // namespace UI::Popups
