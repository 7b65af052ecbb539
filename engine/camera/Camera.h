#pragma once
// The orthographic camera. Screen space is bottom-left origin, y up, drawable pixels; world units
// per pixel k = 2 * size / pixel height. Conversions ignore z and read the current values, so a
// tween applied earlier in the frame is already seen.
#include <cstdint>
#include <string>

#include "core/Core.h"
#include "core/Layers.h"

namespace Engine {

class Camera : public Component {
    BF_COMPONENT(Camera)
public:
    float size = 5;          // half of the visible height in world units
    float nearClip = 0.3f;   // world objects nearer than this in front of the camera are not drawn
    float farClip = 1000;
    uint32_t cullingMask = Layers::All;  // node layers drawn by this camera
    bool postProcessing = false;
    bool isMain = true;      // becomes the scene's main camera when activated and none is set
    Color background{0.53f, 0.77f, 0.92f, 1};

    // Pixel size follows the screen unless a render target sets its own (0 = the screen).
    Vec2 PixelSize() const;
    void SetPixelSize(Vec2 pixels) { _pixelSize = pixels; }
    float PixelWidth() const { return PixelSize().x; }
    float PixelHeight() const { return PixelSize().y; }
    float Aspect() const;
    float UnitsPerPixel() const;  // k

    Vec3 Position() const;        // the node's world position (z -10 for the main camera)
    Vec3 ScreenToWorld(Vec2 screen) const;       // z of the result is 0, the world plane
    Vec3 ScreenToWorld(Vec3 screen) const { return ScreenToWorld(screen.xy()); }
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ViewToWorld(Vec2 viewport) const;       // viewport: (0,0) bottom-left .. (1,1) top-right
    Vec2 WorldToView(Vec3 world) const;
    Vec2 ScreenDeltaToWorld(Vec2 delta) const;
    Rect WorldRect() const;                      // the visible world rectangle

    // A root "Main Camera" at (0, 0, -10) carrying a camera.
    static Camera* CreateMain(std::string name = "Main Camera");

    void OnActivate() override;
    void OnDestroying() override;

private:
    Vec2 _pixelSize{};
};

}  // namespace Engine
