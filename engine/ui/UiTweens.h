/*
 * Each function here builds one tween from a getter lambda, a setter lambda, an end value and a
 * duration, and hands them to Tweens::To with the element's node. No start value is passed, so the
 * getter is the only source for it. The functions differ just in the property they read and write.
 */
#pragma once
// Tweens of interface values, built on the generic getter/setter tween. Each is linked to the
// element's node, so it dies with it. Handles read through handles, never raw pointers, so a
// destroyed element is simply skipped.
#include "tween/Tween.h"
#include "ui/ClipRect.h"
#include "ui/Graphic.h"
#include "ui/Group.h"
#include "ui/Image.h"
#include "ui/Rectangle.h"

namespace Engine::Ui::Tween {

inline TweenHandle AnchoredPosition(Rectangle* r, Vec2 end, float duration) {
    // The lambdas outlive this call, so they capture the handle by value and look the element up
    // again on each use.
    Handle<Rectangle> h(r);
    return Tweens::To([h] { Rectangle* x = h.Get(); return x ? x->AnchoredPosition() : Vec2{}; },
                      [h](Vec2 v) { if (Rectangle* x = h.Get()) x->SetAnchoredPosition(v); }, end, duration,
                      r ? r->NodePtr() : nullptr);
}
// The setter reads y afresh at every write, so a change that other code makes to y during the
// tween is kept.
inline TweenHandle AnchoredX(Rectangle* r, float end, float duration) {
    Handle<Rectangle> h(r);
    return Tweens::To([h] { Rectangle* x = h.Get(); return x ? x->AnchoredPosition().x : 0.0f; },
                      [h](float v) { if (Rectangle* x = h.Get()) x->SetAnchoredPosition({v, x->AnchoredPosition().y}); },
                      end, duration, r ? r->NodePtr() : nullptr);
}
inline TweenHandle Size(Rectangle* r, Vec2 end, float duration) {
    Handle<Rectangle> h(r);
    return Tweens::To([h] { Rectangle* x = h.Get(); return x ? x->SizeDelta() : Vec2{}; },
                      [h](Vec2 v) { if (Rectangle* x = h.Get()) x->SetSize(v); }, end, duration,
                      r ? r->NodePtr() : nullptr);
}
// Only the height passes through this tween; no width is captured at the start or written back.
inline TweenHandle Height(Rectangle* r, float end, float duration) {
    Handle<Rectangle> h(r);
    return Tweens::To([h] { Rectangle* x = h.Get(); return x ? x->SizeDelta().y : 0.0f; },
                      [h](float v) { if (Rectangle* x = h.Get()) x->SetHeight(v); }, end, duration,
                      r ? r->NodePtr() : nullptr);
}
// Overloaded with the Graphic version below, so the pointer's static type picks the property; a
// bare nullptr would be ambiguous.
inline TweenHandle Alpha(Group* g, float end, float duration) {
    Handle<Group> h(g);
    return Tweens::To([h] { Group* x = h.Get(); return x ? x->Alpha() : 0.0f; },
                      [h](float v) { if (Group* x = h.Get()) x->SetAlpha(v); }, end, duration,
                      g ? g->NodePtr() : nullptr);
}
// The Color is tweened as one value, so end must hold every component wanted at the finish, not
// just those that change.
inline TweenHandle Colour(Graphic* g, Color end, float duration) {
    Handle<Graphic> h(g);
    return Tweens::To([h] { Graphic* x = h.Get(); return x ? x->GetColor() : Color{}; },
                      [h](Color v) { if (Graphic* x = h.Get()) x->SetColor(v); }, end, duration,
                      g ? g->NodePtr() : nullptr);
}
inline TweenHandle Alpha(Graphic* g, float end, float duration) {
    Handle<Graphic> h(g);
    return Tweens::To([h] { Graphic* x = h.Get(); return x ? x->GetAlpha() : 0.0f; },
                      [h](float v) { if (Graphic* x = h.Get()) x->SetAlpha(v); }, end, duration,
                      g ? g->NodePtr() : nullptr);
}
inline TweenHandle Fill(Image* img, float end, float duration) {
    Handle<Image> h(img);
    // The 0.0f only gives the getter something to return once the image is gone; the setter makes
    // its own check and drops the write.
    return Tweens::To([h] { Image* x = h.Get(); return x ? x->FillAmount() : 0.0f; },
                      [h](float v) { if (Image* x = h.Get()) x->SetFillAmount(v); }, end, duration,
                      img ? img->NodePtr() : nullptr);
}
// Left, bottom, right, top.
inline TweenHandle Insets(ClipRect* c, Vec4 end, float duration) {
    // One Vec4 moves the four edges in step. An edge that should stay still needs its present
    // inset repeated in end.
    Handle<ClipRect> h(c);
    return Tweens::To([h] { ClipRect* x = h.Get(); return x ? x->Insets() : Vec4{}; },
                      [h](Vec4 v) { if (ClipRect* x = h.Get()) x->SetInsets(v); }, end, duration,
                      c ? c->NodePtr() : nullptr);
}

}  // namespace Engine::Ui::Tween
