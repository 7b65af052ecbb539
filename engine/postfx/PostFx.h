#pragma once
// Grading and blur of the world image, set on the main camera: chromatic aberration, colour
// adjustments (contrast, saturation, a colour filter), white balance, vignette, bloom and a 2D
// depth of field (a screen blur). Each parameter has an override flag; a parameter that is not
// overridden, or sits at its neutral value, costs nothing: its pass is skipped, and with nothing
// active the world is drawn straight to the screen. Settings are scene data: they go with the
// camera when the scene is torn down.
//
//   fx->Set(PostFxParam::Saturation, -100);                              // grey
//   PostFxTween::To(fx, PostFxParam::FocalLength, 250, 0.4f);             // blur in
#include <string>

#include "core/Core.h"
#include "core/Math.h"
#include "postfx/PostFxFrame.h"

namespace Engine {

enum class PostFxParam {
    ChromaticAberration,  // intensity 0..1
    Contrast,             // -100..100
    Saturation,           // -100..100
    Temperature,          // white balance, -100..100
    Vignette,             // intensity 0..1
    BloomThreshold,       // 0..10 (with its override flag: the threshold override)
    BloomIntensity,       // 0..100
    BloomScatter,         // 0..1
    FocusDistance,        // world units, >= 0.1
    FocalLength,          // 0..300 (with depth of field in bokeh mode)
    Count
};

enum class DepthOfFieldMode { Off, Bokeh };

class PostFx : public Component {
    BF_COMPONENT(PostFx)
public:
    PostFx();

    // Setting a value turns its override on. Values are clamped to their range; NaN is refused
    // with a warning and changes nothing.
    void Set(PostFxParam p, float value);
    float Get(PostFxParam p) const;
    void SetOverride(PostFxParam p, bool on);
    bool Overridden(PostFxParam p) const;

    void SetColorFilter(Color c);  // turns its override on
    Color ColorFilter() const { return _filter; }
    void SetColorFilterOverride(bool on) { _filterOverride = on; }
    bool ColorFilterOverridden() const { return _filterOverride; }

    void SetDepthOfField(DepthOfFieldMode mode) { _dof = mode; }
    DepthOfFieldMode DepthOfField() const { return _dof; }

    // Every override off: the neutral stack.
    void ResetAll();

    // The passes these settings need, and their values, for an image `pixelHeight` tall.
    PostFxFrame Evaluate(int pixelHeight) const;

    static float Minimum(PostFxParam p);
    static float Maximum(PostFxParam p);
    static float Neutral(PostFxParam p);
    static const char* Name(PostFxParam p);

    // The PostFx on the current scene's main camera when that camera has postProcessing on, or null.
    static PostFx* Active();

private:
    float _values[int(PostFxParam::Count)];
    bool _override[int(PostFxParam::Count)] = {};
    Color _filter = Color::White();
    bool _filterOverride = false;
    DepthOfFieldMode _dof = DepthOfFieldMode::Off;
};

}  // namespace Engine
