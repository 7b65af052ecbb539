/*
 * Flies pictures and equipment pieces across the top canvas to a counter or the inventory, and
 * credits the gain when they land. Bread arrives through the hook set in OnCreate, experience and
 * equipment through the enemy events heard from Start on; both ways lead to Register, which places
 * the item and passes it to StartGlide. From there the MoveToTarget routine moves it frame by
 * frame, recycles it if asked to and runs onComplete. A flight that cannot be set up is credited
 * at once through FailFlight, while an item taken away in mid-flight is not credited. Only the
 * animator that became the instance in OnCreate installs the hook and listens to the events.
 */
#include "Items/ItemsMoveAnimator.h"

#include <algorithm>
#include <stdexcept>

#include "Characters/Common/Enemy.h"
#include "Characters/Common/Equipment.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Menu/InventoryPopup.h"
#include "Commons/Sounds/SoundManager.h"
#include "Commons/Tools/PoolManager.h"
#include "Core/ToolKits/CanvasType.h"
#include "Core/ToolKits/Log.h"
#include "Core/ToolKits/PositionConvert2D.h"
#include "Manager/GameManager.h"
#include "UI/Counter/BreadCounterPopup.h"
#include "UI/Counter/ExpCounterPopup.h"
#include "assets/Templates.h"
#include "time/Time.h"
#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace Items {

using Core::ToolKits::Log;

namespace {

const char* TargetName(TargetType t) {
    switch (t) {
        case TargetType::Bread: return "Bread";
        case TargetType::Inventory: return "Inventory";
        case TargetType::Exp: return "Exp";
    }
    return "?";
}

// Puts the node at a point of its parent's local space. An interface element is placed through
// its anchored position, or the next layout pass would put it back where its anchors say.
void PlaceLocal(Engine::Node& node, Engine::Vec2 local) {
    if (Engine::Ui::Rectangle* rect = node.Find<Engine::Ui::Rectangle>()) {
        // Apply comes before the position is read, so the difference is measured from where the
        // layout has the element now. With the element at local x 10 and anchored x -90, a target
        // of 50 adds 40 and gives an anchored x of -50.
        rect->Apply();
        const Engine::Vec2 now = node.LocalPosition().xy();
        rect->SetAnchoredPosition(rect->AnchoredPosition() + (local - now));
        return;
    }
    // Depth is kept; only x and y are being placed.
    const Engine::Vec3 lp = node.LocalPosition();
    node.SetLocalPosition({local.x, local.y, lp.z});
}

}  // namespace

// ---- life cycle ---------------------------------------------------------------------------------

Engine::Ui::Image* ItemsMoveAnimator::MovementAssetTemplate() {
    // Registered on the first call and found by its path afterwards. The 64 by 64 size is only a
    // start, since each flight sizes the picture to its sprite.
    if (!Engine::Templates::Contains(MovementAssetTemplatePath))
        Engine::Templates::Register(MovementAssetTemplatePath, [](Engine::Node& root) {
            root.Add<Engine::Ui::Rectangle>()->SetSize({64, 64});
            root.Add<Engine::Ui::Image>()->SetPointerTarget(false);
        });
    Engine::Node* root = Engine::Templates::Get(MovementAssetTemplatePath);
    return root ? root->Find<Engine::Ui::Image>() : nullptr;
}

// Targets may be null: flights to a missing one are credited at once. The fields are filled in
// after Add returns, so nothing that runs inside Add may rely on them.
ItemsMoveAnimator* ItemsMoveAnimator::Create(Engine::Ui::Rectangle* breadTarget, Engine::Ui::Rectangle* expTarget,
                                             Engine::Ui::Rectangle* inventoryTarget) {
    auto* animator = Engine::Node::CreateRoot("ItemsMoveAnimator")->Add<ItemsMoveAnimator>();
    animator->movementAssetTemplate = MovementAssetTemplate();
    animator->breadIconButton = breadTarget;
    animator->expIconButton = expTarget;
    animator->inventoryButton = inventoryTarget;
    return animator;
}

