#pragma once
// What post-processing the world image gets this frame, decided before drawing from the main
// camera's PostFx. Plain values: the GL backend reads them, headless runs and tests inspect them.
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {

enum class PostPass { DepthOfField, Bloom, Composite };

struct PostFxFrame {
    std::vector<PostPass> passes;   // in drawing order; empty: the world is drawn straight out
    // Depth of field: blur radius in pixels of the drawn image.
    float blurRadiusPx = 0;
    // Bloom.
    float bloomThreshold = 0.9f;
    float bloomIntensity = 0;
    float bloomScatter = 0.7f;
    // Composite (each neutral when at its default).
    float chromaticAberration = 0;  // 0..1
    float contrast = 0;             // -100..100
    float saturation = 0;           // -100..100
    float temperature = 0;          // -100..100
    float vignette = 0;             // 0..1
    Color colorFilter = Color::White();

    bool Has(PostPass p) const;
    // "DepthOfField,Bloom,Composite" (diagnostics, tests).
    std::string Describe() const;

    // The frame being drawn (updated just before the render phase).
    static const PostFxFrame& Current();
    static void SetCurrent(PostFxFrame frame);
};

}  // namespace Engine
