/*
 * Loads the enemy records through the shared list reader and checks the result. The JsonField
 * overloads unwrap the asset loader's field and pass its file name on for the messages.
 */
#include "Characters/Common/EnemyDataList.h"

#include <stdexcept>

#include "Characters/Common/DefinitionListJson.h"

namespace Characters::Common {

const EnemyData& EnemyDataList::Item(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("index");
    return list[static_cast<size_t>(index)];
}

bool EnemyDataList::FromJson(const nlohmann::json& j, EnemyDataList& out, std::string_view file) {
    return ReadDefinitionList(j, file, out.list);
}

// Counts the records that survived loading: three authored with two rejected leaves one, and the
// check fails.
bool EnemyDataList::Validate(const EnemyDataList& data, std::string_view file) {
    // A random pick needs one record, and a random spawn at a point uses the second one.
    if (data.list.size() < 2) {
        Engine::Log::Error("{}: field 'list': {} enemy records, at least 2 are needed", file, data.list.size());
        return false;
    }
    return true;
}

void EnemyDataList::FromJson(const Engine::JsonField& j, EnemyDataList& out) {
    static const nlohmann::json none;
    // A field without a raw value is read as JSON null, so it is logged as a missing list rather
    // than dereferenced.
    FromJson(j.Raw() ? *j.Raw() : none, out, j.File());
}

void EnemyDataList::Validate(const Engine::JsonField& j) const { Validate(*this, j.File()); }

}  // namespace Characters::Common
