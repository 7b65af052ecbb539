/*
 * Runs the pointer phase for one frame and supplies the world side of hit testing. DispatchFrame
 * updates the gestures, then feeds the mouse and each touch. Feed hit-tests through HitAll, which
 * comes back here to turn the screen point into a world point and to append collider hits.
 */
#include "ui/PointerWorld.h"

#include "camera/Camera.h"
#include "scenes/Scenes.h"
#include "ui/Gestures.h"

#include <cmath>

#include "input/Input.h"
#include "physics/Collider.h"
#include "physics/Physics.h"

namespace Engine::Ui::Pointer {

namespace Detail {

bool ScreenToWorld(Vec2 screen, Vec2* out) {
    const Camera* cam = Scenes::MainCamera();
    // On false the callers skip world canvases and colliders, while overlay canvases still take
    // hits.
    if (!cam || !cam->IsActiveAndEnabled()) return false;
    const Vec3 w = cam->ScreenToWorld(screen);
    if (!std::isfinite(w.x) || !std::isfinite(w.y)) return false;
    *out = {w.x, w.y};
    return true;
}

void AppendColliderHits(Vec2 screen, std::vector<Hit>& out) {
    Vec2 w;
    // Hits are appended without clearing, because out already holds the interface hits, which must
    // stay in front.
    if (!ScreenToWorld(screen, &w)) return;
    // Every enabled collider on an active node, sensors included, in the query's order.
    static std::vector<Collider*> buffer;
    Physics::AtPoint(w, HitFilter{Layers::All, true}, buffer);
    for (Collider* c : buffer)
        out.push_back(Hit{&c->GetNode(), false, nullptr, {w.x, w.y, c->GetNode().Position().z}});
}

}  // namespace Detail

void DispatchFrame() {
    // Has to come before any Feed, which sets the seen flag again; CancelUnseen at the end relies
    // on it to find touches that got no sample.
    Detail::MarkUnseen();
    const auto& touches = Input::TouchList();
    Vec2 first, second;
    int count = 0;
    for (const auto& t : touches) {
        // Lifted touches don't count as fingers: with two touches and one just ended, the gestures
        // see a count of 1.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        if (count == 0) first = t.position;
        else if (count == 1) second = t.position;
        ++count;
    }
    Gestures::Detail::Update(Input::Wheel(), count, first, second);
    // With desktop touch emulation the left button already arrives as touch 0; feeding the mouse
    // too would press and click everything twice.
    const bool emulating = Input::TouchEmulation();
    Sample mouse;
    mouse.id = kMouseId;
    mouse.position = Input::MousePos();
    // Emulation silences only the button; position and wheel are still fed, so hover and scrolling
    // keep working.
    mouse.pressed = !emulating && Input::ButtonPressed(0);
    mouse.released = !emulating && Input::ButtonReleased(0);
    mouse.held = !emulating && Input::ButtonHeld(0);
    mouse.wheel = Input::Wheel();
    mouse.hoverAlways = true;
    Feed(mouse);
    for (const auto& t : touches) {
        Sample s;
        s.id = t.id;
        s.position = t.position;
        s.hoverAlways = false;
        // A touch has one phase per frame, so pressed and released are never both set, and Feed's
        // release-then-press branch can't run for it.
        s.pressed = t.phase == TouchPhase::Began;
        s.released = t.phase == TouchPhase::Ended;
        s.canceled = t.phase == TouchPhase::Canceled;
        s.held = !s.released && !s.canceled;
        Feed(s);
    }
    Detail::CancelUnseen();
}

}  // namespace Engine::Ui::Pointer
