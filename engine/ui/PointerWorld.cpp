#include "ui/PointerWorld.h"

#include "camera/Camera.h"
#include "scenes/Scenes.h"
#include "ui/Gestures.h"

#include <cmath>

#if __has_include("physics/Physics.h")
#include "physics/Physics.h"
#define BF_UI_HAVE_PHYSICS 1
#endif
#if __has_include("input/Input.h")
#include "input/Input.h"
#define BF_UI_HAVE_INPUT 1
#endif

namespace Engine::Ui::Pointer {

namespace Detail {

bool ScreenToWorld(Vec2 screen, Vec2* out) {
    const Camera* cam = Scenes::MainCamera();
    if (!cam || !cam->IsActiveAndEnabled()) return false;
    const Vec3 w = cam->ScreenToWorld(screen);
    if (!std::isfinite(w.x) || !std::isfinite(w.y)) return false;
    *out = {w.x, w.y};
    return true;
}

void AppendColliderHits(Vec2 screen, std::vector<Hit>& out) {
#ifdef BF_UI_HAVE_PHYSICS
    Vec2 w;
    if (!ScreenToWorld(screen, &w)) return;
    static std::vector<Collider*> buffer(256);
    const HitFilter filter{0xFFFFFFFFu, true};
    const int n = Physics::AtPoint(w, filter, std::span<Collider*>(buffer.data(), buffer.size()));
    for (int i = 0; i < n; ++i) {
        Collider* c = buffer[size_t(i)];
        out.push_back(Hit{&c->GetNode(), false, nullptr, {w.x, w.y, c->GetNode().Position().z}});
    }
#else
    (void)screen;
    (void)out;
#endif
}

}  // namespace Detail

void DispatchFrame() {
#ifdef BF_UI_HAVE_INPUT
    Detail::MarkUnseen();
    const auto& touches = Input::TouchList();
    Vec2 first, second;
    int count = 0;
    for (const auto& t : touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        if (count == 0) first = t.position;
        else if (count == 1) second = t.position;
        ++count;
    }
    Gestures::Detail::Update(Input::Wheel(), count, first, second);
    Sample mouse;
    mouse.id = kMouseId;
    mouse.position = Input::MousePos();
    mouse.pressed = Input::ButtonPressed(0);
    mouse.released = Input::ButtonReleased(0);
    mouse.wheel = Input::Wheel();
    mouse.hoverAlways = true;
    Feed(mouse);
    for (const auto& t : touches) {
        Sample s;
        s.id = t.id;
        s.position = t.position;
        s.hoverAlways = false;
        s.pressed = t.phase == TouchPhase::Began;
        s.released = t.phase == TouchPhase::Ended;
        s.canceled = t.phase == TouchPhase::Canceled;
        Feed(s);
    }
    Detail::CancelUnseen();
#endif
}

}  // namespace Engine::Ui::Pointer
