/*
 * Turns a Click pointer event into OnClick and ignores other kinds.
 */
#include "ui/Button.h"

namespace Engine::Ui {

void Button::OnPointerEvent(const PointerEvent& e) {
    if (e.kind == PointerKind::Click) OnClick.Raise();
}

}  // namespace Engine::Ui
