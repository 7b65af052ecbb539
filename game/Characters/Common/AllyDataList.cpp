/*
 * Loads the ally records, checks that there are some, and gives bounds-checked access; the
 * JsonField overloads unwrap the field and forward to the static functions.
 */
#include "Characters/Common/AllyDataList.h"

#include <stdexcept>

#include "Characters/Common/DefinitionListJson.h"

namespace Characters::Common {

const AllyData& AllyDataList::Item(int index) const {
    // Tested before the cast, because -1 would become a huge size_t.
    if (index < 0 || index >= Count()) throw std::out_of_range("index");
    return list[static_cast<size_t>(index)];
}

bool AllyDataList::FromJson(const nlohmann::json& j, AllyDataList& out, std::string_view file) {
    return ReadDefinitionList(j, file, out.list);
}

bool AllyDataList::Validate(const AllyDataList& data, std::string_view file) {
    if (data.list.empty()) {
        Engine::Log::Error("{}: field 'list': no ally records; the deck would be empty", file);
        return false;
    }
    return true;
}

void AllyDataList::FromJson(const Engine::JsonField& j, AllyDataList& out) {
    // A field without JSON is read as a null value, so no null pointer is dereferenced.
    static const nlohmann::json none;
    FromJson(j.Raw() ? *j.Raw() : none, out, j.File());
}

void AllyDataList::Validate(const Engine::JsonField& j) const { Validate(*this, j.File()); }

}  // namespace Characters::Common
