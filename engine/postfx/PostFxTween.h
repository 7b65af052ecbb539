#pragma once
// Tweens of post-processing parameters. Linked to the camera's node, so they die with the scene;
// they read through a handle, so a camera destroyed mid-tween is simply skipped.
#include "postfx/PostFx.h"
#include "tween/Tween.h"

namespace Engine::PostFxTween {

inline TweenHandle To(PostFx* fx, PostFxParam p, float end, float duration) {
    Handle<PostFx> h(fx);
    return Tweens::To([h, p] { PostFx* x = h.Get(); return x ? x->Get(p) : 0.0f; },
                      [h, p](float v) { if (PostFx* x = h.Get()) x->Set(p, v); }, end, duration,
                      fx ? fx->NodePtr() : nullptr);
}

inline TweenHandle ColorFilter(PostFx* fx, Color end, float duration) {
    Handle<PostFx> h(fx);
    return Tweens::To([h] { PostFx* x = h.Get(); return x ? x->ColorFilter() : Color::White(); },
                      [h](Color c) { if (PostFx* x = h.Get()) x->SetColorFilter(c); }, end, duration,
                      fx ? fx->NodePtr() : nullptr);
}

}  // namespace Engine::PostFxTween
