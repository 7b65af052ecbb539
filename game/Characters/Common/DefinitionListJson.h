#pragma once
// Shared loading of the two definition lists. A record with a broken or missing field, or an id
// already used in the same list, is rejected with a message naming the file, the record and the
// field; the other records still load, so one typo does not empty a whole side.
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Core/ToolKits/JsonReader.h"
#include "log/Log.h"

namespace Characters::Common {

template <class Record>
bool ReadDefinitionList(const nlohmann::json& root, std::string_view file, std::vector<Record>& out) {
    out.clear();
    const nlohmann::json* list = nullptr;
    if (root.is_object()) {
        auto it = root.find("list");
        if (it != root.end() && it->is_array()) list = &*it;
    }
    if (!list) {
        Engine::Log::Error("{}: field 'list': missing or not an array", file);
        return false;
    }
    std::set<std::string> ids;
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& item = list->at(i);
        std::string label = "#" + std::to_string(i);
        if (item.is_object()) {
            auto id = item.find("charId");
            if (id != item.end() && id->is_string()) label = id->get<std::string>();
        }
        Core::ToolKits::JsonReader reader(std::string(file), label);
        Record record;
        bool ok = record.ReadJson(item, reader);
        if (ok && !ids.insert(record.charId).second) {
            reader.Fail("charId", "'" + record.charId + "' is already used in this list");
            ok = false;
        }
        if (!ok) {
            Engine::Log::Error("{}: record '{}' rejected", file, label);
            continue;
        }
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace Characters::Common
