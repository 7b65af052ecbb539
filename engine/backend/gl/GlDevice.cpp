/*
 * Draws recorded render passes with OpenGL ES 3 into an offscreen frame target and copies that
 * frame to the window. BeginFrame sizes and clears the targets, DrawPass uploads a pass's geometry
 * and draws its batches, CompositeWorld brings a separately drawn world into the frame, and
 * EndFrame presents it. Programs are built and textures uploaded on first use. Texture handles are
 * tied to the device by an epoch number, so a handle left from an earlier device is replaced
 * instead of used. Install connects the device's creation and removal to the life of the GL
 * context.
 */
#include "backend/gl/GlDevice.h"
#include "backend/gl/GlPostFx.h"
#include "backend/gl/GlProgram.h"
#include "backend/gl/GlTarget.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/App.h"
#include "backend/Backend.h"
#include "log/Log.h"
#include "render/Material.h"
#include "render/RendererInternal.h"
#include "render/Sprites.h"
#include "text/Text.h"

namespace Engine::GlBackend {

namespace {

struct UniformInfo {
    GLint location = -1;
    GLenum type = 0;
    // Key under which SetProps looks the value up, first in the batch's block and then in the
    // material.
    int propId = -1;
};

struct Program {
    GLuint id = 0;
    // Locations stay -1 when the shader has no such uniform; GL ignores writes to location -1.
    GLint viewProj = -1;
    GLint tex = -1;
    GLint texelSize = -1;
    std::vector<UniformInfo> props;  // material-driven uniforms
};

// Builds a column-major matrix that maps l..r and b..t to -1..1. With l = 0 and r = 1280, x = 320
// becomes 320 * 2 / 1280 - 1 = -0.5.
void Ortho(float l, float r, float b, float t, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    out[0] = 2 / (r - l);
    out[5] = 2 / (t - b);
    out[10] = 0;  // depth is not used: z only sorts
    out[12] = -(r + l) / (r - l);
    out[13] = -(t + b) / (t - b);
    out[15] = 1;
}

// Copies a target's texture over the full-screen triangle: presenting and the identity composite.
// (A blit would do on the desktop, but a browser's canvas may be multisampled, where blits fail.)
const char* kCopyFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = texture(u_tex, v_uv); }
)";

// Needs a current GL context from construction through destruction, since both make GL calls. It
// owns the buffers, programs, targets and texture names it creates.
class GlDevice final : public RenderDevice {
public:
    GlDevice() {
        BuildCopyProgram();
        glGenVertexArrays(2, _vao);
        glGenBuffers(2, _vbo);
        glGenBuffers(1, &_ebo);
        SetupVao(0, sizeof(WorldVertex), true);
        SetupVao(1, sizeof(UiVertex), false);
        glBindVertexArray(0);
        static uint32_t epochs = 0;
        // Counting starts at 1, leaving 0 to mean that no device is live. A texture counts as
        // uploaded only if its stored epoch equals this one.
        _epoch = ++epochs;
        s_live = this;
        RenderInternal::releaseDeviceTexture = &ReleaseHandle;
        RenderInternal::liveDeviceEpoch = _epoch;
    }

    ~GlDevice() override {
        for (GLuint h : _names) glDeleteTextures(1, &h);
        // Clearing the failure mark lets the next device try to build the shader again.
        for (const Shader* s : Shaders::All()) { s->deviceHandle = 0; s->deviceFailed = false; }
        for (auto& [id, p] : _programs) glDeleteProgram(p.id);
        GlPostFx::Release();
        _frame.Free();
        _world.Free();
        if (_copy) glDeleteProgram(_copy);
        if (_emptyVao) glDeleteVertexArrays(1, &_emptyVao);
        glDeleteBuffers(2, _vbo);
        glDeleteBuffers(1, &_ebo);
        glDeleteVertexArrays(2, _vao);
        // The shared hooks are cleared only if they still belong to this device; a newer device
        // constructed before this one is destroyed keeps its own.
        if (s_live == this) {
            s_live = nullptr;
            RenderInternal::releaseDeviceTexture = nullptr;
            RenderInternal::liveDeviceEpoch = 0;
        }
    }

    bool IsGpu() const override { return true; }

