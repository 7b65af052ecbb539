/*
 * Widens an interface image's triangles so that a shader has room to draw an outline around the
 * picture. Start gives the image its material and calls Refresh, which passes on colour and width
 * and requests a rebuild; ModifyMesh then moves the vertices. The width acts in both material and
 * mesh, so a change to it takes effect through Refresh.
 */
#include "Commons/UIEffect/OutlineEx.h"

#include <algorithm>
#include <cmath>

#include "render/Material.h"
#include "ui/Image.h"

namespace Commons::UIEffect {

namespace {
constexpr float Epsilon = 1e-6f;

// A zero-length edge yields a zero vector instead of a division by zero.
Engine::Vec2 Normalised(Engine::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len < Epsilon ? Engine::Vec2{0, 0} : Engine::Vec2{v.x / len, v.y / len};
}
float Length(Engine::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

void OutlineEx::Start() {
    // The element gets a material of its own (the interface canvas always carries the extra
    // texture channels the shader reads).
    if (auto* image = GetNode().Find<Engine::Ui::Image>()) image->SetMaterial(Engine::Material::Create(ShaderName));
    // Must follow SetMaterial, so that the values land in the new material.
    Refresh();
}

void OutlineEx::Refresh() {
    static const int colorId = Engine::PropId("_OutlineColor"), widthId = Engine::PropId("_OutlineWidth");
    if (auto* image = GetNode().Find<Engine::Ui::Image>())
        if (const Engine::MaterialPtr& m = image->GetMaterial()) {
            m->SetColor(colorId, outlineColor);
            m->SetFloat(widthId, static_cast<float>(outlineWidth));
        }
    MarkDirty();
}

void OutlineEx::ModifyMesh(Engine::Ui::VertexStream& stream) {
    _mVertexList.assign(stream.begin(), stream.end());
    const float w = static_cast<float>(outlineWidth);
    // Three consecutive vertices form one triangle; one or two left over are copied unchanged.
    for (size_t i = 0; i + 2 < _mVertexList.size(); i += 3) {
        Engine::Ui::Vertex* tri[3] = {&_mVertexList[i], &_mVertexList[i + 1], &_mVertexList[i + 2]};
        const Engine::Vec2 pA = tri[0]->position, pB = tri[1]->position, pC = tri[2]->position;
        const Engine::Vec2 tA{tri[0]->uv0.x, tri[0]->uv0.y}, tB{tri[1]->uv0.x, tri[1]->uv0.y},
            tC{tri[2]->uv0.x, tri[2]->uv0.y};
        // The more horizontal of the first two edges is the triangle's X axis, the other its Y axis.
        const Engine::Vec2 eAB = Normalised(pB - pA), eBC = Normalised(pC - pB);
        Engine::Vec2 triX, triY, uvX, uvY;
        // For A(0,0), B(0,10), C(10,10), AB is vertical, so BC becomes the X axis and AB the Y
        // axis.
        if (std::abs(eAB.x) > std::abs(eBC.x)) {
            triX = pB - pA, triY = pC - pB, uvX = tB - tA, uvY = tC - tB;
        } else {
            triX = pC - pB, triY = pB - pA, uvX = tC - tB, uvY = tB - tA;
        }
        const Engine::Vec2 centre{0.5f * (std::min({pA.x, pB.x, pC.x}) + std::max({pA.x, pB.x, pC.x})),
                                  0.5f * (std::min({pA.y, pB.y, pC.y}) + std::max({pA.y, pB.y, pC.y}))};
        const Engine::Vec2 uvMin{std::min({tA.x, tB.x, tC.x}), std::min({tA.y, tB.y, tC.y})};
        const Engine::Vec2 uvMax{std::max({tA.x, tB.x, tC.x}), std::max({tA.y, tB.y, tC.y})};
        // Texture per pixel along each axis; a degenerate axis moves no texture.
        const float lenX = Length(triX), lenY = Length(triY);
        // If u runs 0 to 1 over 10 pixels, this is 0.1 per pixel; width 4 then shifts u by 0.4, to
        // -0.4 and 1.4.
        const Engine::Vec2 uvPerX = lenX < Epsilon ? Engine::Vec2{0, 0} : uvX * (1.0f / lenX);
        const Engine::Vec2 uvPerY = lenY < Epsilon ? Engine::Vec2{0, 0} : uvY * (1.0f / lenY);
        // An edge running left has its texture step measured leftwards, so the sign turns it back
        // to match a rightward offset.
        const float signX = triX.x > 0 ? 1.0f : -1.0f, signY = triY.y > 0 ? 1.0f : -1.0f;
        for (Engine::Ui::Vertex* v : tri) {
            const float offsetX = v->position.x > centre.x ? w : -w;
            const float offsetY = v->position.y > centre.y ? w : -w;
            v->position = v->position + Engine::Vec2{offsetX, offsetY};
            const Engine::Vec2 duv = uvPerX * (offsetX * signX) + uvPerY * (offsetY * signY);
            v->uv0 = {v->uv0.x + duv.x, v->uv0.y + duv.y, 0, 0};
            // All three vertices get the same original bounds, so interpolation leaves them
            // constant across the triangle.
            v->uv1 = {uvMin.x, uvMin.y, 0, 0};
            v->uv2 = {uvMax.x, uvMax.y, 0, 0};
        }
    }
    stream.clear();
    stream.insert(stream.end(), _mVertexList.begin(), _mVertexList.end());
}

}  // namespace Commons::UIEffect
