#pragma once
#include <memory>
#include <vector>

#include "Characters/Common/AllyType.h"
#include "Characters/Common/BuffModifier.h"
#include "Items/Cards/CardData.h"

namespace Characters::Common {

// The definition record of an ally: a card with a price and a cooldown.
class AllyData : public Items::Cards::CardData {
public:
    bool hasCard = false;
    AllyType allyType = AllyType::Attacking;
    int cardPrice = 0;  // bread; also the basis of level-up costs and refunds
    float cardCd = 0;   // seconds
    // What this ally gives others as a buff. Shared by reference: a character that receives them
    // splits out exactly these objects again.
    std::vector<std::shared_ptr<const BuffModifier>> buffModifiers;

    bool ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& reader);
};

}  // namespace Characters::Common
