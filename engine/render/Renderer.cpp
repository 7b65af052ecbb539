/*
 * Builds a frame as four sorted, batched passes and hands them to the installed device.
 * RenderFrame clears the pass lists, fills them from the live sprites and texts and then from the
 * registered submitters. A pass then goes through SortPass, ExpandOutlines and BuildBatches in
 * that order, since each step reads the draw order the one before it leaves. The device, the
 * settings and the record that LastFrame returns live in one State; the device and the submitters
 * outlast both kinds of reset.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

#include "core/Frame.h"
#include "core/Layers.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "render/DrawGroup.h"
#include "render/DrawLayers.h"
#include "render/RendererInternal.h"
#include "render/SpriteDrawable.h"
#include "render/Sprites.h"
#include "text/TextDrawable.h"
#include "time/Time.h"

#include "camera/Camera.h"
#include "scenes/Scenes.h"

namespace Engine {

// With halfHeight 5.4 and 1080 pixels, one pixel covers 2 * 5.4 / 1080 = 0.01 units. A height of
// zero or less answers 1, which avoids the division.
float PassView::UnitsPerPixel() const {
    if (pass == RenderPass::OverlayLower || pass == RenderPass::OverlayUpper) return 1;
    return pixelHeight > 0 ? 2 * halfHeight / float(pixelHeight) : 1;
}

namespace RenderInternal {
std::vector<SpriteDrawable*>& SpriteList() {
    static std::vector<SpriteDrawable*> v;
    return v;
}
std::vector<TextDrawable*>& TextList() {
    static std::vector<TextDrawable*> v;
    return v;
}
}  // namespace RenderInternal

namespace {

// Draws nothing: headless runs keep only the record.
class NullDevice final : public RenderDevice {
public:
    bool IsGpu() const override { return false; }
    void BeginFrame(int, int, Color) override {}
    void DrawPass(const PassRecord&) override {}
    void EndFrame() override {}
    bool ReadPixels(int&, int&, std::vector<uint8_t>&) override { return false; }
    void SetWorldToOffscreen(bool) override {}
    void CompositeWorld() override {}
    void ReleaseTexture(Texture&) override {}
};

struct State {
    std::unique_ptr<RenderDevice> device = std::make_unique<NullDevice>();
    std::array<std::vector<Render::SubmitFn>, RenderPassCount> submitters;
    FrameRecord record;
    int splitOrder = 0;
    Color clear{0.70f, 0.90f, 0.99f, 1};  // the sky's light end
    bool hasOverride = false;
    bool worldOffscreen = false;
    PassView overrideView;
    uint64_t creation = 0;
    bool hooked = false;
    std::vector<const DrawGroup*> groupScratch;
    uint64_t framesDrawn = 0;
};

State& S() {
    static State s;
    return s;
}

void ResetSceneState() {
    auto& s = S();
    s.splitOrder = 0;
    s.clear = {0.70f, 0.90f, 0.99f, 1};
    s.worldOffscreen = false;
}

// Also drops the view override and the last frame's contents. The batches go together with the
// lists because they hold plain pointers obtained through the list's items.
void ResetState() {
    auto& s = S();
    for (auto& p : s.record.passes) {
        p.list.Clear();
        p.order.clear();
        p.batches.clear();
        p.indices.clear();
    }
    s.record.drawCalls = 0;
    ResetSceneState();
    s.hasOverride = false;
}

bool IsOverlay(RenderPass p) { return p == RenderPass::OverlayLower || p == RenderPass::OverlayUpper; }

// The nearest draw group at or above the node; null when none.
const DrawGroup* GroupOf(const Node& node) {
    // A disabled group does not end the search: the walk goes on to the parents, so an enabled
    // group further up still applies.
    for (const Node* n = &node; n; n = n->Parent())
        if (n->MayHave(Component::DrawGroupMark))
            if (const DrawGroup* g = n->Find<DrawGroup>())
                if (g->Enabled()) return g;
    return nullptr;
}

// Moves an item's own key into the sub key and gives it the group's.
void ApplyGroup(DrawItem& it, const DrawGroup& g) {
    // The item's key must be saved before the group's overwrites it. An item at layer 2, order 5
    // in a group at layer 1, order 0 sorts as (1, 0) against the rest of the pass; its (2, 5)
    // counts only among items whose group keys tie.
    it.subLayer = it.layer;
    it.subOrder = it.order;
    it.subZ = it.z;
    it.subCreation = it.creation;
    it.layer = g.Layer();
    it.order = g.order;
    it.z = g.GetNode().Position().z;
    it.creation = g.CreationOrder();
}

// Runs before the submitters, so when all keys tie, the submission index puts sprites before texts
// and both before a submitter's items.
void CollectDrawables(const PassView& view) {
    auto& s = S();
    const int uiLayer = Layers::Index("UI");
    DrawList& world = s.record.passes[size_t(RenderPass::World)].list;
    DrawList& worldUi = s.record.passes[size_t(RenderPass::WorldUi)].list;

    auto place = [&](const Component& c, int ownLayer, auto&& emit) {
        const bool ui = c.GetNode().Layer() == uiLayer;
        Render::SubmitWorldDrawable(ui ? worldUi : world, view, ui, c.GetNode(), ownLayer, emit);
    };

    for (SpriteDrawable* d : RenderInternal::SpriteList()) {
        if (!d->IsActiveAndEnabled() || !d->GetSprite()) continue;
        place(*d, d->Layer(), [&](DrawList& out) { d->Emit(out); });
    }
    const float ppu = 1.0f / view.UnitsPerPixel();
    for (TextDrawable* t : RenderInternal::TextList()) {
        if (!t->IsActiveAndEnabled() || t->GetText().empty()) continue;
        place(*t, t->Layer(), [&](DrawList& out) { t->Emit(out, ppu); });
    }
}

void SortPass(PassRecord& p) {
    // A NaN z (a node moved by a broken tween) would make the comparison inconsistent, which
    // sorting does not survive: it sorts as 0.
    for (DrawItem& it : p.list.Items()) {
        if (std::isnan(it.z)) it.z = 0;
        if (std::isnan(it.subZ)) it.subZ = 0;
    }
    const auto& items = p.list.Items();
    // Accepts has already dropped hidden drawables; this catches items a submitter appended
    // directly. For a grouped item the layer tested is the group's.
    const int hide = DrawLayers::HideIndex();
    p.order.clear();
    p.order.reserve(items.size());
    const bool overlay = IsOverlay(p.pass);
    for (uint32_t i = 0; i < items.size(); ++i)
        if (overlay || items[i].layer != hide) p.order.push_back(i);
    // Ties fall back on the submission index, which is what a stable sort would keep; a plain sort
    // with that tie-break needs no temporary buffer, so a steady frame allocates nothing here.
    // The keys are copied out first: the items are large and the sort reads them at random.
    if (!overlay) {
        struct Key {
            int layer, order;
            float z;
            int subLayer, subOrder;
            float subZ;
            uint64_t creation, subCreation;
            uint32_t index;
        };
        static std::vector<Key> keys;  // kept: no allocation once grown
        keys.clear();
        for (uint32_t i : p.order) {
            const DrawItem& it = items[i];
            keys.push_back({it.layer, it.order, it.z, it.subLayer, it.subOrder, it.subZ, it.creation, it.subCreation, i});
        }
        // The same order as DrawsBefore, then the index.
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            // Layer and order ascend, but a larger z draws earlier: z 3 lies beneath z 1. The
            // group part, creation included, is compared in full before any sub key, which keeps a
            // group's items together. The unique index at the end leaves no ties.
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;
            if (a.creation != b.creation) return a.creation < b.creation;
            if (a.subLayer != b.subLayer) return a.subLayer < b.subLayer;
            if (a.subOrder != b.subOrder) return a.subOrder < b.subOrder;
            if (a.subZ != b.subZ) return a.subZ > b.subZ;
            if (a.subCreation != b.subCreation) return a.subCreation < b.subCreation;
            return a.index < b.index;
        });
        for (size_t k = 0; k < keys.size(); ++k) p.order[k] = keys[k].index;
    }
}

const Material* MaterialOf(const DrawItem& it) {
    if (it.material) return it.material.get();
    static const Material* world = Materials::Default("sprite").get();
    static const Material* ui = Materials::Default("interface").get();
    return it.format == VertexFormat::World ? world : ui;
}

// Outline shaders: the item's mesh drawn 8 times around it in the outline colour, just before it.
void ExpandOutlines(PassRecord& p) {
    DrawList& list = p.list;
    bool any = false;
    for (uint32_t idx : p.order) {
        const DrawItem& it = list.Items()[idx];
        const Material* m = MaterialOf(it);
        if (m->GetShader()->Has(ShaderFeature::Outline8)) { any = true; break; }
    }
    if (!any) return;

    // Built beside the pass's order and swapped in; the pass's two buffers trade places every frame,
    // so both keep their capacity and a steady frame with outlines allocates nothing here.
    static std::array<std::vector<uint32_t>, RenderPassCount> scratch;
    std::vector<uint32_t>& order = scratch[size_t(p.pass)];
    order.clear();
    order.reserve(p.order.size() + 8);
    for (uint32_t idx : p.order) {
        const DrawItem src = list.Items()[idx];  // copy: the vector grows below
        const Material* m = MaterialOf(src);
        const Shader* sh = m->GetShader();
        if (!sh->Has(ShaderFeature::Outline8)) { order.push_back(idx); continue; }
        const PropertyBlock* block = list.Block(src);
        const int wp = sh->OutlineWidthProp();
        float width = m->GetFloat(wp, 0);
        if (block) width = block->GetFloat(wp, width);
        // Written as a negation so that a NaN width is refused too; such an item keeps its place
        // without copies.
        if (!(width > 0)) { order.push_back(idx); continue; }
        // "_OutLineSpread" is in world units; pixel widths use 100 reference pixels per unit.
        const bool spread = PropName(wp) == "_OutLineSpread";
        // World vertices are in units, interface vertices in pixels. A pixel width of 2 becomes
        // 0.02 units on a world item; a spread of 0.05 becomes 5 pixels on an interface item.
        float off = src.format == VertexFormat::World ? (spread ? width : width * 0.01f)
                                                       : (spread ? width * 100.f : width);
        // Copying src over the new item brings its sort key, material and scissor along, so the
        // new item's own start offsets are saved first and put back. Otherwise the copy would
        // point at the source's mesh.
        DrawItem& copy = list.BeginItem(src.format);
        const uint32_t fv = copy.firstVertex;
        const uint32_t fi = copy.firstIndex;
        copy = src;
        copy.firstVertex = fv;
        copy.firstIndex = fi;
        // The factor is 1/sqrt(2), so the diagonal copies lie as far out as the straight ones: off
        // 0.02 gives d of about 0.0141.
        const float d = 0.70710678f * off;
        const Vec2 dirs[8] = {{off, 0}, {d, d}, {0, off}, {-d, d}, {-off, 0}, {-d, -d}, {0, -off}, {d, -d}};
        for (int k = 0; k < 8; ++k) {
            // Indices count from the item's first vertex, so copy k is shifted by k meshes: with a
            // four-vertex quad, k = 2 adds 8.
            const uint32_t base = uint32_t(k) * src.vertexCount;
            for (uint32_t v = 0; v < src.vertexCount; ++v) {
                if (src.format == VertexFormat::World) {
                    WorldVertex w = list.WorldVertices()[src.firstVertex + v];
                    w.position.x += dirs[k].x; w.position.y += dirs[k].y;
                    // Marks the vertex as outline: the outline fragment shaders test v_uv1.x > 0.5
                    // and paint the flat outline colour there.
                    w.uv1 = {1, 0};
                    list.Push(w);
                } else {
                    UiVertex u = list.UiVertices()[src.firstVertex + v];
                    u.position.x += dirs[k].x; u.position.y += dirs[k].y;
                    u.uv1 = {1, 0, 0, 0};
                    list.Push(u);
                }
            }
            for (uint32_t i = 0; i < src.indexCount; ++i) list.PushIndex(base + list.Indices()[src.firstIndex + i]);
        }
        list.EndItem();
        // The eight copies form one item, placed directly before its source in the draw order, so
        // the source paints over their middle and the rim stays visible around it.
        order.push_back(uint32_t(list.Items().size() - 1));
        order.push_back(idx);
    }
    p.order.swap(order);
}

// A missing block and an empty one count as equal, so an item that merely carries an empty block
// still joins its neighbour's batch.
bool SameProps(const PropertyBlock* a, const PropertyBlock* b) {
    if (a == b) return true;
    if (!a || !b) return (!a || a->Empty()) && (!b || b->Empty());
    return *a == *b;
}

// Only the last batch is a candidate, because merging further back would change what paints over
// what: textures A, B, A give three batches, while A, A, B give two.
void BuildBatches(PassRecord& p) {
    const DrawList& list = p.list;
    p.batches.clear();
    p.indices.clear();
    for (uint32_t idx : p.order) {
        const DrawItem& it = list.Items()[idx];
        const Texture* tex = it.texture ? it.texture.get() : Textures::White().get();
        const Material* mat = MaterialOf(it);
        const PropertyBlock* block = list.Block(it);
        bool join = false;
        if (!p.batches.empty()) {
            const Batch& b = p.batches.back();
            join = b.format == it.format && b.texture == tex && b.material == mat && SameProps(b.block, block) &&
                   b.scissorOn == it.scissorOn && (!it.scissorOn || b.scissor == it.scissor);
        }
        if (!join) {
            Batch& b = p.batches.emplace_back();
            b.format = it.format;
            b.texture = tex;
            b.material = mat;
            b.block = block;
            b.firstIndex = uint32_t(p.indices.size());
            b.scissorOn = it.scissorOn;
            b.scissor = it.scissor;
        }
        Batch& b = p.batches.back();
        const auto& src = list.Indices();
        // Rebased from the item to the pass's vertex stream for its format: an item starting at
        // vertex 8 with indices 0, 1, 2 adds 8, 9, 10. This lets several items share one draw
        // call.
        for (uint32_t i = 0; i < it.indexCount; ++i) p.indices.push_back(it.firstVertex + src[it.firstIndex + i]);
        b.indexCount += it.indexCount;
        b.itemCount += 1;
    }
}

}  // namespace

namespace RenderInternal {
void (*releaseDeviceTexture)(uint32_t handle) = nullptr;
uint32_t liveDeviceEpoch = 0;
}

namespace Render {

void SetDevice(std::unique_ptr<RenderDevice> device) {
    S().device = device ? std::move(device) : std::make_unique<NullDevice>();
    EnsureHooked();
}
RenderDevice& Device() { return *S().device; }
bool HasGpu() { return S().device->IsGpu(); }

// A null function is ignored. The duplicate test looks at this pass only, so one function may
// serve several passes; within a pass they run in the order they were added.
void AddSubmitter(RenderPass pass, SubmitFn fn) {
    auto& v = S().submitters[size_t(pass)];
    if (fn && std::find(v.begin(), v.end(), fn) == v.end()) v.push_back(fn);
    EnsureHooked();
}

void SetOverlaySplitOrder(int order) { S().splitOrder = order; }
int OverlaySplitOrder() { return S().splitOrder; }
void SetClearColor(Color c) { S().clear = c; }
void SetWorldOffscreen(bool on) { S().worldOffscreen = on; }
bool WorldOffscreen() { return S().worldOffscreen; }
Color ClearColor() { return S().clear; }

// While set, RenderFrame also ignores the main camera's background and post-processing switch and
// uses the renderer's own settings.
void SetViewOverride(const PassView& view) { S().hasOverride = true; S().overrideView = view; }
void ClearViewOverride() { S().hasOverride = false; }

// An override is returned as it is, and its pixel size also reaches BeginFrame. Otherwise the
// screen size is raised to at least 1 by 1, and without a camera the PassView defaults stand.
PassView CurrentWorldView() {
    auto& s = S();
    if (s.hasOverride) return s.overrideView;
    PassView v;
    const Vec2 screen = Platform::ScreenSize();
    v.pixelWidth = std::max(1, int(screen.x));
    v.pixelHeight = std::max(1, int(screen.y));
    if (Camera* cam = Scenes::MainCamera()) {
        const Vec3 p = cam->Position();
        v.center = {p.x, p.y};
        v.halfHeight = cam->size;
        v.cullingMask = cam->cullingMask;
    }
    return v;
}

uint64_t NextCreationOrder() { return ++S().creation; }


// All lists must be cleared and all views set before CollectDrawables, because it fills two passes
// in one go. The record is built with the null device too, so headless callers can inspect it.
void RenderFrame() {
    auto& s = S();
    FrameRecord& rec = s.record;
    rec.frame = Time::Frame();
    rec.drawCalls = 0;
    const PassView world = CurrentWorldView();
    for (int i = 0; i < RenderPassCount; ++i) {
        PassRecord& p = rec.passes[size_t(i)];
        p.pass = RenderPass(i);
        p.list.Clear();
        p.view = world;
        p.view.pass = p.pass;
        p.view.splitOrder = s.splitOrder;
    }
    CollectDrawables(world);
    for (int i = 0; i < RenderPassCount; ++i) {
        PassRecord& p = rec.passes[size_t(i)];
        for (SubmitFn fn : s.submitters[size_t(i)]) fn(p.list, p.view);
        SortPass(p);
        ExpandOutlines(p);
        BuildBatches(p);
        rec.drawCalls += int(p.batches.size());
    }
    // The main camera's background and post-processing switch win over the renderer's defaults.
    Color clear = s.clear;
    bool offscreen = s.worldOffscreen;
    if (!s.hasOverride)
        if (Camera* cam = Scenes::MainCamera()) {
            clear = cam->background;
            offscreen = offscreen || cam->postProcessing;
        }
    RenderDevice& dev = *s.device;
    dev.SetWorldToOffscreen(offscreen);
    dev.BeginFrame(world.pixelWidth, world.pixelHeight, clear);
    dev.DrawPass(rec.passes[size_t(RenderPass::World)]);
    // Has to come after the World pass and before the others, so that the overlays and WorldUi
    // draw on top of the composited image.
    dev.CompositeWorld();
    dev.DrawPass(rec.passes[size_t(RenderPass::OverlayLower)]);
    dev.DrawPass(rec.passes[size_t(RenderPass::WorldUi)]);
    dev.DrawPass(rec.passes[size_t(RenderPass::OverlayUpper)]);
    dev.EndFrame();
    // After a frame has been shown, one atlas page the screen has not drawn yet goes to the device,
    // so the pages wait neither in the first frame nor in the first frame of the battle.
    if (s.framesDrawn++ > 0 && dev.IsGpu())
        for (const auto& page : Sprites::Pages())
            if (dev.Upload(*page)) break;
}

const FrameRecord& LastFrame() { return S().record; }

bool SaveScreenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!S().device->ReadPixels(w, h, rgba)) {
        Log::Error("截图 {}: 没有可读取的 GL 画面（无 GL 上下文或尚未绘制）", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("截图 {}: 无法写入文件", path);
        return false;
    }
    Log::Info("截图已保存: {} ({}x{})", path, w, h);
    return true;
}

void EnsureHooked() {
    auto& s = S();
    if (s.hooked) return;
    s.hooked = true;
    Frame::AddPhaseHook(Phase::Render, &RenderFrame);
    Frame::AddResetHook(&ResetState);
    Frame::AddTeardownHook(&ResetSceneState);
}

}  // namespace Render
namespace RenderPlacement {
// `group` is written only once the layer tests have passed, so the caller starts it at null. With
// a group, its layer alone decides about Hide; the drawable's own layer is not asked.
bool Accepts(const Node& node, const PassView& view, bool uiPass, int ownDrawLayer, const DrawGroup*& group) {
    const int layer = node.Layer();
    if ((layer == Layers::Index("UI")) != uiPass) return false;
    // Node layers outside 0 to 31 skip the mask, since shifting a 32-bit value that far is
    // undefined. Layer 5 tests bit 0x20.
    if (!uiPass && layer >= 0 && layer < 32 && !(view.cullingMask & (1u << layer))) return false;
    group = GroupOf(node);
    const int hide = DrawLayers::HideIndex();
    return group ? group->Layer() != hide : ownDrawLayer != hide;
}

// `first` is the list's length before emit ran, so only the new items change. A second run over
// the same items would lose their own keys, as the group's key would be saved as the sub key.
void JoinGroup(DrawList& out, size_t first, const DrawGroup& group) {
    for (size_t i = first; i < out.Items().size(); ++i) ApplyGroup(out.Items()[i], group);
}
}  // namespace RenderPlacement

}  // namespace Engine
