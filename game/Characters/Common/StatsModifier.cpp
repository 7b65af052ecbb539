/*
 * Fills a modifier from a JSON object, reporting problems through the reader.
 */
#include "Characters/Common/StatsModifier.h"

#include "Core/ToolKits/JsonReader.h"

namespace Characters::Common {

bool StatsModifier::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    int before = r.Errors();
    if (!j.is_object()) {
        r.Fail("", "expected an object");
        return false;
    }
    // Without this check, a misspelt key would be accepted silently.
    if (r.String(j, "statsName", statsName) && !StatsType::IsKnown(statsName))
        r.Fail("statsName", "'" + statsName + "' is not a stat key");
    r.Float(j, "value", value);
    r.Enum(j, "operation", operation, 0, 3, false);
    r.Enum(j, "sourceType", sourceType, 0, 4, false);
    r.Int(j, "priority", priority, false);
    // Earlier errors may already be counted, so only a rise since entry means failure.
    return r.Errors() == before;
}

}  // namespace Characters::Common
