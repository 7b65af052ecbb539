/*
 * Keeps two process-wide registries, one turning property names into integer ids and one turning
 * names into shaders, and builds property blocks and materials on top of them. A block is a vector
 * sorted by id, so reads and writes binary search it, and each setter goes through Slot to find or
 * make its entry. The shader registry fills itself with the built-ins on first access and has no
 * removal, which is why materials can hold plain Shader pointers. Shader constructors call PropId,
 * so building the shader registry also adds property names.
 */
#include "render/Material.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "log/Log.h"
#include "render/ShaderSources.h"

namespace Engine {

// ---- property ids ---------------------------------------------------------------------------------
namespace {
// An id is an index into names, and ids is the reverse map, so both must grow together and entries
// must not be removed or reordered.
struct PropRegistry {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
PropRegistry& Props() {
    static PropRegistry r;
    return r;
}
}  // namespace

// Ids are handed out from 0 in the order names are first asked for, so the same name can get
// another id in another run; store names, not ids, in anything that outlives the process.
int PropId(std::string_view name) {
    auto& r = Props();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    int id = int(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

// The reference points into the registry's vector, so a later PropId call that adds a name may
// invalidate it.
const std::string& PropName(int id) {
    static const std::string empty;
    auto& r = Props();
    return id >= 0 && size_t(id) < r.names.size() ? r.names[size_t(id)] : empty;
}

// ---- property blocks --------------------------------------------------------------------------------
PropValue& PropertyBlock::Slot(int id) {
    // Inserting at the lower bound keeps the ids sorted and unique: with ids 2 and 5 present,
    // asking for 3 puts it between them. The returned reference lasts only until the next
    // insertion or removal.
    auto it = std::lower_bound(_items.begin(), _items.end(), id,
                               [](const std::pair<int, PropValue>& p, int k) { return p.first < k; });
    if (it == _items.end() || it->first != id) it = _items.insert(it, {id, PropValue{}});
    return it->second;
}

const PropValue* PropertyBlock::Find(int id) const {
    auto it = std::lower_bound(_items.begin(), _items.end(), id,
                               [](const std::pair<int, PropValue>& p, int k) { return p.first < k; });
    return it != _items.end() && it->first == id ? &it->second : nullptr;
}

void PropertyBlock::Remove(int id) {
    auto it = std::lower_bound(_items.begin(), _items.end(), id,
                               [](const std::pair<int, PropValue>& p, int k) { return p.first < k; });
    if (it != _items.end() && it->first == id) _items.erase(it);
}

void PropertyBlock::SetFloat(int id, float value) {
    auto& s = Slot(id);
    // Dropping the texture matters when the slot held one before: it would stay alive, and two
    // blocks with the same float would compare unequal, so DrawList::AddBlock could not share
    // them.
    s.type = PropType::Float; s.v = {value, 0, 0, 0}; s.tex.reset();
}
void PropertyBlock::SetInt(int id, int value) {
    auto& s = Slot(id);
    // Stored as a float, so integers are exact only up to 16777216 in magnitude; 16777217 reads
    // back as 16777216.
    s.type = PropType::Int; s.v = {float(value), 0, 0, 0}; s.tex.reset();
}
void PropertyBlock::SetColor(int id, Color c) {
    auto& s = Slot(id);
    s.type = PropType::Color; s.v = {c.r, c.g, c.b, c.a}; s.tex.reset();
}
void PropertyBlock::SetVector(int id, Vec4 v) {
    auto& s = Slot(id);
    s.type = PropType::Vector; s.v = v; s.tex.reset();
}
void PropertyBlock::SetTexture(int id, std::shared_ptr<Texture> t) {
    auto& s = Slot(id);
    // A null texture still takes a slot, so Has reports true while GetTexture returns null; use
    // Remove to make the property absent.
    s.type = PropType::Texture; s.v = {}; s.tex = std::move(t);
}
float PropertyBlock::GetFloat(int id, float fallback) const {
    const PropValue* p = Find(id);
    return p && p->type != PropType::Texture ? p->v.x : fallback;
}
int PropertyBlock::GetInt(int id, int fallback) const {
    const PropValue* p = Find(id);
    // Reads the first component of any numeric type, cutting the fraction towards zero: a float
    // 2.7 gives 2 and -2.7 gives -2.
    return p && p->type != PropType::Texture ? int(p->v.x) : fallback;
}
Color PropertyBlock::GetColor(int id, Color fallback) const {
    const PropValue* p = Find(id);
    // A float or int yields the fallback here, whereas GetVector accepts it: a float 1 taken as a
    // colour would be red with zero alpha.
    return p && (p->type == PropType::Color || p->type == PropType::Vector)
               ? Color{p->v.x, p->v.y, p->v.z, p->v.w} : fallback;
}
Vec4 PropertyBlock::GetVector(int id, Vec4 fallback) const {
    const PropValue* p = Find(id);
    return p && p->type != PropType::Texture ? p->v : fallback;
}
std::shared_ptr<Texture> PropertyBlock::GetTexture(int id) const {
    const PropValue* p = Find(id);
    return p && p->type == PropType::Texture ? p->tex : nullptr;
}

// ---- shaders ----------------------------------------------------------------------------------------
namespace {
uint32_t g_nextShaderId = 1;

// Shaders sit behind unique_ptr, so the raw pointers in byName and all stay valid when the owned
// vector grows.
struct ShaderRegistry {
    std::vector<std::unique_ptr<Shader>> owned;
    std::map<std::string, const Shader*, std::less<>> byName;
    std::vector<const Shader*> all;
    std::vector<std::string> warned;
};

ShaderRegistry& Registry();

void AddBuiltins(ShaderRegistry& r) {
    auto add = [&](const char* name, const std::string& fs, uint32_t features = 0,
                   const char* widthProp = "", const char* colorProp = "") {
        auto s = std::make_unique<Shader>(name, ShaderSources::Vertex(), fs, features, widthProp, colorProp);
        r.byName[s->Name()] = s.get();
        r.all.push_back(s.get());
        r.owned.push_back(std::move(s));
    };
    const uint32_t outline = uint32_t(ShaderFeature::Outline8);
    add("sprite", ShaderSources::Sprite());
    add("interface", ShaderSources::Sprite());
    add("gray", ShaderSources::Gray());
    add("fill", ShaderSources::Fill());
    add("outline", ShaderSources::Outline("_OutlineColor", false), outline, "_OutlineWidth", "_OutlineColor");
    // The colour name given to the source must match the one given as colorProp. This shader
    // spells it with a capital L, so its property id differs from that of "_OutlineColor".
    add("Sprites/Shader/Outline", ShaderSources::Outline("_OutLineColor", false), outline, "_OutLineSpread",
        "_OutLineColor");
    add("fill-outline", ShaderSources::Outline("_OutlineColor", true), outline, "_OutlineWidth", "_OutlineColor");
    add("text", ShaderSources::Text());
    add("text-outline", ShaderSources::TextOutline(), outline, "_OutlineWidth", "_OutlineColor");
    // Registered without the Outline8 feature, so OutlineWidthProp and OutlineColorProp stay -1
    // for this shader and the next.
    add("UI/Shader/OutlineEx", ShaderSources::InterfaceOutlineEx());
    add("UI/Shader/SpriteOutlineEx", ShaderSources::SpriteOutlineEx());
    add("particle", ShaderSources::Sprite());
    add("shadow", ShaderSources::Shadow());
}

ShaderRegistry& Registry() {
    static ShaderRegistry r;
    if (r.all.empty()) AddBuiltins(r);
    return r;
}
}  // namespace

Shader::Shader(std::string name, std::string vs, std::string fs, uint32_t features, std::string widthProp,
               std::string colorProp)
    : _name(std::move(name)), _vs(std::move(vs)), _fs(std::move(fs)), _features(features), _id(g_nextShaderId++) {
    if (!widthProp.empty()) _widthProp = PropId(widthProp);
    if (!colorProp.empty()) _colorProp = PropId(colorProp);
}

namespace Shaders {
const Shader* Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

// The fallback lookup succeeds because the registry adds "sprite" before its first lookup and
// nothing removes it.
const Shader* Get(std::string_view name) {
    if (const Shader* s = Find(name)) return s;
    auto& r = Registry();
    if (std::find(r.warned.begin(), r.warned.end(), name) == r.warned.end()) {
        r.warned.emplace_back(name);
        Log::Error("找不到着色器 \"{}\"，改用 sprite", name);
    }
    return Find("sprite");
}

// Takes ownership even when the name is taken: the duplicate is destroyed on return, so callers
// should look the shader up again instead of keeping a raw pointer. Built-ins are added first and
// therefore cannot be replaced.
void Register(std::unique_ptr<Shader> shader) {
    if (!shader) return;
    auto& r = Registry();
    auto it = r.byName.find(shader->Name());
    if (it != r.byName.end()) {
        Log::Warning("着色器 \"{}\" 重复注册，保留第一个", shader->Name());
        return;
    }
    r.byName[shader->Name()] = shader.get();
    r.all.push_back(shader.get());
    // The move has to come last, since it empties the pointer the two lines above read.
    r.owned.push_back(std::move(shader));
}

const std::vector<const Shader*>& All() { return Registry().all; }
}  // namespace Shaders

// ---- materials --------------------------------------------------------------------------------------
Material::Material(const Shader* shader, std::string name)
    : _shader(shader ? shader : Shaders::Get("sprite")), _name(std::move(name)) {}

MaterialPtr Material::Create(std::string_view shaderName, std::string name) {
    return std::make_shared<Material>(Shaders::Get(shaderName), std::move(name));
}

// Property values are copied, but textures and the shader are shared with the original.
MaterialPtr Material::Copy() const { return std::make_shared<Material>(*this); }

namespace Materials {
// Every caller asking for the same name gets the same material, so an edit shows wherever it is
// used; call Copy first for a private one.
const MaterialPtr& Default(std::string_view shaderName) {
    static std::map<std::string, MaterialPtr, std::less<>> defaults;
    auto it = defaults.find(shaderName);
    if (it != defaults.end()) return it->second;
    auto m = Material::Create(shaderName, std::string(shaderName));
    return defaults.emplace(std::string(shaderName), std::move(m)).first->second;
}
}  // namespace Materials

}  // namespace Engine
