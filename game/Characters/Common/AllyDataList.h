#pragma once
// Every ally definition record, in authored order.
#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "Characters/Common/AllyData.h"
#include "assets/JsonField.h"

namespace Characters::Common {

class AllyDataList {
public:
    std::vector<AllyData> list;

    int Count() const { return static_cast<int>(list.size()); }
    // An index outside the list is a programming error (std::out_of_range naming "index").
    const AllyData& Item(int index) const;
    const std::vector<AllyData>& List() const { return list; }

    // Loading: broken records are rejected and logged (file, record, field); false only when the
    // file holds no list at all.
    static bool FromJson(const nlohmann::json& j, AllyDataList& out, std::string_view file);
    // Checks of the whole list once loaded.
    static bool Validate(const AllyDataList& data, std::string_view file);

    // The data asset loader's entry points (Engine::Assets::Get<AllyDataList>(AssetPath)).
    static constexpr const char* AssetPath = "SO/AllyDataList";
    static void FromJson(const Engine::JsonField& j, AllyDataList& out);
    void Validate(const Engine::JsonField& j) const;
};

}  // namespace Characters::Common
