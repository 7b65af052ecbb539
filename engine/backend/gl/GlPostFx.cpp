/*
 * Turns the offscreen world texture into the final image with a series of full-screen triangle
 * passes, each reading what an earlier one wrote. An optional two-step blur runs first, an
 * optional bloom chain takes its result, and the composite shader then joins both and grades the
 * colours. Programs, targets and the empty vertex array sit in one file-wide state, made on first
 * use and kept between frames. All of it belongs to the current GL context, so Release has to run
 * before that context goes; afterwards the next Composite builds everything again.
 */
#include "backend/gl/GlPostFx.h"
#include "backend/gl/GlProgram.h"
#include "backend/gl/GlTarget.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>

#include "log/Log.h"
#include "postfx/PostFxFrame.h"

namespace Engine::GlPostFx {

namespace {

// Separable Gaussian: 9 taps spread over the radius.
const char* kBlur = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform vec2 u_step;
void main() {
    vec4 acc = vec4(0.0);
    float wsum = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float x = float(i);
        float w = exp(-x * x / 8.0);
        acc += texture(u_src, v_uv + u_step * x) * w;
        wsum += w;
    }
    o = acc / wsum;
}
)";

// At half size each output pixel centre falls on a corner between source texels, so the half-texel
// taps average a 2 x 2 block. Scaling the whole colour by k keeps its hue: with a threshold of
// 0.8, (1.0, 0.5, 0.0) has k = 0.2 and becomes (0.2, 0.1, 0.0). The 1e-4 floor avoids dividing by
// zero on black.
const char* kThreshold = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform vec2 u_texel;
uniform float u_threshold;
void main() {
    vec3 c = 0.25 * (texture(u_src, v_uv + u_texel * vec2(-0.5, -0.5)).rgb +
                     texture(u_src, v_uv + u_texel * vec2(0.5, -0.5)).rgb +
                     texture(u_src, v_uv + u_texel * vec2(-0.5, 0.5)).rgb +
                     texture(u_src, v_uv + u_texel * vec2(0.5, 0.5)).rgb);
    float br = max(c.r, max(c.g, c.b));
    float k = max(br - u_threshold, 0.0) / max(br, 1e-4);
    o = vec4(c * k, 1.0);
}
)";

// The taps sit one source texel off centre, again on texel corners when the size halves evenly.
// Linear filtering makes each tap a 2 x 2 average, so four fetches cover a 4 x 4 block.
const char* kDown = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform vec2 u_texel;
void main() {
    o = 0.25 * (texture(u_src, v_uv + u_texel * vec2(-1.0, -1.0)) + texture(u_src, v_uv + u_texel * vec2(1.0, -1.0)) +
                texture(u_src, v_uv + u_texel * vec2(-1.0, 1.0)) + texture(u_src, v_uv + u_texel * vec2(1.0, 1.0)));
}
)";

const char* kUp = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;     // the smaller, already upsampled level
uniform sampler2D u_level;   // this level's downsample
uniform float u_scatter;
void main() {
    o = vec4(mix(texture(u_level, v_uv).rgb, texture(u_src, v_uv).rgb, u_scatter), 1.0);
}
)";

// The order of steps matters: bloom is added before grading so it is tinted too, and clamping
// waits until the end. Contrast pivots on 0.5, so at 50 a value of 0.8 becomes 0.95. Saturation
// -100 leaves only the luma, and temperature 100 scales red by 1.2 and blue by 0.8.
const char* kComposite = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
out vec4 o;
uniform sampler2D u_src;
uniform sampler2D u_bloom;
uniform float u_bloomIntensity;
uniform float u_ca;
uniform float u_contrast;
uniform float u_saturation;
uniform float u_temperature;
uniform float u_vignette;
uniform vec3 u_filter;
void main() {
    vec2 d = v_uv - 0.5;
    vec3 c;
    if (u_ca > 0.0) {
        vec2 off = d * u_ca * 0.03;
        c = vec3(texture(u_src, v_uv - off).r, texture(u_src, v_uv).g, texture(u_src, v_uv + off).b);
    } else {
        c = texture(u_src, v_uv).rgb;
    }
    c += texture(u_bloom, v_uv).rgb * u_bloomIntensity;
    float t = u_temperature / 100.0;
    c *= vec3(1.0 + 0.2 * t, 1.0 + 0.03 * t, 1.0 - 0.2 * t);
    c *= u_filter;
    c = (c - 0.5) * (1.0 + u_contrast / 100.0) + 0.5;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(l), c, 1.0 + u_saturation / 100.0);
    float v = 1.0 - smoothstep(0.25, 0.85, length(d * vec2(1.2, 1.0)));
    c *= mix(1.0, v, u_vignette);
    o = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";


