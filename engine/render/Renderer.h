#pragma once
// The frame's drawing, run in Phase::Render:
//   1. World: every active SpriteDrawable/TextDrawable (and world-pass submitters such as world-space
//      canvases and particles) through the main camera, except nodes on node layer "UI";
//   2. post-processing of the world image (registered by the post-processing facility);
//   3. OverlayLower: overlay canvases whose sort order is below the split order;
//   4. WorldUi: world objects on node layer "UI" (the highlighted character and its bar);
//   5. OverlayUpper: the remaining overlay canvases, the fade canvas last.
// World passes are sorted by the draw-item key; overlay passes keep submission order (the interface
// system submits canvases by sort order, elements in hierarchy order).
// With a GL device the batches are drawn; headless the sorted list is only recorded.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "render/DrawList.h"

namespace Engine {

class Node;
class DrawGroup;

enum class RenderPass : uint8_t { World = 0, OverlayLower = 1, WorldUi = 2, OverlayUpper = 3 };
constexpr int RenderPassCount = 4;

// What a pass renders through. World passes: the main camera; overlay passes: screen pixels with
// the origin at the bottom left.
struct PassView {
    RenderPass pass = RenderPass::World;
    Vec2 center;              // world point at the screen centre (world passes)
    float halfHeight = 5.4f;  // world units from centre to top (world passes)
    int pixelWidth = 1920, pixelHeight = 1080;
    uint32_t cullingMask = 0xFFFFFFFFu;   // node layers drawn (world passes)
    int splitOrder = 0;                   // overlay canvases with sort order < split go below
    // World units per screen pixel in the world passes (1 in overlays).
    float UnitsPerPixel() const;
};

// One draw call.
struct Batch {
    VertexFormat format = VertexFormat::World;
    const Texture* texture = nullptr;
    const Material* material = nullptr;
    const PropertyBlock* block = nullptr;
    uint32_t firstIndex = 0, indexCount = 0;  // in the pass's merged index stream
    uint32_t itemCount = 0;
    bool scissorOn = false;
    ScissorRect scissor;
};

struct PassRecord {
    RenderPass pass = RenderPass::World;
    PassView view;
    DrawList list;                    // items as submitted (outline copies expanded)
    std::vector<uint32_t> order;      // indices into list.Items(), in draw order
    std::vector<Batch> batches;
    std::vector<uint32_t> indices;    // merged index stream, absolute per format
    const DrawItem& Sorted(size_t i) const { return list.Items()[order[i]]; }
};

struct FrameRecord {
    std::array<PassRecord, RenderPassCount> passes;
    int drawCalls = 0;
    uint64_t frame = 0;
    const PassRecord& Pass(RenderPass p) const { return passes[size_t(p)]; }
};

// The backend that turns batches into pixels. Headless uses a null device that draws nothing.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual bool IsGpu() const = 0;
    // Frame start: backbuffer size in drawable pixels and the clear colour (straight alpha).
    virtual void BeginFrame(int width, int height, Color clear) = 0;
    // Draw one pass (or one part of it) into the current target.
    virtual void DrawPass(const PassRecord& pass) = 0;
    virtual void EndFrame() = 0;
    // Top-down straight RGBA8 of the last finished frame's backbuffer.
    virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
    // Offscreen targets at backbuffer size (for post-processing): the world pass draws into
    // `worldTarget`; a post-processing step then draws into the backbuffer.
    virtual void SetWorldToOffscreen(bool on) = 0;
    virtual void CompositeWorld() = 0;   // copies/processes the offscreen world into the backbuffer
    virtual void ReleaseTexture(Texture&) = 0;
    // Sends the texture to the device now unless it is there already; true when it did. The first
    // frame sends only what it draws; the rest is sent ahead, one texture a frame, so a later
    // screen does not pay for it on its first frame.
    virtual bool Upload(const Texture&) { return false; }
};

namespace Render {
// Installs the device (the app does this: GL when a context exists, else the null device). Safe
// before or after the first frame.
void SetDevice(std::unique_ptr<RenderDevice> device);
RenderDevice& Device();
bool HasGpu();

// Producers for a pass. Function pointers so registering twice is harmless (like phase hooks).
using SubmitFn = void (*)(DrawList& out, const PassView& view);
void AddSubmitter(RenderPass pass, SubmitFn fn);

// The scene builder sets where overlay canvases split around the "UI"-layer world pass.
void SetOverlaySplitOrder(int order);
int OverlaySplitOrder();
// The clear colour when no main camera is set (a camera's background wins).
void SetClearColor(Color c);
Color ClearColor();
// Draws the world pass into an offscreen target at backbuffer size, then composites it (the
// post-processing chain hooks in there; with nothing registered the copy is the identity).
// Scene state: split order, clear colour and this switch are reset when a scene is torn down.
void SetWorldOffscreen(bool on);
bool WorldOffscreen();

// Overrides the main camera's view (tests, benchmarks). Cleared by ClearViewOverride/reset.
void SetViewOverride(const PassView& view);
void ClearViewOverride();
PassView CurrentWorldView();

// Runs the whole render phase once (the phase hook calls it; tests and benchmarks may too).
void RenderFrame();
const FrameRecord& LastFrame();

// Writes the last drawn frame as a PNG. False (logged) without a GPU or on a write error.
bool SaveScreenshot(const std::string& path);

// For world submitters (particles, skeletons): the placement rules sprites follow. A node on node
// layer "UI" draws only in the later world pass (`uiPass`), other nodes only when the camera's
// culling mask takes their layer; nothing draws when the nearest enabled DrawGroup at or above the
// node — or, without a group, the drawable's own draw layer — is "Hide". `emit(out)` appends the
// drawable's items, which then take the group's key so the group sorts as one unit.
template <class Emit>
void SubmitWorldDrawable(DrawList& out, const PassView& view, bool uiPass, const Node& node, int ownDrawLayer,
                         Emit&& emit);

// Creation order for drawables: one counter for the run.
uint64_t NextCreationOrder();

// Makes sure the render hook is registered (drawables call it when they are created).
void EnsureHooked();
}  // namespace Render

// ---- template implementations -------------------------------------------------------------------
namespace RenderPlacement {
// The group the node's items join (null for none); false when the node draws nothing in this pass.
bool Accepts(const Node& node, const PassView& view, bool uiPass, int ownDrawLayer, const DrawGroup*& group);
// Gives the items from `first` on the group's key, keeping their own key as the sub key.
void JoinGroup(DrawList& out, size_t first, const DrawGroup& group);
}  // namespace RenderPlacement

template <class Emit>
void Render::SubmitWorldDrawable(DrawList& out, const PassView& view, bool uiPass, const Node& node,
                                 int ownDrawLayer, Emit&& emit) {
    const DrawGroup* group = nullptr;
    if (!RenderPlacement::Accepts(node, view, uiPass, ownDrawLayer, group)) return;
    const size_t first = out.Items().size();
    emit(out);
    if (group) RenderPlacement::JoinGroup(out, first, *group);
}

}  // namespace Engine