void ItemsMoveAnimator::OnCreate() {
    // A second animator returns before _isInstance is set, which keeps Start from subscribing it
    // and OnDestroying from undoing the first one's hook.
    if (Instance() && Instance() != this) {
        Log::Warning("ItemsMoveAnimator: 场景中已有一个物品飞行动画，忽略 {}", GetNode().Name());
        return;
    }
    Engine::Instance<ItemsMoveAnimator>::Set(this);
    _isInstance = true;
    // Bread gained anywhere (the automatic delivery, producers, refunds) flies here first.
    Engine::Handle<ItemsMoveAnimator> self(this);
    // The hook is held by the counter and not by this object, so it carries a handle and checks it
    // on each call. With the animator gone the bread is still credited, just without a flight.
    UI::Counter::BreadCounterPopup::SetItemFlight(
        [self](const std::string& sprite, Engine::Vec2 start, std::function<void()> onArrive) {
            ItemsMoveAnimator* animator = self.Get();
            if (!animator) {
                onArrive();
                return;
            }
            ItemsMoveParms parms;
            parms.scale = DropFlightScale;
            parms.animateType = ItemsMoveAnimateType::ZoomInOut;
            parms.onComplete = std::move(onArrive);
            animator->Register(sprite, TargetType::Bread, start, std::move(parms));
        });
}

// Only the instance subscribes; with two listeners each drop would be flown and credited twice.
void ItemsMoveAnimator::Start() {
    if (!_isInstance) return;
    Characters::Common::Enemy::OnExpDropped.Add(this, &ItemsMoveAnimator::OnExpDropped);
    Characters::Common::Enemy::OnEquipDropped.Add(this, &ItemsMoveAnimator::OnEquipDropped);
    _listening = true;
}

void ItemsMoveAnimator::OnDestroying() {
    // _listening records that Start really subscribed, so an animator destroyed before Start has
    // nothing to remove.
    if (_listening) {
        Characters::Common::Enemy::OnExpDropped.Remove(this, &ItemsMoveAnimator::OnExpDropped);
        Characters::Common::Enemy::OnEquipDropped.Remove(this, &ItemsMoveAnimator::OnEquipDropped);
        _listening = false;
    }
    if (!_isInstance) return;
    // Reached by the instance alone. A duplicate clearing the hook would cut the living animator
    // off from bread gains.
    UI::Counter::BreadCounterPopup::SetItemFlight({});
    Engine::Instance<ItemsMoveAnimator>::ClearIf(this);
}

// ---- targets ------------------------------------------------------------------------------------

bool ItemsMoveAnimator::HasTarget(TargetType targetType) const {
    // A target that was never set and one destroyed since both count as missing. A value outside
    // the enum throws, here and in GetPosition.
    switch (targetType) {
        case TargetType::Bread: return bool(breadIconButton);
        case TargetType::Inventory: return bool(inventoryButton);
        case TargetType::Exp: return bool(expIconButton);
    }
    throw std::out_of_range("targetType");
}

namespace {
// The middle of the element relative to its canvas root: a picture lands centred on an icon
// whatever the icon's pivot (the counters' icons pivot on their left edge).
Engine::Vec2 CentreRelativeToCanvasRoot(const Engine::Ui::Rectangle* rect) {
    if (!rect) return {};
    const Engine::Vec2 pivot = Core::ToolKits::PositionConvert2D::GetLocalPositionRelativeToCanvasRoot(rect);
    const Engine::Node& node = rect->GetNode();
    const Engine::Vec3 pivotWorld = node.Position();
    const Engine::Vec3 centreWorld = node.LocalToWorld({rect->LocalRect().Center(), 0});
    const Engine::Node* root = &node;
    while (root->Parent()) root = root->Parent();
    // The helper gives the pivot's position, to which the step from pivot to centre is added. Both
    // ends of that step are taken into the root's space first, so the root's own scale does not
    // distort it. An unscaled icon 40 wide, pivoted on its left edge at x 100, gives 120.
    return pivot + (root->WorldToLocal(centreWorld) - root->WorldToLocal(pivotWorld)).xy();
}
}  // namespace

