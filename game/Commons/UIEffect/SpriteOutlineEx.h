#pragma once
// Room for a world sprite's outline outside its visible pixels: the sprite's corners are pushed
// out along their diagonals by the width (in sprite pixels), and the outline-ex shader gets the
// width and the sprite's texture rectangle per vertex. Only this renderer's own geometry changes:
// the sprite is shared by every renderer that shows it and is never written.
#include <vector>

#include "core/Core.h"
#include "render/Material.h"
#include "render/SpriteDrawable.h"

namespace Commons::UIEffect {

class SpriteOutlineEx : public Engine::Component {
    BF_COMPONENT(SpriteOutlineEx)
public:
    static constexpr const char* ShaderName = "UI/Shader/SpriteOutlineEx";

    float outlineWidth = 0;  // sprite pixels

    // Finds the sprite (set by now by whoever built the renderer) and grows the mesh.
    void Start() override;
    void OnDestroying() override;
    void Refresh();

    // Min u, min v, max u, max v of the texture coordinates (starting from min 1 and max 0).
    static Engine::Vec4 CalculateBound(const std::vector<Engine::Vec2>& uvs);
    // Each vertex pushed out by `len` sprite pixels along the bisector of its neighbours in angle
    // order around the origin (away from the origin), in the input order.
    std::vector<Engine::Vec2> ExpandVertices(const std::vector<Engine::Vec2>& vertices, float len) const;
    static bool CompareByAngle(Engine::Vec2 a, Engine::Vec2 b);
    // The first vertex within 0.01 of target, or -1.
    static int FindIndex(const std::vector<Engine::Vec2>& vertices, Engine::Vec2 target);

private:
    Engine::Ref<Engine::SpriteDrawable> _spriteRenderer;
    const Engine::Sprite* _sprite = nullptr;
    std::vector<Engine::Vec2> _originalVertices;
    float _ppu = 0;
    Engine::MaterialPtr _material;
    Engine::Vec4 _bound{};
};

}  // namespace Commons::UIEffect
