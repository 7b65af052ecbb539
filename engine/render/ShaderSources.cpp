/*
 * Holds the GLSL ES sources for sprites, interface and text, each assembled once on first use and
 * then returned by reference, except Outline, which builds a new string per call. One vertex
 * shader feeds them all; Fragment wraps each body in the shared header, inputs and uniforms. The
 * spare texture coordinates carry per-vertex data, such as the outline mark the renderer writes
 * into uv1.x.
 */
#include "render/ShaderSources.h"

namespace Engine::ShaderSources {

namespace {
// Vertex colours are straight alpha; textures are premultiplied, so the tint is premultiplied here
// and every fragment shader works in premultiplied space. Fragment maths is highp: mediump (half
// floats on phone GPUs) cannot address single texels of a 2048 atlas page.
const char* kHeader = "#version 300 es\nprecision highp float;\n";
}  // namespace

const std::string& Vertex() {
    static const std::string s = std::string("#version 300 es\n") + R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec4 a_uv0;
layout(location = 3) in vec4 a_uv1;
layout(location = 4) in vec4 a_uv2;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec4 v_uv0;
out vec4 v_uv1;
out vec4 v_uv2;
void main() {
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_uv0 = a_uv0;
    v_uv1 = a_uv1;
    v_uv2 = a_uv2;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";
    return s;
}

// `decls` lands at global scope and `body` inside main, which must set o_color. Both are copied
// into the result, so callers may pass pointers into temporary strings.
static std::string Fragment(const char* decls, const char* body) {
    return std::string(kHeader) + R"(
in vec4 v_color;
in vec4 v_uv0;
in vec4 v_uv1;
in vec4 v_uv2;
uniform sampler2D u_tex;
uniform vec2 u_texelSize;
out vec4 o_color;
)" + decls + "\nvoid main() {\n" + body + "\n}\n";
}

const std::string& Sprite() {
    static const std::string s = Fragment("", "    o_color = texture(u_tex, v_uv0.xy) * v_color;");
    return s;
}

// The weights add up to 1 and work on premultiplied colour, so alpha needs no correction:
// premultiplied red 0.5 at full blend turns into a gray of about 0.15.
const std::string& Gray() {
    static const std::string s = Fragment("uniform float _GrayBlend;", R"(
    vec4 c = texture(u_tex, v_uv0.xy) * v_color;
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(c.rgb, vec3(l), clamp(_GrayBlend, 0.0, 1.0));
    o_color = c;)");
    return s;
}

// Fill: towards _FillColor.rgb by _FillColor.a (the hit flash and breathing glow). Premultiplied, so
// the target colour is scaled by the pixel's coverage.
const std::string& Fill() {
    // A white fill at full strength on a pixel with alpha 0.5 gives rgb 0.5, not 1, which keeps
    // soft edges soft.
    static const std::string s = Fragment("uniform vec4 _FillColor;", R"(
    vec4 c = texture(u_tex, v_uv0.xy) * v_color;
    c.rgb = mix(c.rgb, _FillColor.rgb * c.a, clamp(_FillColor.a, 0.0, 1.0));
    o_color = c;)");
    return s;
}

// `colorProp` names the uniform that holds the outline colour, and is used in both the declaration
// and the body. Marked vertices return early, so the fill tints the picture but leaves the outline
// copies alone.
std::string Outline(const char* colorProp, bool withFill) {
    std::string decls = std::string("uniform vec4 ") + colorProp + ";\n";
    if (withFill) decls += "uniform vec4 _FillColor;\n";
    std::string body = R"(
    vec4 t = texture(u_tex, v_uv0.xy);
    if (v_uv1.x > 0.5) {
        vec4 oc = )" + std::string(colorProp) + R"(;
        float a = t.a * v_color.a * oc.a;
        o_color = vec4(oc.rgb * a, a);
        return;
    }
    vec4 c = t * v_color;)";
    if (withFill) body += R"(
    c.rgb = mix(c.rgb, _FillColor.rgb * c.a, clamp(_FillColor.a, 0.0, 1.0));)";
    body += "\n    o_color = c;";
    return Fragment(decls.c_str(), body.c_str());
}

// Glyph pages are single-channel coverage.
const std::string& Text() {
    static const std::string s = Fragment("", "    o_color = v_color * texture(u_tex, v_uv0.xy).r;");
    return s;
}

