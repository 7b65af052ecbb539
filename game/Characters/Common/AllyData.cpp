/*
 * Fills an ally record from JSON, card fields first, then the ally's own, and succeeds only if no
 * step logged an error.
 */
#include "Characters/Common/AllyData.h"

#include "Core/ToolKits/JsonReader.h"

namespace Characters::Common {

bool AllyData::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    // Success is judged by the change in the count, so errors the reader already held do not fail
    // this record.
    int before = r.Errors();
    if (!CardData::ReadJson(j, r)) return false;
    r.Bool(j, "hasCard", hasCard, false);
    r.Enum(j, "allyType", allyType, 0, 5, false);
    // Level-up costs are Level x (price / 5) in whole numbers, so a price below 5 makes levels free.
    if (r.Int(j, "cardPrice", cardPrice) && cardPrice < 5) r.Fail("cardPrice", "must be at least 5");
    if (r.Float(j, "cardCd", cardCd)) r.RequireRange("cardCd", cardCd, 0, 1e6f);
    buffModifiers.clear();
    if (const nlohmann::json* list = r.Array(j, "buffModifiers", false)) {
        for (size_t i = 0; i < list->size(); ++i) {
            Core::ToolKits::JsonReader::Scope scope(r, "buffModifiers[" + std::to_string(i) + "]");
            auto m = std::make_shared<BuffModifier>();
            // A rejected modifier is left out, but its errors also raise the shared count, so the
            // whole record fails.
            if (m->ReadJson(list->at(i), r)) buffModifiers.push_back(std::move(m));
        }
    }
    return r.Errors() == before;
}

}  // namespace Characters::Common