Engine::Vec2 ItemsMoveAnimator::GetPosition(TargetType targetType) const {
    switch (targetType) {
        case TargetType::Bread: return CentreRelativeToCanvasRoot(breadIconButton.Get());
        case TargetType::Inventory: return CentreRelativeToCanvasRoot(inventoryButton.Get());
        case TargetType::Exp: return CentreRelativeToCanvasRoot(expIconButton.Get());
    }
    throw std::out_of_range("targetType");
}

// The game's top canvas comes first, then the nearest canvas above the animator. Null means there
// is nowhere to fly, and Register then credits at once.
Engine::Node* ItemsMoveAnimator::FlightLayer() const {
    if (Manager::GameManager* game = Manager::GameManager::Instance())
        if (Engine::Ui::Canvas* top = game->topUICanvas.Get()) return &top->GetNode();
    // Outside the full battle scene (tests, tools) the animator's own canvas serves.
    if (Engine::Ui::Canvas* own = GetNode().FindAbove<Engine::Ui::Canvas>()) return &own->GetNode();
    return nullptr;
}

// ---- flights ------------------------------------------------------------------------------------

void ItemsMoveAnimator::Recycle(Engine::Component& item) {
    if (Commons::Tools::PoolManager* pools = Commons::Tools::PoolManager::Instance()) pools->Recycle(&item);
    else Engine::Destroy(&item.GetNode());
}

// Ends a flight that never began. The item is recycled before onComplete runs, unless doNotRecycle
// leaves it to that callback; a null item means no picture could be made. The result is always
// false, so callers can return it directly.
bool ItemsMoveAnimator::FailFlight(Engine::Component* item, ItemsMoveParms& parms) {
    if (item && !parms.doNotRecycle) Recycle(*item);
    if (parms.onComplete) parms.onComplete();
    return false;
}

bool ItemsMoveAnimator::Register(Engine::Component& item, TargetType targetType, Engine::Vec2 startUIPosition,
                                 ItemsMoveParms parms) {
    // Both checks come before the item is touched, so a refused item has not been moved to another
    // parent.
    if (!HasTarget(targetType)) {
        Log::Warning("ItemsMoveAnimator: 场景没有 {} 的目标，{} 不飞行直接到达", TargetName(targetType),
                     item.GetNode().Name());
        return FailFlight(&item, parms);
    }
    Engine::Node* layer = FlightLayer();
    if (!layer) {
        Log::Error("ItemsMoveAnimator: 没有顶层界面画布，{} 不飞行直接到达", item.GetNode().Name());
        return FailFlight(&item, parms);
    }
    Engine::Node& node = item.GetNode();
    node.SetParent(layer, false);
    // The start point is converted into the layer's local space, because the item is now the
    // layer's child.
    PlaceLocal(node, layer->WorldToLocal({startUIPosition, 0}).xy());
    // Zero, negative and NaN values fall back to 1. For the duration this also keeps MoveToTarget
    // from dividing by zero.
    const float scale = parms.scale > 0 ? parms.scale : 1.0f;
    const float duration = parms.duration > 0 ? parms.duration : 1.0f;
    // The landing chimes as the item is credited, so a gain is heard as well as seen.
    parms.onComplete = [sound = arriveSound, credit = std::move(parms.onComplete)] {
        if (auto* sounds = Commons::Sounds::SoundManager::Instance(); sounds && !sound.empty()) sounds->PlaySound(sound, true);
        if (credit) credit();
    };
    // The target is read once, at launch; an icon that moves later is not followed.
    StartGlide(item, GetPosition(targetType), scale, duration, std::move(parms));
    return true;
}

