#pragma once
// Shaders found by name, materials carrying named properties, and per-drawable property blocks.
//
// A property id comes from PropId(name) and is stable for the run. Every property is stored as four
// floats with a type tag; a shader uniform reads int and float alike, so the game may set
// "_GrayBlend" as an int while the shader treats it as a float.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Texture.h"

namespace Engine {

int PropId(std::string_view name);
const std::string& PropName(int id);  // "" for an unknown id

enum class PropType : uint8_t { Float, Int, Color, Vector, Texture };

struct PropValue {
    PropType type = PropType::Float;
    Vec4 v{};                       // float/int in v.x, colour as r,g,b,a in x,y,z,w
    std::shared_ptr<Texture> tex;   // texture properties only
    bool operator==(const PropValue& o) const {
        return type == o.type && v == o.v && tex == o.tex;
    }
};

// A small sorted list of property values. Used both inside materials and as per-drawable overrides.
class PropertyBlock {
public:
    void SetFloat(int id, float value);
    void SetInt(int id, int value);
    void SetColor(int id, Color value);
    void SetVector(int id, Vec4 value);
    void SetTexture(int id, std::shared_ptr<Texture> value);
    // Lookups fall back to `fallback` when the property is absent.
    float GetFloat(int id, float fallback = 0) const;
    int GetInt(int id, int fallback = 0) const;
    Color GetColor(int id, Color fallback = Color::White()) const;
    Vec4 GetVector(int id, Vec4 fallback = {}) const;
    std::shared_ptr<Texture> GetTexture(int id) const;
    bool Has(int id) const { return Find(id) != nullptr; }
    const PropValue* Find(int id) const;
    void Remove(int id);
    void Clear() { _items.clear(); }
    void Reserve(size_t n) { _items.reserve(n); }
    bool Empty() const { return _items.empty(); }
    const std::vector<std::pair<int, PropValue>>& Items() const { return _items; }
    bool operator==(const PropertyBlock& o) const { return _items == o._items; }

private:
    PropValue& Slot(int id);
    std::vector<std::pair<int, PropValue>> _items;  // sorted by id
};

enum class BlendMode : uint8_t {
    Premultiplied,  // out = src + dst * (1 - src.a); every texture is premultiplied at load
    Additive,       // out = src + dst; glow particles
    Opaque,
};

// How the renderer treats items drawn with a shader beyond binding it.
enum class ShaderFeature : uint32_t {
    None = 0,
    // The item's mesh is drawn 8 more times just before it, offset by the outline width, in the
    // outline colour (the vertex uv1.x = 1 marks those copies for the shader).
    Outline8 = 1u << 0,
};

class Shader {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource, uint32_t features,
           std::string widthProp, std::string colorProp);
    const std::string& Name() const { return _name; }
    const std::string& VertexSource() const { return _vs; }
    const std::string& FragmentSource() const { return _fs; }
    bool Has(ShaderFeature f) const { return (_features & uint32_t(f)) != 0; }
    // For outline shaders: the width (reference pixels; 100 per world unit) and colour properties.
    int OutlineWidthProp() const { return _widthProp; }
    int OutlineColorProp() const { return _colorProp; }
    uint32_t Id() const { return _id; }
    // Owned by the render device (a GL program); 0 until first use.
    mutable uint32_t deviceHandle = 0;
    mutable bool deviceFailed = false;   // compile/link failed once: logged, never retried

private:
    std::string _name, _vs, _fs;
    uint32_t _features;
    int _widthProp = -1, _colorProp = -1;
    uint32_t _id;
};

namespace Shaders {
// The built-in set: "sprite", "interface", "gray", "fill", "outline" (alias "Sprites/Shader/Outline"
// reading "_OutLineSpread"/"_OutLineColor"), "fill-outline", "text", "particle", "shadow".
// Unknown names log an error once and return the "sprite" shader, so a typo draws plainly.
const Shader* Get(std::string_view name);
const Shader* Find(std::string_view name);  // null when unknown, no log
void Register(std::unique_ptr<Shader> shader);
const std::vector<const Shader*>& All();
}  // namespace Shaders

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
public:
    explicit Material(const Shader* shader, std::string name = {});
    static MaterialPtr Create(std::string_view shaderName, std::string name = {});

    const std::string& Name() const { return _name; }
    const Shader* GetShader() const { return _shader; }
    void SetShader(const Shader* shader) { if (shader) _shader = shader; }
    BlendMode Blend() const { return _blend; }
    void SetBlend(BlendMode b) { _blend = b; }
    // The main texture, used when the drawable supplies none (interface raw images use their own).
    void SetMainTexture(std::shared_ptr<Texture> t) { _mainTex = std::move(t); }
    const std::shared_ptr<Texture>& MainTexture() const { return _mainTex; }

    void SetFloat(int id, float v) { _props.SetFloat(id, v); }
    void SetInt(int id, int v) { _props.SetInt(id, v); }
    void SetColor(int id, Color v) { _props.SetColor(id, v); }
    void SetVector(int id, Vec4 v) { _props.SetVector(id, v); }
    void SetTexture(int id, std::shared_ptr<Texture> v) { _props.SetTexture(id, std::move(v)); }
    float GetFloat(int id, float fallback = 0) const { return _props.GetFloat(id, fallback); }
    int GetInt(int id, int fallback = 0) const { return _props.GetInt(id, fallback); }
    Color GetColor(int id, Color fallback = Color::White()) const { return _props.GetColor(id, fallback); }
    Vec4 GetVector(int id, Vec4 fallback = {}) const { return _props.GetVector(id, fallback); }
    std::shared_ptr<Texture> GetTexture(int id) const { return _props.GetTexture(id); }
    bool HasProperty(int id) const { return _props.Has(id); }
    const PropertyBlock& Properties() const { return _props; }

    // An independent copy (same shader, properties and blend), for per-instance edits.
    MaterialPtr Copy() const;

private:
    const Shader* _shader;
    std::string _name;
    BlendMode _blend = BlendMode::Premultiplied;
    std::shared_ptr<Texture> _mainTex;
    PropertyBlock _props;
};

namespace Materials {
// Shared default materials, one per built-in shader name ("sprite", "interface", "text", ...).
const MaterialPtr& Default(std::string_view shaderName);
}  // namespace Materials

}  // namespace Engine
