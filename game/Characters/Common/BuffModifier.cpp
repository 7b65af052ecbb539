/*
 * Reads a buff's base modifier fields and its duration.
 */
#include "Characters/Common/BuffModifier.h"

#include "Core/ToolKits/JsonReader.h"

namespace Characters::Common {

bool BuffModifier::ReadJson(const nlohmann::json& j, Core::ToolKits::JsonReader& r) {
    int before = r.Errors();
    // The result is ignored because the error count covers it; duration is still checked.
    StatsModifier::ReadJson(j, r);
    if (r.Float(j, "duration", duration, false)) r.RequireRange("duration", duration, 0, 1e9f);
    return r.Errors() == before;
}

}  // namespace Characters::Common