// `failed` remembers a build that did not work, so a broken shader is compiled and logged once
// instead of every frame.
struct Program {
    GLuint id = 0;
    bool failed = false;
};

struct State {
    Program blur, threshold, downProg, upProg, composite;
    GLuint vao = 0;
    GlTarget a, b;                // full size: blur ping-pong
    // `up` is one shorter because the way back up starts from down[3] itself.
    GlTarget down[4], up[3];      // bloom chain: 1/2 .. 1/16
    GLuint black = 0;             // bloom stand-in when bloom is off
};
State g;

// Makes the program current, building it on the first call. False means it cannot be used and the
// previous program is still current.
bool Use(Program& p, const char* fragment) {
    if (p.failed) return false;
    if (!p.id) {
        p.id = GlProgram::Build(GlProgram::kFullscreenVertex, fragment, "post-processing");
        if (!p.id) {
            p.failed = true;
            return false;
        }
    }
    glUseProgram(p.id);
    return true;
}

// glUniform1i writes to the program in use, so Use must have selected `program` first. The chosen
// unit stays active afterwards, and later texture calls act on it.
void Bind(int unit, GLuint tex, GLuint program, const char* name) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(glGetUniformLocation(program, name), unit);
}

// The vertex shader derives its corners from gl_VertexID, so the vertex array has no attributes.
// The viewport is set each time because the passes differ in size.
void Draw(GLuint fbo, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glBindVertexArray(g.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

GLuint BlackTexture() {
    if (!g.black) {
        const unsigned char px[4] = {0, 0, 0, 255};
        glGenTextures(1, &g.black);
        glBindTexture(GL_TEXTURE_2D, g.black);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter expects mipmaps; without this the single-level texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return g.black;
}

}  // namespace

bool Composite(uint32_t worldTexture, uint32_t frameFbo, int width, int height) {
    const PostFxFrame& f = PostFxFrame::Current();
    // Leaves before touching any GL state, so the caller can go straight on with its plain copy.
    if (f.passes.empty() || !worldTexture) return false;
    if (!g.vao) glGenVertexArrays(1, &g.vao);
    // Each pass replaces its target's contents; blending would mix in leftovers from the last
    // frame and a scissor box would cut the image.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    GLuint src = worldTexture;

    if (f.Has(PostPass::DepthOfField) && Use(g.blur, kBlur)) {
        g.a.Ensure(width, height);
        g.b.Ensure(width, height);
        // Taps are a quarter of the radius apart, so 9 taps reach the whole radius.
        const float spread = f.blurRadiusPx / 4.f;
        const GLint step = glGetUniformLocation(g.blur.id, "u_step");
        Bind(0, src, g.blur.id, "u_src");
        // The step is in texture coordinates: a 20 px radius gives a spread of 5 px, or 0.005 on a
        // target 1000 wide, and the outermost tap (i = 4) lands 20 px away.
        glUniform2f(step, spread / float(width), 0);
        Draw(g.a.fbo, width, height);
        // The vertical step reads the horizontal result and writes to the second target, since a
        // texture cannot be sampled while it is being drawn into.
        Bind(0, g.a.tex, g.blur.id, "u_src");
        glUniform2f(step, 0, spread / float(height));
        Draw(g.b.fbo, width, height);
        src = g.b.tex;
    }

    GLuint bloom = BlackTexture();
    // All three programs are built before any bloom drawing; if one fails, bloom is skipped and
    // the black texture stays in place.
    if (f.Has(PostPass::Bloom) && Use(g.threshold, kThreshold) && Use(g.downProg, kDown) && Use(g.upProg, kUp)) {
        int w = width, h = height;
        // Sizes halve from the frame: 1280 x 720 gives 640 x 360, 320 x 180, 160 x 90 and 80 x 45.
        // Ensure may rebind the active unit's texture and the framebuffer, so all targets are made
        // ready before the passes bind theirs.
        for (int i = 0; i < 4; ++i) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            g.down[i].Ensure(w, h);
            if (i < 3) g.up[i].Ensure(w, h);
        }
        // The condition above left the upsampling program current, and the uniforms below must
        // reach this one.
        Use(g.threshold, kThreshold);
        Bind(0, src, g.threshold.id, "u_src");
        glUniform2f(glGetUniformLocation(g.threshold.id, "u_texel"), 1.f / float(width), 1.f / float(height));
        glUniform1f(glGetUniformLocation(g.threshold.id, "u_threshold"), f.bloomThreshold);
        Draw(g.down[0].fbo, g.down[0].w, g.down[0].h);
        Use(g.downProg, kDown);
        for (int i = 1; i < 4; ++i) {
            Bind(0, g.down[i - 1].tex, g.downProg.id, "u_src");
            // The texel size is that of the level being read, not of the smaller one being
            // written.
            glUniform2f(glGetUniformLocation(g.downProg.id, "u_texel"), 1.f / float(g.down[i - 1].w), 1.f / float(g.down[i - 1].h));
            Draw(g.down[i].fbo, g.down[i].w, g.down[i].h);
        }
        Use(g.upProg, kUp);
        glUniform1f(glGetUniformLocation(g.upProg.id, "u_scatter"), f.bloomScatter);
        GLuint smaller = g.down[3].tex;
        // Walks from the second smallest level to the largest, each time blending the result so
        // far into that level's downsample, so up[0] ends up holding all four.
        for (int i = 2; i >= 0; --i) {
            Bind(0, smaller, g.upProg.id, "u_src");
            Bind(1, g.down[i].tex, g.upProg.id, "u_level");
            Draw(g.up[i].fbo, g.up[i].w, g.up[i].h);
            smaller = g.up[i].tex;
        }
        bloom = g.up[0].tex;
    }

    // Without the composite nothing has reached the frame, so false hands the world back to the
    // caller.
    if (!Use(g.composite, kComposite)) {
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        return false;
    }
    const GLuint p = g.composite.id;
    Bind(0, src, p, "u_src");
    Bind(1, bloom, p, "u_bloom");
    // If bloom is listed but its programs failed, the intensity multiplies the black texture and
    // adds nothing.
    glUniform1f(glGetUniformLocation(p, "u_bloomIntensity"), f.Has(PostPass::Bloom) ? f.bloomIntensity : 0.f);
    glUniform1f(glGetUniformLocation(p, "u_ca"), f.chromaticAberration);
    glUniform1f(glGetUniformLocation(p, "u_contrast"), f.contrast);
    glUniform1f(glGetUniformLocation(p, "u_saturation"), f.saturation);
    glUniform1f(glGetUniformLocation(p, "u_temperature"), f.temperature);
    glUniform1f(glGetUniformLocation(p, "u_vignette"), f.vignette);
    glUniform3f(glGetUniformLocation(p, "u_filter"), f.colorFilter.r, f.colorFilter.g, f.colorFilter.b);
    Draw(frameFbo, width, height);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
    return true;
}

void Release() {
    for (Program* p : {&g.blur, &g.threshold, &g.downProg, &g.upProg, &g.composite})
        if (p->id) glDeleteProgram(p->id);
    g.a.Free();
    g.b.Free();
    for (GlTarget& t : g.down) t.Free();
    for (GlTarget& t : g.up) t.Free();
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.black) glDeleteTextures(1, &g.black);
    // Zeroing the ids makes the next use create new objects, and clearing the `failed` flags gives
    // each shader another try.
    g = State{};
}

}  // namespace Engine::GlPostFx
