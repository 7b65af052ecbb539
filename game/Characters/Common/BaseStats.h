#pragma once
// One named base value of a character: the level-1 value from its definition record and the
// current, level-adjusted value. Changing it notifies nobody; the stats controller that owns it
// invalidates its own cache.
#include <string>
#include <string_view>

namespace Characters::Common {

class BaseStats {
public:
    BaseStats(std::string_view statsName, float value)
        : statsName(statsName), value(value), originalValue(value) {}

    const std::string& StatsName() const { return statsName; }
    float Value() const { return value; }
    float OriginalValue() const { return originalValue; }

    void ResetValue() { value = originalValue; }
    void ModifyValue(float change) { value += change; }
    void SetValue(float newValue) { value = newValue; }

private:
    std::string statsName;
    float value;
    float originalValue;
};

}  // namespace Characters::Common
