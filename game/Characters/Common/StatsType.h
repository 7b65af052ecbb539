#pragma once
// The stat keys. A key is both the storage key of a stat and the text shown to the player, so
// there is no other identifier: keys are compared as exact strings.
#include <string>
#include <string_view>
#include <vector>

namespace Characters::Common {

class StatsType {
public:
    // Common to every character.
    static constexpr std::string_view Attack = "攻击力";
    static constexpr std::string_view Defense = "防御力";
    static constexpr std::string_view Health = "生命值";
    static constexpr std::string_view AttSpeed = "攻击速度";
    static constexpr std::string_view AttRange = "攻击范围";
    static constexpr std::string_view CritRate = "暴击率";
    static constexpr std::string_view CritMult = "暴击倍率";
    static constexpr std::string_view MoveSpeed = "移动速度";
    // Present only where a definition record lists them as extra stats.
    static constexpr std::string_view ProdTime = "生产时间";
    static constexpr std::string_view BreadYield = "生产数量";
    static constexpr std::string_view BuffRefreshTime = "Buff刷新时间";
    static constexpr std::string_view BuffRange = "Buff范围";

    // All twelve keys, common ones first, in declaration order.
    static std::vector<std::string> GetStringFieldValues();
    // True for one of the twelve keys (exact match).
    static bool IsKnown(std::string_view key);
    // True for one of the eight keys every character has.
    static bool IsCommon(std::string_view key);
    // Position of the key among the twelve (the order above), -1 for any other text.
    static constexpr int KeyCount = 12;
    static int IndexOf(std::string_view key);
};

}  // namespace Characters::Common
