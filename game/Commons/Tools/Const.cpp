/*
 * Computes the squared drag threshold once; a 1920-pixel width gives 38.4 squared, or 1474.56.
 */
#include "Commons/Tools/Const.h"

#include "input/Platform.h"

namespace Commons::Tools {

float Const::CancelActionMoveDistanceSqr() {
    static const float value = [] {
        float d = Engine::Platform::ScreenSize().x * 0.02f;
        return d * d;
    }();
    return value;
}

}  // namespace Commons::Tools
