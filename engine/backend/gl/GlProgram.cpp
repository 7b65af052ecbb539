/*
 * Compiles and links pairs of shader sources, and supplies the vertex stage for full-screen
 * passes; a failing step is logged, its GL objects are deleted and 0 comes back.
 */
#include "backend/gl/GlProgram.h"

#include "log/Log.h"

namespace Engine::GlProgram {

// Vertices 0, 1 and 2 get v_uv (0,0), (2,0) and (0,2), so positions (-1,-1), (3,-1) and (-1,3).
// The triangle overshoots the screen, and the visible part spans exactly 0..1.
const char* const kFullscreenVertex = R"(#version 300 es
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace {
GLuint Compile(GLenum type, const char* source, std::string_view name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        Log::Error("着色器 \"{}\" 编译失败 ({}): {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint Build(const char* vertexSource, const char* fragmentSource, std::string_view name) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, name) : 0;
    // A failed vertex stage skips the fragment stage, so only `vs` can need deleting here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Attached shaders are merely marked for deletion and go away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log - 1, nullptr, log);
        Log::Error("着色器 \"{}\" 链接失败: {}", name, log);
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

}  // namespace Engine::GlProgram
