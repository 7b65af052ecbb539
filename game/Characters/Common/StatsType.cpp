/*
 * Answers lookups on the stat keys by linear search through one ordered table.
 */
#include "Characters/Common/StatsType.h"

#include <algorithm>
#include <array>

namespace Characters::Common {

namespace {
// The order matters: IndexOf returns positions in this table, and IsCommon takes its first eight
// entries as the common keys. A new common key must stand before ProdTime and raise that bound.
constexpr std::array<std::string_view, StatsType::KeyCount> AllKeys{
    StatsType::Attack,   StatsType::Defense,  StatsType::Health,     StatsType::AttSpeed,
    StatsType::AttRange, StatsType::CritRate, StatsType::CritMult,   StatsType::MoveSpeed,
    StatsType::ProdTime, StatsType::BreadYield, StatsType::BuffRefreshTime, StatsType::BuffRange,
};
}  // namespace

std::vector<std::string> StatsType::GetStringFieldValues() {
    return std::vector<std::string>(AllKeys.begin(), AllKeys.end());
}

bool StatsType::IsKnown(std::string_view key) {
    return std::find(AllKeys.begin(), AllKeys.end(), key) != AllKeys.end();
}

int StatsType::IndexOf(std::string_view key) {
    for (size_t i = 0; i < AllKeys.size(); ++i)
        if (AllKeys[i] == key) return int(i);
    return -1;
}

bool StatsType::IsCommon(std::string_view key) {
    return std::find(AllKeys.begin(), AllKeys.begin() + 8, key) != AllKeys.begin() + 8;
}

}  // namespace Characters::Common
