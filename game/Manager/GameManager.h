#pragma once
// The battle scene's root service: the scene references the other parts need, whether the battle
// runs, and the board's fixed points and defence lines.
#include <memory>

#include <string_view>

#include "Commons/Tools/MapDragType.h"
#include "core/Core.h"
#include "tween/Tween.h"

namespace Characters::Common {
class AllyDataList;
class EnemyDataList;
}  // namespace Characters::Common
namespace Commons {
class AnimationCurveData;
class MaterialsData;
namespace CustomComponent {
class DamageText;
}
}
namespace UI::Components {
class ShapeImage;
}
namespace Items::Cards {
class Card;
}

namespace Engine {
class Camera;
namespace Ui {
class Canvas;
class Group;
class Rectangle;
class Text;
}  // namespace Ui
}  // namespace Engine

namespace Manager {

class GameManager : public Engine::Component {
    BF_COMPONENT(GameManager)
public:
    static GameManager* Instance() { return Engine::Instance<GameManager>::Get(); }

    Engine::Ref<Engine::Ui::Canvas> uiCanvas, sceneCanvas, topUICanvas, topSceneCanvas;
    Engine::Ref<Engine::Camera> mainCamera;
    Engine::Ref<Engine::Ui::Rectangle> markCardsParent;  // card pictures lying on cells
    // The plain card picture (with its price text) of drag previews and cards lying on cells.
    Engine::Ref<UI::Components::ShapeImage> baseCardNoMask;
    Engine::Ref<Commons::CustomComponent::DamageText> damageNumber;  // the floating damage numbers' template

    // The battle's data assets, loaded on creation and only read. A missing file leaves its
    // pointer empty (the loader has logged the file); readers treat that as no data.
    std::shared_ptr<const Commons::AnimationCurveData> curveDataSO;
    // The battle's named materials, looked up by the highlight buttons; built on creation.
    std::shared_ptr<Commons::MaterialsData> materialsData;
    std::shared_ptr<const Characters::Common::AllyDataList> allyDataSO;
    std::shared_ptr<const Characters::Common::EnemyDataList> enemyDataSO;

    // The one-line hint over the board (a group with a text among its children).
    Engine::Ref<Engine::Ui::Group> tips;

    static inline bool IsStartGame = false;
    static inline bool TouchSupported = false;
    static inline bool IsPaused = false;

    static constexpr float PosXMax = 13;
    static constexpr float PosXMin = -13;
    static constexpr Engine::Vec2 AllySpawnPosition{-15.2f, -0.25f};
    static constexpr Engine::Vec2 HouseDoorPosition{-12.7f, -0.25f};

    // World x of the row's defence line: a target counts as reachable only left of it. A row
    // outside 0..5 is std::out_of_range("row").
    static float GetDefenseLinePositionX(int row);

    // The interface canvas's reference resolution becomes 1920 x 1080 divided by the scale, so a
    // larger scale draws the interface larger. A scale that is not above 0 is refused (logged).
    void UIScale(float scale);

    // A pause stops game time and pauses every sound at once; resuming undoes both.
    // Pauses nest: the card guide and the settings can both hold the battle, and it goes on only
    // when the last of them lets go (a resume without a pause changes nothing).
    static void PauseGame();
    static void ResumeGame();
    static int PauseHolds() { return _pauseHolds; }
    // Leaving the battle: it stops, every sound stops, and the scene service fades into
    // "GameScene" again (restart) or "HomeScene"; then the stop is announced, so waves and bread
    // end at once. Asked again while the change runs, only the (idempotent) stop repeats.
    static void RestartGame();
    static void ReturnToHome();

    // Pans the map camera to x (clamped to the pan limits) over `duration` seconds and returns the
    // pan. A camera already outside the limits (a defeat's close-up) is left alone and the running
    // pan, which may be none, is returned.
    static Engine::TweenHandle MainCameraMove(float targetX, float duration);
    static Engine::TweenHandle CameraMoveTween() { return _cameraMoveTween; }

    // The hint line fades in (unless it is already shown) with the text, or fades out.
    void ShowTips(std::string_view tipsText);
    void HideTips();
    // While a card is being placed (or allies are being sent home) the characters are hidden so
    // the cells and the cards lying on them can be seen and tapped; the hint says what to do.
    void HideCharacterAndShowCellCard(bool isHide, std::string_view tipsText);

    void OnClickHandCard(Items::Cards::Card* card, bool isSelect);
    void OnRemoveCharButtonChanged(bool isActive);
    void OnCardDropped(Items::Cards::Card* card);
    void OnMapDrag(Commons::Tools::MapDragType type);

    static constexpr float TipsFadeDuration = 0.3f;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    static inline int _pauseHolds = 0;
    static inline Engine::TweenHandle _cameraMoveTween;
    Engine::TweenHandle _fadeTweener;
    Engine::Ref<Engine::Ui::Text> _tipsText;
    bool _listening = false;
};

}  // namespace Manager
