/*
 * Turns the main camera's post-processing settings into the list of passes the world image gets.
 * Constructing the first PostFx registers the hooks; from then on Prepare runs in the layout
 * phase, finds the active component, has it evaluated for the current screen height and stores the
 * result as the shared current frame. The same result tells the renderer whether the world goes
 * offscreen. Setters clamp values through one table of ranges, and evaluation falls back to that
 * table's neutral for a parameter that is not overridden.
 */
#include "postfx/PostFx.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "camera/Camera.h"
#include "core/Frame.h"
#include "input/Platform.h"
#include "log/Log.h"
#include "render/Renderer.h"
#include "scenes/Scenes.h"

namespace Engine {

namespace {

// Rows are indexed by PostFxParam, so their order must follow the enum; a missing row would be
// zero-filled, with a null name.
struct Range { float lo, hi, neutral; const char* name; };
constexpr Range kRanges[int(PostFxParam::Count)] = {
    {0, 1, 0, "chromaticAberration"},
    {-100, 100, 0, "contrast"},
    {-100, 100, 0, "saturation"},
    {-100, 100, 0, "temperature"},
    {0, 1, 0, "vignette"},
    {0, 10, 0.9f, "bloomThreshold"},
    {0, 100, 0, "bloomIntensity"},
    {0, 1, 0.7f, "bloomScatter"},
    {0.1f, 1000, 10, "focusDistance"},
    {0, 300, 0, "focalLength"},
};

PostFxFrame g_current;

// Just before drawing: pick this frame's passes and send the world offscreen only when one is
// needed, so the neutral stack draws exactly as without post-processing.
void Prepare() {
    PostFxFrame f;
    if (PostFx* fx = PostFx::Active()) {
        const Vec2 screen = Platform::ScreenSize();
        f = fx->Evaluate(std::max(1, int(screen.y)));
    }
    // Must come before the move below, which takes the pass list out of f. With no active
    // component f is still default, so the world is drawn directly.
    Render::SetWorldOffscreen(!f.passes.empty());
    g_current = std::move(f);
}

void Reset() { g_current = {}; }

// The static flag registers the hooks once, however many components are constructed.
void EnsureHooked() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Frame::AddPhaseHook(Phase::Layout, &Prepare);
    Frame::AddResetHook(&Reset);
}

}  // namespace

bool PostFxFrame::Has(PostPass p) const { return std::find(passes.begin(), passes.end(), p) != passes.end(); }

std::string PostFxFrame::Describe() const {
    std::string s;
    for (PostPass p : passes) {
        if (!s.empty()) s += ',';
        s += p == PostPass::DepthOfField ? "DepthOfField" : p == PostPass::Bloom ? "Bloom" : "Composite";
    }
    return s;
}

const PostFxFrame& PostFxFrame::Current() { return g_current; }
void PostFxFrame::SetCurrent(PostFxFrame frame) { g_current = std::move(frame); }

PostFx::PostFx() {
    // Neutrals are not all zero (bloom threshold is 0.9), so the values are filled from the table.
    for (int i = 0; i < int(PostFxParam::Count); ++i) _values[i] = kRanges[i].neutral;
    EnsureHooked();
}

// These four index the table unchecked, unlike Set and Get: p must be a real parameter, not Count.
float PostFx::Minimum(PostFxParam p) { return kRanges[int(p)].lo; }
float PostFx::Maximum(PostFxParam p) { return kRanges[int(p)].hi; }
float PostFx::Neutral(PostFxParam p) { return kRanges[int(p)].neutral; }
const char* PostFx::Name(PostFxParam p) { return kRanges[int(p)].name; }

void PostFx::Set(PostFxParam p, float value) {
    const int i = int(p);
    if (i < 0 || i >= int(PostFxParam::Count)) return;
    // Infinities are refused too, not clamped to an end; the old value and its override flag both
    // stay.
    if (!std::isfinite(value)) {
        Log::Warning("后期处理参数 {} 的值不是有限数，已忽略 ({})", kRanges[i].name, NodePtr() ? GetNode().Path() : "");
        return;
    }
    _values[i] = Clamp(value, kRanges[i].lo, kRanges[i].hi);
    _override[i] = true;
}

