#include <gtest/gtest.h>

#include "Commons/Tools/Const.h"
#include "input/Platform.h"

using Commons::Tools::Const;

// Measured once: the drag threshold stays what the first screen gave, through later resizes.
// (ctest runs every test in a process of its own, so this is the first use of Const here.)
TEST(Const, CancelDistanceIsTwoPercentOfTheFirstScreenWidthSquared) {
    Engine::Platform::SetScreenSize({1080, 1920});
    EXPECT_NEAR(Const::CancelActionMoveDistanceSqr(), 466.56f, 1e-3);
    Engine::Platform::SetScreenSize({2400, 1080});
    EXPECT_NEAR(Const::CancelActionMoveDistanceSqr(), 466.56f, 1e-3);
    Engine::Platform::Reset();
}
