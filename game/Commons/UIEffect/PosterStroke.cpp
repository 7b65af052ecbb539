/*
 * Switches a poster between its resting and hovered look. Pointer events arrive in OnPointer,
 * which passes them to the enter or exit handler; each handler sets shadow, scale and outline, and
 * exit restores what enter changed.
 */
#include "Commons/UIEffect/PosterStroke.h"

#include "Commons/UIEffect/OutlineEx.h"
#include "ui/Ui.h"

namespace Commons::UIEffect {

void PosterStroke::OnCreate() {
    // References already set are kept. A search may find nothing, hence the null checks in the
    // handlers.
    if (!outlineEx) outlineEx = GetNode().Find<OutlineEx>();
    if (!shadow) shadow = GetNode().Find<Engine::Ui::DropShadow>();
}

void PosterStroke::OnPointer(const Engine::PointerEvent& e) {
    if (e.kind == Engine::PointerKind::Enter) OnPointerEnter();
    else if (e.kind == Engine::PointerKind::Exit) OnPointerExit();
}

void PosterStroke::OnPointerEnter() {
    if (Engine::Ui::DropShadow* s = shadow.Get()) {
        s->SetEnabled(false);
        s->MarkDirty();
    }
    GetNode().SetLocalScale({HoverScale, HoverScale, 0});
    if (OutlineEx* o = outlineEx.Get()) {
        o->outlineWidth = HoverOutlineWidth;
        o->Refresh();
    }
}

void PosterStroke::OnPointerExit() {
    if (Engine::Ui::DropShadow* s = shadow.Get()) {
        s->SetEnabled(true);
        s->MarkDirty();
    }
    GetNode().SetLocalScale({1, 1, 0});
    if (OutlineEx* o = outlineEx.Get()) {
        // Zero width leaves the vertices where they are.
        o->outlineWidth = 0;
        o->Refresh();
    }
}

void PosterStroke::UpdateCanvas() { Engine::Ui::RebuildAll(); }

}  // namespace Commons::UIEffect