const std::string& TextOutline() {
    static const std::string s = Fragment("uniform vec4 _OutlineColor;", R"(
    float cov = texture(u_tex, v_uv0.xy).r;
    if (v_uv1.x > 0.5) {
        float a = cov * v_color.a * _OutlineColor.a;
        o_color = vec4(_OutlineColor.rgb * a, a);
        return;
    }
    o_color = v_color * cov;)");
    return s;
}

namespace {
// Shared body of both outline-ex shaders: expects `rmin`, `rmax`, `width` (texels) and `oc`.
const char* kOutlineExBody = R"(
    vec2 uv = v_uv0.xy;
    vec4 c = vec4(0.0);
    if (all(greaterThanEqual(uv, rmin)) && all(lessThanEqual(uv, rmax))) c = texture(u_tex, uv) * v_color;
    float a = 0.0;
    if (width > 0.0) {
        for (int i = 0; i < 16; ++i) {
            float ang = float(i) * 0.39269908;
            for (int k = 1; k <= 2; ++k) {
                vec2 p = uv + vec2(cos(ang), sin(ang)) * width * float(k) * 0.5 * u_texelSize;
                if (all(greaterThanEqual(p, rmin)) && all(lessThanEqual(p, rmax)))
                    a = max(a, texture(u_tex, p).a);
            }
        }
    }
    float oa = a * oc.a * v_color.a;
    o_color = c + vec4(oc.rgb * oa, oa) * (1.0 - c.a);)";
}  // namespace

// The allowed texture rectangle comes from uv1.xy and uv2.xy; samples outside it are skipped, so
// neighbours on an atlas page do not leak in. The shared body takes the highest alpha over 16
// directions, 22.5 degrees apart, at half and full width: a width of 4 reads 2 and 4 texels out.
// The outline is then laid under the picture.
const std::string& InterfaceOutlineEx() {
    static const std::string s = Fragment("uniform vec4 _OutlineColor;\nuniform float _OutlineWidth;",
        (std::string(R"(
    vec2 rmin = v_uv1.xy;
    vec2 rmax = v_uv2.xy;
    float width = _OutlineWidth;
    vec4 oc = _OutlineColor;)") + kOutlineExBody).c_str());
    return s;
}

// Here the width comes per vertex in uv1.x and the rectangle is packed into uv2. A width of 10
// gives a margin of about 7.07 texels, so a 100-texel picture is read from -7.07 to 107.07 across
// the grown mesh. The replace call swaps exactly 19 characters, so the uv line in the shared body
// must keep its wording.
const std::string& SpriteOutlineEx() {
    static const std::string s = Fragment("uniform vec4 _OutlineColor;",
        (std::string(R"(
    vec2 rmin = v_uv2.xy;
    vec2 rmax = v_uv2.zw;
    float width = v_uv1.x;
    vec4 oc = _OutlineColor == vec4(0.0) ? vec4(1.0) : _OutlineColor;
    // The mesh was grown (corners pushed out along their diagonals by the width) while its texture
    // coordinates stayed: widen them by the same margin so the picture keeps its size.
    vec2 span = max(rmax - rmin, vec2(1e-6));
    vec2 margin = width * 0.70710678 * u_texelSize;
    vec2 uvGrown = rmin - margin + (v_uv0.xy - rmin) / span * (span + 2.0 * margin);)") +
         std::string(kOutlineExBody).replace(std::string(kOutlineExBody).find("vec2 uv = v_uv0.xy;"), 19,
                                             "vec2 uv = uvGrown;")).c_str());
    return s;
}

// A flat shadow: the texture's coverage in _ShadowColor (default a soft dark brown).
const std::string& Shadow() {
    // An all-zero colour counts as unset and takes the default, so a shadow is hidden through the
    // vertex alpha or a colour with zero alpha but nonzero rgb.
    static const std::string s = Fragment("uniform vec4 _ShadowColor;", R"(
    vec4 sc = _ShadowColor;
    if (sc == vec4(0.0)) sc = vec4(0.23, 0.16, 0.12, 0.35);
    float a = texture(u_tex, v_uv0.xy).a * v_color.a * sc.a;
    o_color = vec4(sc.rgb * a, a);)");
    return s;
}

}  // namespace Engine::ShaderSources
