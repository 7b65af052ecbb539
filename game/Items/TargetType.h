#pragma once

namespace Items {

// Where a collected item flies to. Exp was added after the first two: experience dropped by a
// defeated enemy flies to the experience counter like bread to the bread counter.
enum class TargetType : int {
    Bread = 0,
    Inventory = 1,
    Exp = 2,
};

}  // namespace Items