    void BeginFrame(int width, int height, Color clear) override {
        // At least one pixel each way, so the aspect ratio in DrawPass never divides by zero.
        _width = std::max(width, 1);
        _height = std::max(height, 1);
        _frame.Ensure(_width, _height);
        if (_worldOffscreen) _world.Ensure(_width, _height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        auto clearTarget = [&](GlTarget& t) {
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glViewport(0, 0, _width, _height);
            // glClear respects the scissor rectangle, so one left enabled would leave part of the
            // target uncleared.
            glDisable(GL_SCISSOR_TEST);
            // Colours are premultiplied to match the blending: red 1 at alpha 0.5 is cleared as
            // 0.5.
            glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
            glClear(GL_COLOR_BUFFER_BIT);
        };
        if (_worldOffscreen) clearTarget(_world);
        clearTarget(_frame);
    }

    void DrawPass(const PassRecord& pass) override {
        if (pass.batches.empty()) return;
        const bool world = pass.pass == RenderPass::World || pass.pass == RenderPass::WorldUi;
        // Only the World pass can go to the separate target. WorldUi shares its camera but is
        // drawn straight into the frame, so the world's composite step does not process it.
        GlTarget& target = pass.pass == RenderPass::World && _worldOffscreen ? _world : _frame;
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, _width, _height);
        float vp[16];
        if (world) {
            const PassView& v = pass.view;
            const float aspect = float(_width) / float(_height);
            // The view's height is fixed and its width follows the window: a half height of 4.5 at
            // 1280 x 720 gives a half width of 8.
            const float hw = v.halfHeight * aspect;
            Ortho(v.center.x - hw, v.center.x + hw, v.center.y - v.halfHeight, v.center.y + v.halfHeight, vp);
        } else {
            Ortho(0, float(_width), 0, float(_height), vp);
        }
        const auto& wv = pass.list.WorldVertices();
        const auto& uv = pass.list.UiVertices();
        glBindBuffer(GL_ARRAY_BUFFER, _vbo[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(wv.size() * sizeof(WorldVertex)), wv.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uv.size() * sizeof(UiVertex)), uv.data(), GL_STREAM_DRAW);
        // The element buffer binding is part of the vertex array, so one must be bound before the
        // indices are uploaded. Both arrays refer to the same _ebo, so this single upload serves
        // both vertex formats.
        glBindVertexArray(_vao[0]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pass.indices.size() * sizeof(uint32_t)),
                     pass.indices.data(), GL_STREAM_DRAW);

