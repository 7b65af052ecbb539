#pragma once

namespace Characters::Common {

// A cache entry of a final stat value. The one shared dirty entry marks a stale key; a fresh clean
// entry is stored each time a value is computed.
class DirtyFlagStats {
public:
    DirtyFlagStats(float value, bool isDirty) : Value(value), IsDirty(isDirty) {}

    static const DirtyFlagStats& dirty() {
        static const DirtyFlagStats marker(0, true);
        return marker;
    }

    float Value;
    bool IsDirty;
};

}  // namespace Characters::Common
