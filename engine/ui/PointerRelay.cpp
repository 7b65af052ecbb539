/*
 * Keeps a list of callbacks per pointer kind and reports only the kinds that have some, so events
 * of other kinds can go on to an ancestor.
 */
#include "ui/PointerRelay.h"

namespace Engine::Ui {

void PointerRelay::On(PointerKind kind, Callback fn) {
    const auto i = static_cast<size_t>(kind);
    // An empty function is dropped here because calling it in OnPointer would throw.
    if (i < _callbacks.size() && fn) _callbacks[i].push_back(std::move(fn));
}
void PointerRelay::Clear(PointerKind kind) {
    const auto i = static_cast<size_t>(kind);
    if (i < _callbacks.size()) _callbacks[i].clear();
}
void PointerRelay::ClearAll() {
    for (auto& v : _callbacks) v.clear();
}

uint32_t PointerRelay::PointerKinds() const {
    uint32_t bits = 0;
    for (size_t i = 0; i < _callbacks.size(); ++i)
        if (!_callbacks[i].empty()) bits |= 1u << i;
    return bits;
}

void PointerRelay::OnPointer(const PointerEvent& e) {
    const auto i = static_cast<size_t>(e.kind);
    if (i >= _callbacks.size()) return;
    // A callback may register more callbacks; run the ones present when the event arrived.
    const size_t n = _callbacks[i].size();
    // The second bound check covers a callback that clears its own list midway.
    for (size_t k = 0; k < n && k < _callbacks[i].size(); ++k) {
        // Called through a copy, since a callback that registers or clears may free the stored one
        // while it runs.
        Callback fn = _callbacks[i][k];
        fn(e);
    }
}

}  // namespace Engine::Ui