        for (const Batch& b : pass.batches) {
            const Program* prog = ProgramFor(b.material->GetShader());
            // A shader that cannot be built costs only its own batches; the rest of the pass is
            // still drawn.
            if (!prog) continue;
            glBindVertexArray(_vao[b.format == VertexFormat::World ? 0 : 1]);
            glUseProgram(prog->id);
            glUniformMatrix4fv(prog->viewProj, 1, GL_FALSE, vp);
            switch (b.material->Blend()) {
                case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
                case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE); break;
                case BlendMode::Opaque: glDisable(GL_BLEND); break;
            }
            if (b.scissorOn) {
                glEnable(GL_SCISSOR_TEST);
                // GL rejects a negative width or height and would keep the previous rectangle;
                // zero clips everything instead.
                glScissor(b.scissor.x, b.scissor.y, std::max(b.scissor.w, 0), std::max(b.scissor.h, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            const Texture* main = b.texture;
            // The material's texture stands in only where the batch carries the plain white one; a
            // batch with a texture of its own keeps it.
            if (const auto& mt = b.material->MainTexture(); mt && main == Textures::White().get()) main = mt.get();
            Bind(0, main);
            glUniform1i(prog->tex, 0);
            if (prog->texelSize >= 0)
                glUniform2f(prog->texelSize, 1.0f / float(main->Width()), 1.0f / float(main->Height()));
            SetProps(*prog, *b.material, b.block);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(uintptr_t(b.firstIndex) * sizeof(uint32_t)));
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
    }

    void EndFrame() override {
        // The frame stays in its own target (screenshots read it later); the window gets a copy.
        Copy(_frame.tex, 0);
        _hasFrame = true;
    }

    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override {
        // Nothing can be read until one frame has ended.
        if (!_hasFrame || !_frame.fbo) return false;
        width = _width;
        height = _height;
        std::vector<uint8_t> raw(size_t(_width) * size_t(_height) * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, _frame.fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        rgba.resize(raw.size());
        const size_t row = size_t(_width) * 4;
        for (int y = 0; y < _height; ++y)
            std::memcpy(rgba.data() + size_t(y) * row, raw.data() + size_t(_height - 1 - y) * row, row);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
        return glGetError() == GL_NO_ERROR;
    }

    void SetWorldToOffscreen(bool on) override { _worldOffscreen = on; }

    void CompositeWorld() override {
        if (!_worldOffscreen || !_world.fbo) return;
        // A true result means the graded world is already in the frame. The fallback copy covers
        // the whole frame target, so this step has to come after the World pass and before the
        // passes drawn directly into the frame.
        if (GlPostFx::Composite(_world.tex, _frame.fbo, _width, _height)) return;
        // Nothing to grade: the identity, a straight copy.
        Copy(_world.tex, _frame.fbo);
    }

    // True only when this call creates the device texture. For one already present it returns
    // false, and changed rows wait for the next Bind.
    bool Upload(const Texture& t) override {
        if (t.deviceHandle && t.deviceEpoch == _epoch) return false;
        Bind(0, &t);
        return true;
    }

    void ReleaseTexture(Texture& t) override {
        // A handle from another epoch is only forgotten, not deleted, because the same number may
        // name a different texture in this context.
        if (t.deviceHandle && t.deviceEpoch == _epoch) {
            GLuint h = t.deviceHandle;
            glDeleteTextures(1, &h);
            _names.erase(h);
        }
        t.deviceHandle = 0;
    }

private:
    static inline GlDevice* s_live = nullptr;
    static void ReleaseHandle(uint32_t h) {
        // Erasing from _names doubles as the ownership test: a name that is unknown or already
        // freed erases nothing and is not deleted.
        if (s_live && h && s_live->_names.erase(h)) { GLuint g = h; glDeleteTextures(1, &g); }
    }

    void BuildCopyProgram() {
        _copy = GlProgram::Build(GlProgram::kFullscreenVertex, kCopyFs, "copy");
        glGenVertexArrays(1, &_emptyVao);
    }

    void Copy(GLuint texture, GLuint targetFbo) {
        if (!_copy || !texture) return;
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
        glViewport(0, 0, _width, _height);
        glDisable(GL_SCISSOR_TEST);
        // With blending on, the source would mix with what the target holds; a copy has to replace
        // it.
        glDisable(GL_BLEND);
        glUseProgram(_copy);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(glGetUniformLocation(_copy, "u_tex"), 0);
        // The empty vertex array supplies no attributes, so the vertex shader has to produce the
        // three corners itself.
        glBindVertexArray(_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glEnable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void SetupVao(int i, GLsizei stride, bool world) {
        glBindVertexArray(_vao[i]);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo[i]);
        // Recorded in the vertex array, unlike the array buffer binding, which each
        // glVertexAttribPointer call captures for its attribute.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
        auto attr = [&](GLuint loc, GLint n, size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        };
        // Locations 0 to 2 hold position, colour and uv0 in both formats, but uv0 has two
        // components here and four for UI, and location 4 is the tangent here and uv2 there. A
        // shader must fit the format of its batches.
        if (world) {
            attr(0, 3, offsetof(WorldVertex, position));
            attr(1, 4, offsetof(WorldVertex, color));
            attr(2, 2, offsetof(WorldVertex, uv0));
            attr(3, 2, offsetof(WorldVertex, uv1));
            attr(4, 4, offsetof(WorldVertex, tangent));
        } else {
            attr(0, 3, offsetof(UiVertex, position));
            attr(1, 4, offsetof(UiVertex, color));
            attr(2, 4, offsetof(UiVertex, uv0));
            attr(3, 4, offsetof(UiVertex, uv1));
            attr(4, 4, offsetof(UiVertex, uv2));
        }
    }

    // Builds a shader's program at its first batch and caches it by id. Inserting into an
    // unordered_map does not move its elements, so pointers returned earlier stay valid.
    const Program* ProgramFor(const Shader* s) {
        if (!s || s->deviceFailed) return nullptr;
        auto it = _programs.find(s->Id());
        if (it != _programs.end()) return &it->second;
        Program p;
        p.id = GlProgram::Build(s->VertexSource().c_str(), s->FragmentSource().c_str(), s->Name());
        if (!p.id) {
            // Marked so that a broken shader is not compiled again for each batch.
            s->deviceFailed = true;
            return nullptr;
        }
        p.viewProj = glGetUniformLocation(p.id, "u_viewProj");
        p.tex = glGetUniformLocation(p.id, "u_tex");
        p.texelSize = glGetUniformLocation(p.id, "u_texelSize");
        GLint count = 0;
        glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p.id, GLuint(i), sizeof name, nullptr, &size, &type, name);
            if (name[0] != '_') continue;  // material properties start with an underscore
            p.props.push_back({glGetUniformLocation(p.id, name), type, PropId(name)});
        }
        s->deviceHandle = p.id;
        return &_programs.emplace(s->Id(), std::move(p)).first->second;
    }

    // Every property uniform is set for every batch: programs keep uniform values, so a value left
    // from the previous batch must never leak into this one.
    void SetProps(const Program& p, const Material& m, const PropertyBlock* block) {
        // Unit 0 belongs to the main texture bound by DrawPass, so the material's samplers count
        // up from 1.
        int unit = 1;
        for (const UniformInfo& u : p.props) {
            // The block overrides the material. A property found in neither is set to zero, and a
            // sampler without a texture gets white.
            const PropValue* v = block ? block->Find(u.propId) : nullptr;
            if (!v) v = m.Properties().Find(u.propId);
            const Vec4 x = v ? v->v : Vec4{};
            switch (u.type) {
                case GL_FLOAT: glUniform1f(u.location, x.x); break;
                case GL_FLOAT_VEC2: glUniform2f(u.location, x.x, x.y); break;
                case GL_FLOAT_VEC3: glUniform3f(u.location, x.x, x.y, x.z); break;
                case GL_FLOAT_VEC4: glUniform4f(u.location, x.x, x.y, x.z, x.w); break;
                case GL_INT: case GL_BOOL: glUniform1i(u.location, int(x.x)); break;
                case GL_SAMPLER_2D:
                    Bind(unit, v && v->tex ? v->tex.get() : Textures::White().get());
                    glUniform1i(u.location, unit++);
                    break;
                default: break;
            }
        }
        // Bind leaves the unit it used active, so unit 0 is selected again here.
        glActiveTexture(GL_TEXTURE0);
    }

    // Binds a texture and brings its device copy up to date: a first use in this epoch creates it,
    // a later one sends just the dirty rows. The const_cast is needed because the handle, epoch
    // and dirty range are stored in the texture itself.
    void Bind(int unit, const Texture* ct) {
        auto* t = const_cast<Texture*>(ct);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        const bool r8 = t->Format() == TextureFormat::R8;
        const GLenum fmt = r8 ? GL_RED : GL_RGBA;
        const GLint internal = r8 ? GL_R8 : GL_RGBA8;
        // Rows are tightly packed. With GL's default alignment of 4, an R8 row of 510 pixels would
        // be read as 512 bytes and the image would skew.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (!t->deviceHandle || t->deviceEpoch != _epoch) {
            GLuint h = 0;
            glGenTextures(1, &h);
            glBindTexture(GL_TEXTURE_2D, h);
            // No mipmaps are uploaded, and GL's default minifying filter needs them; without this
            // line the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Rows nothing is drawn from stay undefined rather than being sent (the empty top of
            // an atlas page).
            const int live = t->LiveRows();
            glTexImage2D(GL_TEXTURE_2D, 0, internal, t->Width(), t->Height(), 0, fmt, GL_UNSIGNED_BYTE,
                         live == t->Height() ? t->Pixels().data() : nullptr);
            if (live > 0 && live < t->Height())
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->Width(), live, fmt, GL_UNSIGNED_BYTE, t->Pixels().data());
            t->deviceHandle = h;
            t->deviceEpoch = _epoch;
            t->ClearDirty();
            _names.insert(h);
            return;
        }
        glBindTexture(GL_TEXTURE_2D, t->deviceHandle);
        if (t->IsDirty()) {
            // Only the rows written since the last upload (glyph pages grow a few rows at a time).
            const int y0 = t->DirtyBegin(), y1 = t->DirtyEnd();
            // The source pointer skips the rows before the range: y0 = 10 in a 512-wide RGBA
            // texture starts at byte 10 * 512 * 4 = 20480.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, t->Width(), y1 - y0, fmt, GL_UNSIGNED_BYTE,
                            t->Pixels().data() + size_t(y0) * size_t(t->Width()) * size_t(t->BytesPerPixel()));
            t->ClearDirty();
        }
    }

    GLuint _vao[2] = {}, _vbo[2] = {}, _ebo = 0;
    GLuint _copy = 0, _emptyVao = 0;
    int _width = 1, _height = 1;
    GlTarget _frame, _world;
    bool _worldOffscreen = false;
    bool _hasFrame = false;
    std::unordered_map<uint32_t, Program> _programs;
    std::unordered_set<GLuint> _names;  // textures this device created and has not freed
    uint32_t _epoch = 0;
};

void OnContext() {
    if (auto dev = CreateDevice()) Render::SetDevice(std::move(dev));
}

// Called just before the context goes away, while the deletes in the device's destructor can still
// reach it.
void OnContextLost() { Render::SetDevice(nullptr); }

}  // namespace

std::unique_ptr<RenderDevice> CreateDevice() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The version text does not decide anything alone: only a null string, meaning no current
    // context, refuses the device.
    if (!version || !std::strstr(version, "OpenGL ES 3")) {
        // Desktop GL drivers may hand out a compatible context whose version string differs;
        // accept any context that can compile our shaders (checked at first draw).
        if (!version) {
            Log::Error("没有可用的 GL 上下文");
            return nullptr;
        }
    }
    return std::make_unique<GlDevice>();
}

void Install() {
    static bool done = false;
    // Repeated calls return here, so the listeners are registered once.
    if (done) return;
    done = true;
    Render::EnsureHooked();
    // If a context is already current, the listener runs at once and the device is set within this
    // call.
    Backend::AddContextListener(&OnContext);
    Backend::AddContextLostListener(&OnContextLost);
    App::SetScreenshotHandler([](const std::string& path) { return Render::SaveScreenshot(path); });
}

}  // namespace Engine::GlBackend
