#pragma once
// The battle's flights of collected items across the interface: bread to the bread counter,
// experience to the experience counter, equipment to the inventory button. An item pops up where
// it was gained, glides to its target on game time (so it stands still in a pause) and only on
// arrival runs the caller's completion, which is where the gain is credited. Flights are drawn on
// the top interface canvas. A flight that cannot be made (no canvas, no target, no picture) is
// logged and completes at once, so a gain is never lost for want of its picture; a flight cut off
// by a scene change completes never, together with the scene that would have been credited.
#include <functional>
#include <string>
#include <string_view>

#include "Items/ItemsMoveAnimateType.h"
#include "Items/ItemsMoveParms.h"
#include "Items/TargetType.h"
#include "core/Core.h"
#include "routines/Routine.h"

namespace Engine::Ui {
class Image;
class Rectangle;
}  // namespace Engine::Ui
namespace Characters::Common {
class Enemy;
class Equipment;
}  // namespace Characters::Common

namespace Items {

class ItemsMoveAnimator : public Engine::Component {
    BF_COMPONENT(ItemsMoveAnimator)
public:
    static constexpr const char* PoolKey = "MovementAsset";
    static constexpr const char* ObjectNamePrefix = "MovementAsset_";
    static constexpr float ZoomOvershoot = 1.5f;  // how far past its size an item pops up
    // A defeated enemy's experience flies as this picture, at the bread picture's size.
    static constexpr const char* ExpIcon = "icon_exp";
    static constexpr float DropFlightScale = 0.8f;

    static constexpr const char* MovementAssetTemplatePath = "Prefabs/UI/MovementAsset";

    static ItemsMoveAnimator* Instance() { return Engine::Instance<ItemsMoveAnimator>::Get(); }

    // Makes the battle's animator (a scene root named "ItemsMoveAnimator") with the pooled
    // picture template and the targets the scene has; a target left null makes its flights
    // complete at once (logged). Call it once the battle's interface and pools exist.
    static ItemsMoveAnimator* Create(Engine::Ui::Rectangle* breadTarget, Engine::Ui::Rectangle* expTarget,
                                     Engine::Ui::Rectangle* inventoryTarget = nullptr);
    // The template of flying pictures: an image with no pointer target.
    static Engine::Ui::Image* MovementAssetTemplate();

    // ---- set by the scene ----
    Engine::Ref<Engine::Ui::Image> movementAssetTemplate;  // copied (pooled) for flights of a bare picture
    Engine::Ref<Engine::Ui::Rectangle> inventoryButton;    // TargetType::Inventory
    Engine::Ref<Engine::Ui::Rectangle> breadIconButton;    // TargetType::Bread
    Engine::Ref<Engine::Ui::Rectangle> expIconButton;      // TargetType::Exp
    std::string arriveSound = "UI_credit";                 // sound group played as an item lands

    // Flies an existing interface element from `startUIPosition` (a point of the interface
    // canvas). True when the flight started; false when it could not be made, in which case the
    // completion has already run and the element was recycled unless `doNotRecycle`.
    bool Register(Engine::Component& item, TargetType targetType, Engine::Vec2 startUIPosition, ItemsMoveParms parms);
    // Flies a picture: a pooled image named "MovementAsset_" + the sprite's name.
    bool Register(std::string_view sprite, TargetType targetType, Engine::Vec2 startUIPosition, ItemsMoveParms parms);

    // The glide: from where the item is to `targetPosition` over `duration` seconds with a smooth
    // start and stop; the frame after it lands the item is recycled (unless `doNotRecycle`) and
    // then `onComplete` runs.
    Engine::Routine MoveToTarget(Engine::Handle<Engine::Component> item, Engine::Vec2 targetPosition, float duration,
                                 bool doNotRecycle, std::function<void()> onComplete);

    // The target point relative to the canvas root; (0, 0) when the scene set no element for it
    // (HasTarget). A value outside TargetType is std::out_of_range("targetType").
    Engine::Vec2 GetPosition(TargetType targetType) const;
    bool HasTarget(TargetType targetType) const;

    // An enemy's experience drop: the picture flies from the enemy to the experience counter,
    // which is credited when it lands.
    void OnExpDropped(Characters::Common::Enemy* enemy, int exp);
    // An enemy's equipment drop: a new piece of a random kind flies from the enemy to the
    // inventory button and enters the inventory when it lands.
    void OnEquipDropped(Characters::Common::Enemy* enemy);
    // A piece gained during the battle flies from the point of the interface canvas to the
    // inventory button and enters the inventory when it lands (in flight it takes no pointer).
    void FlyEquipToInventory(Characters::Common::Equipment& piece, Engine::Vec2 startUIPosition);
    static constexpr float EquipFlightDuration = 0.5f;

    void OnCreate() override;
    void Start() override;
    void OnDestroying() override;

private:
    Engine::Node* FlightLayer() const;
    static void Recycle(Engine::Component& item);
    bool FailFlight(Engine::Component* item, ItemsMoveParms& parms);
    void StartGlide(Engine::Component& item, Engine::Vec2 target, float scale, float duration, ItemsMoveParms parms);

    bool _isInstance = false;
    bool _listening = false;
    std::string _name;  // the flying picture's name, kept between flights
};

}  // namespace Items
