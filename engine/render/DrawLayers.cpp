/*
 * Holds the layer names in one shared list where a name's position is its index and its depth.
 * Names are only ever appended, so an index already handed out keeps its meaning.
 */
#include "render/DrawLayers.h"

#include <algorithm>

#include "log/Log.h"

namespace Engine::DrawLayers {

namespace {
struct State {
    std::vector<std::string> names{"Hide", "Background", "Shadow", "Character", "Foreground", "UI"};
    std::vector<std::string> warned;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Find(std::string_view name) {
    auto& n = S().names;
    auto it = std::find(n.begin(), n.end(), name);
    return it == n.end() ? -1 : int(it - n.begin());
}

int Register(std::string_view name) {
    int i = Find(name);
    if (i >= 0) return i;
    S().names.emplace_back(name);
    return int(S().names.size() - 1);
}

int Index(std::string_view name) {
    int i = Find(name);
    if (i >= 0) return i;
    auto& w = S().warned;
    // Each unknown name is remembered, so a lookup repeated every frame logs once.
    if (std::find(w.begin(), w.end(), name) == w.end()) {
        w.emplace_back(name);
        Log::Error("未知的绘制层 \"{}\"，使用 Background", name);
    }
    return Find("Background");
}

const std::string& Name(int index) {
    static const std::string empty;
    auto& n = S().names;
    return index >= 0 && size_t(index) < n.size() ? n[size_t(index)] : empty;
}

// Relies on "Hide" being the first entry of the initial list; reordering that list would break
// this.
int HideIndex() { return 0; }
const std::vector<std::string>& All() { return S().names; }

}  // namespace Engine::DrawLayers
