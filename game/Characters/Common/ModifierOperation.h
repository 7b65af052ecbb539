#pragma once
#include <cstdint>

namespace Characters::Common {

// How a modifier's value m acts on the running value v of a stat with base value b.
enum class ModifierOperation : int32_t {
    Add = 0,                  // v + m
    BaseMultIncrease = 1,     // v + b * m  (a fraction of the base: 0.2 = +20 % of base)
    CurrentMultIncrease = 2,  // v + v * m  (a fraction of the value reached so far)
    Override = 3,             // m
};

}  // namespace Characters::Common
