/*
 * Converts between drawable pixels, viewport fractions and the z = 0 world plane for an
 * orthographic view. Each conversion combines the pixel size, the node's position and the
 * units-per-pixel factor at call time, so no cached matrix needs refreshing. Activation and
 * destruction keep the scene's main-camera pointer in step.
 */
#include "camera/Camera.h"

#include "input/Platform.h"
#include "scenes/Scenes.h"

namespace Engine {

// Uses the screen unless both axes are at least 1, then raises each axis to 1, so a division by
// the pixel size never meets zero.
Vec2 Camera::PixelSize() const {
    Vec2 p = (_pixelSize.x >= 1 && _pixelSize.y >= 1) ? _pixelSize : Platform::ScreenSize();
    if (p.x < 1) p.x = 1;
    if (p.y < 1) p.y = 1;
    return p;
}

float Camera::Aspect() const {
    Vec2 p = PixelSize();
    return p.x / p.y;
}

float Camera::UnitsPerPixel() const { return 2 * size / PixelSize().y; }

Vec3 Camera::Position() const { return NodePtr() ? GetNode().Position() : Vec3{}; }

// Size 5 at 1000 pixels high gives k = 0.01, so 100 pixels right of the centre is 1 unit right.
Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    Vec2 half = PixelSize() * 0.5f;
    Vec2 w = Position().xy() + (screen - half) * UnitsPerPixel();
    return {w.x, w.y, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    float k = UnitsPerPixel();
    return (world.xy() - Position().xy()) / k + PixelSize() * 0.5f;
}

Vec3 Camera::ViewToWorld(Vec2 viewport) const {
    Vec2 p = PixelSize();
    return ScreenToWorld(Vec2{viewport.x * p.x, viewport.y * p.y});
}

Vec2 Camera::WorldToView(Vec3 world) const {
    Vec2 s = WorldToScreen(world), p = PixelSize();
    return {s.x / p.x, s.y / p.y};
}

Vec2 Camera::ScreenDeltaToWorld(Vec2 delta) const { return delta * UnitsPerPixel(); }

Rect Camera::WorldRect() const {
    float h = 2 * size, w = h * Aspect();
    Vec2 c = Position().xy();
    return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

Camera* Camera::CreateMain(std::string name) {
    Node* n = Node::CreateRoot(std::move(name));
    n->SetLocalPosition({0, 0, -10});
    n->SetTag("MainCamera");
    return n->Add<Camera>();
}

void Camera::OnActivate() {
    if (isMain && !Scenes::MainCamera()) Scenes::SetMainCamera(this);
}

void Camera::OnDestroying() {
    if (Scenes::MainCamera() == this) Scenes::SetMainCamera(nullptr);
}

}  // namespace Engine
