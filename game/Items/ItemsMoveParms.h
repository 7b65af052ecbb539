#pragma once
#include <functional>

#include "Items/ItemsMoveAnimateType.h"

namespace Items {

// One flight's settings.
struct ItemsMoveParms {
    float scale = 0;     // the item's final scale; 0 or less means 1
    float duration = 0;  // seconds of the glide (game time); 0 or less means 1
    ItemsMoveAnimateType animateType = ItemsMoveAnimateType::ZoomInOut;
    std::function<void()> onComplete;  // where the gain happens: run once the item has arrived
    bool doNotRecycle = false;         // true: the item is handed on after the flight, not pooled
};

}  // namespace Items