// Gets a picture from the pool, dresses it in the sprite and passes it to the other overload. That
// one can still refuse the flight, in which case it recycles the picture itself.
bool ItemsMoveAnimator::Register(std::string_view sprite, TargetType targetType, Engine::Vec2 startUIPosition,
                                 ItemsMoveParms parms) {
    Commons::Tools::PoolManager* pools = Commons::Tools::PoolManager::Instance();
    Engine::Ui::Image* image = nullptr;
    // The picture's name, built in a kept buffer: every bread credit flies one.
    _name.assign(ObjectNamePrefix).append(sprite);
    // One pool key serves every sprite, so a spawned picture may last have shown something else.
    // Name, sprite and size are therefore set anew for each flight.
    if (pools && movementAssetTemplate)
        image = pools->Spawn(movementAssetTemplate.Get(), Commons::Tools::PoolType::TopUICanvas, Engine::Vec2{}, _name,
                             std::string(PoolKey));
    if (!image) {
        Log::Error("ItemsMoveAnimator: 无法生成飞行图片 {}（缺少对象池或模板），直接到达", sprite);
        return FailFlight(nullptr, parms);
    }
    // A picture taken back from the pool keeps the name of its last flight.
    image->GetNode().SetName(_name);
    image->SetSprite(sprite);
    // Must follow SetSprite, since the size is taken from the sprite now set.
    image->SizeToSprite();
    image->SetPointerTarget(false);  // a picture in flight never takes a tap meant for what is under it
    return Register(*image, targetType, startUIPosition, std::move(parms));
}

// With None the glide starts at once and takes `duration`. With ZoomInOut a pop-up of half that
// time comes first, so a duration of 1 lands the item after about 1.5 seconds.
void ItemsMoveAnimator::StartGlide(Engine::Component& item, Engine::Vec2 target, float scale, float duration,
                                   ItemsMoveParms parms) {
    Engine::Node& node = item.GetNode();
    const Engine::Handle<Engine::Component> itemHandle(&item);
    ItemsMoveAnimateType type = parms.animateType;
    if (type != ItemsMoveAnimateType::ZoomInOut && type != ItemsMoveAnimateType::None) {
        Log::Error("ItemsMoveAnimator: 未知的进入方式 {}，按 None 飞行", static_cast<int>(type));
        // An unknown type still flies, so its gain is not lost.
        type = ItemsMoveAnimateType::None;
    }
    if (type == ItemsMoveAnimateType::None) {
        node.SetLocalScale({scale, scale, 1});
        StartRoutine(MoveToTarget(itemHandle, target, duration, parms.doNotRecycle, std::move(parms.onComplete)));
        return;
    }
    // Starts from nothing whatever scale the item had before. Only x and y are animated, so z
    // stays at 1.
    node.SetLocalScale({0, 0, 1});
    Engine::Handle<ItemsMoveAnimator> self(this);
    // The pop-up is linked to the item: if the item is taken away, the flight never starts.
    Engine::Tweens::Animate(Engine::Tweens::LocalScale(&node, Engine::Tweens::XY), ZoomOvershoot * scale,
                            0.5f * duration)
        .Ease(Engine::Ease::InOutQuint)
        .OnDone([self, itemHandle, target, scale, duration, doNotRecycle = parms.doNotRecycle,
                 onComplete = std::move(parms.onComplete)]() mutable {
            ItemsMoveAnimator* animator = self.Get();
            Engine::Component* it = itemHandle.Get();
            // Item or animator may have gone during the pop-up; onComplete is then dropped without
            // being called.
            if (!animator || !it) return;
            // Shrinking from the overshoot takes as long as the glide, so the item reaches its
            // final size about when it lands.
            Engine::Tweens::Animate(Engine::Tweens::LocalScale(&it->GetNode(), Engine::Tweens::XY), scale, duration)
                .Ease(Engine::Ease::InOutQuint);
            animator->StartRoutine(animator->MoveToTarget(itemHandle, target, duration, doNotRecycle, std::move(onComplete)));
        });
}

