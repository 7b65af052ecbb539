/*
 * Combines group settings by walking from a node up to the root. Alphas multiply, so 0.5 inside
 * 0.5 gives 0.25, while the two switches stop at the first group that says false.
 */
#include "ui/Group.h"

#include <cmath>

#include "log/Log.h"

namespace Engine::Ui {

void Group::SetAlpha(float a) {
    if (std::isnan(a)) {
        Log::Warning("Group {}: alpha NaN refused, kept {}", GetNode().Path(), _alpha);
        return;
    }
    _alpha = Clamp01(a);
}

namespace {
// The callback returns false to end the walk early; disabled and destroyed groups are skipped, so
// they have no effect on the subtree.
template <class F>
void ForEachGroup(const Node& node, F&& f) {
    for (const Node* n = &node; n; n = n->Parent())
        for (size_t i = 0; i < n->ComponentCount(); ++i)
            if (auto* g = dynamic_cast<Group*>(n->ComponentAt(i)); g && g->Enabled() && !g->IsDestroyed())
                if (!f(*g)) return;
}
}  // namespace

float Group::EffectiveAlpha(const Node& node) {
    float a = 1;
    ForEachGroup(node, [&](Group& g) { a *= g.Alpha(); return true; });
    return a;
}
bool Group::EffectiveBlocksPointer(const Node& node) {
    bool b = true;
    ForEachGroup(node, [&](Group& g) { b = g.BlocksPointer(); return b; });
    return b;
}
bool Group::EffectiveInteractive(const Node& node) {
    bool b = true;
    ForEachGroup(node, [&](Group& g) { b = g.Interactive(); return b; });
    return b;
}

}  // namespace Engine::Ui
