#pragma once

namespace Core::ToolKits {

class Timer {
public:
    // Frame throttle for costly per-frame checks: called once per frame it is true on every
    // (frameInterval + 1)-th frame; interval 10 gives every 11th frame, 0 every frame.
    static bool IsActionFrame(int& frameCount, int frameInterval) {
        if (frameCount < frameInterval) {
            ++frameCount;
            return false;
        }
        frameCount = 0;
        return true;
    }
};

}  // namespace Core::ToolKits