// The parameters are taken by value because the routine outlives the call that starts it; a
// reference could dangle after the first wait.
Engine::Routine ItemsMoveAnimator::MoveToTarget(Engine::Handle<Engine::Component> item, Engine::Vec2 targetPosition,
                                                float duration, bool doNotRecycle, std::function<void()> onComplete) {
    Engine::Component* c = item.Get();
    if (!c) co_return;
    // Read when the routine begins, which for ZoomInOut is after the pop-up, so the glide leaves
    // from wherever the item is then.
    const Engine::Vec2 start = c->GetNode().LocalPosition().xy();
    float elapsed = 0;
    while (true) {
        // Looked up again after each wait, since the item can be destroyed between frames and the
        // old pointer would dangle.
        c = item.Get();
        // Taken away mid-flight (returned to its pool by someone else, destroyed): it never arrives.
        if (!c || !c->GetNode().IsActive()) co_return;
        // Tested before the step, so the item is shown on its target for a frame before it lands.
        // With a duration of 1 and frames of 0.4, elapsed runs 0.4, 0.8, 1.2: the third step is
        // clamped to the target and the next frame credits.
        if (elapsed >= duration) {
            // The item goes back to its pool before the credit runs, so `c` must not be used
            // below. With doNotRecycle the item is left for onComplete to deal with.
            if (!doNotRecycle) Recycle(*c);
            if (onComplete) onComplete();
            co_return;
        }
        elapsed += Engine::Time::Dt();
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        // Eases in and out: a quarter of the time covers about 0.16 of the way, half the time
        // exactly half.
        const float s = t * t * (3 - 2 * t);
        PlaceLocal(c->GetNode(), start + (targetPosition - start) * s);
        co_await Engine::NextFrame();
    }
}

// ---- drops --------------------------------------------------------------------------------------

void ItemsMoveAnimator::OnExpDropped(Characters::Common::Enemy* enemy, int exp) {
    // A drop of 0 flies nothing, as there would be nothing to credit on landing.
    if (!enemy || exp == 0) return;
    const Engine::Vec2 start = Core::ToolKits::PositionConvert2D::WorldPointToUIPoint(
        enemy->ChestPosition(), Core::ToolKits::CanvasType::UICanvas);
    ItemsMoveParms parms;
    parms.scale = DropFlightScale;
    parms.animateType = ItemsMoveAnimateType::ZoomInOut;
    // Captures the amount and not the enemy, which may be gone by the time the picture lands. The
    // counter is also looked up only then.
    parms.onComplete = [exp] {
        if (UI::Counter::ExpCounterPopup* counter = UI::Counter::ExpCounterPopup::Instance()) counter->AddExp(exp);
        else Log::Warning("ItemsMoveAnimator: 没有经验计数器，{} 点经验无处记入", exp);
    };
    Register(ExpIcon, TargetType::Exp, start, std::move(parms));
}

void ItemsMoveAnimator::OnEquipDropped(Characters::Common::Enemy* enemy) {
    if (!enemy) return;
    Characters::Common::Equipment* piece = Commons::Tools::SpawnFactory::SpawnEquipByRandom();
    // No piece spawned means no drop, and nothing flies.
    if (!piece) return;
    FlyEquipToInventory(*piece, Core::ToolKits::PositionConvert2D::WorldPointToUIPoint(
                                    enemy->ChestPosition(), Core::ToolKits::CanvasType::UICanvas));
}

void ItemsMoveAnimator::FlyEquipToInventory(Characters::Common::Equipment& piece, Engine::Vec2 startUIPosition) {
    // Must be set before Register, which on a refused flight runs onComplete before it returns.
    // Set afterwards, the flag would stay on for a piece already in the inventory.
    piece.isInFlight = true;
    Engine::Handle<Characters::Common::Equipment> handle(&piece);
    ItemsMoveParms parms;
    parms.duration = EquipFlightDuration;
    parms.animateType = ItemsMoveAnimateType::ZoomInOut;
    // The piece itself is the reward and goes on living in the inventory, so landing must not
    // return it to the pool.
    parms.doNotRecycle = true;
    parms.onComplete = [handle] {
        Characters::Common::Equipment* p = handle.Get();
        if (!p) return;
        // Cleared before AddEquip, so the inventory receives a piece that no longer counts as
        // flying.
        p->isInFlight = false;
        if (UI::Menu::InventoryPopup* inventory = UI::Menu::InventoryPopup::Instance()) {
            inventory->AddEquip(p);
            return;
        }
        Log::Warning("ItemsMoveAnimator: 没有背包，掉落的 {} 放回对象池", p->equipId());
        // doNotRecycle left the piece to this callback, so with no inventory to take it, it has to
        // be returned here.
        Recycle(*p);
    };
    Register(piece, TargetType::Inventory, startUIPosition, std::move(parms));
}

}  // namespace Items