float PostFx::Get(PostFxParam p) const {
    const int i = int(p);
    return i >= 0 && i < int(PostFxParam::Count) ? _values[i] : 0.f;
}

// Touches only the flag: the stored value survives being switched off and applies again when
// switched on.
void PostFx::SetOverride(PostFxParam p, bool on) {
    if (int(p) >= 0 && int(p) < int(PostFxParam::Count)) _override[int(p)] = on;
}

bool PostFx::Overridden(PostFxParam p) const {
    return int(p) >= 0 && int(p) < int(PostFxParam::Count) && _override[int(p)];
}

void PostFx::SetColorFilter(Color c) {
    _filter = {Clamp(c.r, 0, 4), Clamp(c.g, 0, 4), Clamp(c.b, 0, 4), 1};
    _filterOverride = true;
}

void PostFx::ResetAll() {
    for (int i = 0; i < int(PostFxParam::Count); ++i) { _values[i] = kRanges[i].neutral; _override[i] = false; }
    _filter = Color::White();
    _filterOverride = false;
    _dof = DepthOfFieldMode::Off;
}

// Passes are appended in drawing order, so the order of these blocks matters. A disabled component
// gives an empty frame.
PostFxFrame PostFx::Evaluate(int pixelHeight) const {
    PostFxFrame f;
    if (!IsActiveAndEnabled()) return f;
    auto value = [&](PostFxParam p) { return Overridden(p) ? Get(p) : Neutral(p); };
    // Depth of field is a screen blur: 12 px at focal length 300 on a 1080-pixel image.
    if (_dof == DepthOfFieldMode::Bokeh) {
        // Scaling by height keeps the blur in proportion to the image: focal length 150 at 2160
        // pixels gives 0.5 * 12 * 2 = 12 px.
        f.blurRadiusPx = value(PostFxParam::FocalLength) / 300.f * 12.f * float(pixelHeight) / 1080.f;
        // Below 0.05 px the pass is dropped: focal length 1 at 1080 pixels gives 0.04, so the
        // radius returns to 0.
        if (f.blurRadiusPx >= 0.05f) f.passes.push_back(PostPass::DepthOfField);
        else f.blurRadiusPx = 0;
    }
    f.bloomThreshold = value(PostFxParam::BloomThreshold);
    f.bloomIntensity = value(PostFxParam::BloomIntensity);
    f.bloomScatter = value(PostFxParam::BloomScatter);
    // Intensity alone decides the pass; threshold and scatter without it add nothing.
    if (f.bloomIntensity > 0) f.passes.push_back(PostPass::Bloom);
    f.chromaticAberration = value(PostFxParam::ChromaticAberration);
    f.contrast = value(PostFxParam::Contrast);
    f.saturation = value(PostFxParam::Saturation);
    f.temperature = value(PostFxParam::Temperature);
    f.vignette = value(PostFxParam::Vignette);
    f.colorFilter = _filterOverride ? _filter : Color::White();
    // Aberration and vignette cannot go below 0, while the signed adjustments count in either
    // direction.
    const bool grading = f.chromaticAberration > 0 || f.contrast != 0 || f.saturation != 0 || f.temperature != 0 ||
                         f.vignette > 0 || !(f.colorFilter == Color::White());
    // Blur and bloom end in the composite too (it adds the bloom and writes the screen).
    if (grading || !f.passes.empty()) f.passes.push_back(PostPass::Composite);
    return f;
}

PostFx* PostFx::Active() {
    Camera* cam = Scenes::MainCamera();
    // The camera's own switch turns its stack off as a whole.
    if (!cam || !cam->IsActiveAndEnabled() || !cam->postProcessing) return nullptr;
    PostFx* fx = cam->GetNode().Find<PostFx>();
    return fx && fx->IsActiveAndEnabled() ? fx : nullptr;
}

}  // namespace Engine
