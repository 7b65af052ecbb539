#pragma once
// Every enemy definition record, in authored order.
#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "Characters/Common/EnemyData.h"
#include "assets/JsonField.h"

namespace Characters::Common {

class EnemyDataList {
public:
    std::vector<EnemyData> list;

    int Count() const { return static_cast<int>(list.size()); }
    // An index outside the list is a programming error (std::out_of_range naming "index").
    const EnemyData& Item(int index) const;
    const std::vector<EnemyData>& List() const { return list; }

    // Loading: broken records are rejected and logged (file, record, field); false only when the
    // file holds no list at all.
    static bool FromJson(const nlohmann::json& j, EnemyDataList& out, std::string_view file);
    // Checks of the whole list once loaded.
    static bool Validate(const EnemyDataList& data, std::string_view file);

    // The data asset loader's entry points (Engine::Assets::Get<EnemyDataList>(AssetPath)).
    static constexpr const char* AssetPath = "SO/EnemyDataList";
    static void FromJson(const Engine::JsonField& j, EnemyDataList& out);
    void Validate(const Engine::JsonField& j) const;
};

}  // namespace Characters::Common
