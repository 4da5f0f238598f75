// The floor for the game's windowed frame: replays a draw list the game's renderer recorded
// (POMVANDER_DRAW_LIST) with SDL2 and GLES 3 alone, in the plainest way: one buffer per mesh
// and every texture uploaded before the first frame, one small program per kind of draw, the
// frame's moving vertices (sprites, trails, particles, UI quads) uploaded again each frame.
// Prints each pass over the recorded frames and the median frame time.
// Usage: bare_round_frame DRAW_LIST [passes]
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "BareWindow.h"
#include "gl/DrawListFormat.h"

namespace {

using namespace drawlist;

// Holds one recorded frame. streams[0] has the vertex uploads for scene draws and streams[1] those
// for screen quads, each upload kept whole and in recorded order.
struct Frame {
    std::vector<std::vector<uint8_t>> streams[2];
    // Each command with the index of the stream upload it draws from.
    std::vector<std::pair<Command, int>> commands;
};

// The vertex array alone is kept, because it remembers the vertex and index buffers that were
// attached while it was bound.
struct MeshBuffers {
    GLuint vao = 0;
};

// The light direction points away from the light, hence the minus sign. vDepth is measured along
// the camera's forward axis, not as straight distance, and feeds the fog.
const char* const kSceneVertex = R"(#version 300 es
in vec3 aPosition; in vec3 aNormal; in vec4 aColor; in vec2 aUv;
uniform mat4 uMvp, uModel; uniform mat3 uNormalMatrix; uniform vec4 uColor; uniform bool uLit;
uniform vec3 uLightDir, uLightColor, uAmbient, uCameraPos, uCameraForward;
out vec4 vColor; out vec2 vUv; out float vDepth;
void main() {
    vec4 c = aColor * uColor;
    if (uLit) c.rgb *= uAmbient + uLightColor * max(dot(normalize(uNormalMatrix * aNormal), -uLightDir), 0.0);
    vColor = c; vUv = aUv;
    vDepth = dot((uModel * vec4(aPosition, 1.0)).xyz - uCameraPos, uCameraForward);
    gl_Position = uMvp * vec4(aPosition, 1.0);
})";
// The fog factor is 1 up to the start of the range and 0 from its end on. With a range of 10 to 30
// and a depth of 15 it is (30 - 15) / 20 = 0.75, so three quarters of the draw's own colour stay.
// The 1e-4 prevents a division by zero when start and end are equal.
const char* const kSceneFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor; in vec2 vUv; in float vDepth;
uniform sampler2D uTex; uniform bool uFog; uniform vec3 uFogColor; uniform vec2 uFogRange;
out vec4 o;
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    if (uFog) c.rgb = mix(uFogColor, c.rgb, clamp((uFogRange.y - vDepth) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0));
    o = c;
})";
// Maps 0..uSize to clip space. With a size of 1280x720 the point (640, 360) lands in the centre
// and (0, 0) at the bottom left. Full-screen passes set uSize to 1x1 and give corners from 0 to 1.
const char* const kScreenVertex = R"(#version 300 es
in vec2 aPosition; in vec4 aColor; in vec2 aUv;
uniform vec2 uSize; out vec4 vColor; out vec2 vUv;
void main() { vColor = aColor; vUv = aUv; gl_Position = vec4(aPosition / uSize * 2.0 - 1.0, 0.0, 1.0); })";
const char* const kScreenFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor; in vec2 vUv; uniform sampler2D uTex; uniform vec4 uTint; out vec4 o;
void main() { o = vColor * uTint * texture(uTex, vUv); })";
// Shifts red and blue in opposite directions by an amount that grows from the centre. With an
// offset of 0.02, a pixel at u = 0.75 reads red at 0.755 and blue at 0.745. The vertex colour is
// ignored and the result is opaque.
const char* const kFringeFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor; in vec2 vUv; uniform sampler2D uTex; uniform float uOffset; out vec4 o;
void main() {
    vec2 d = (vUv - 0.5) * uOffset;
    o = vec4(texture(uTex, vUv + d).r, texture(uTex, vUv).g, texture(uTex, vUv - d).b, 1.0);
})";

// Compiles and links one program; a shader that does not compile ends the process with its log.
GLuint Program(const char* vs, const char* fs) {
    const GLuint p = glCreateProgram();
    for (const auto& [stage, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        const GLuint s = glCreateShader(stage);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "bare: shader: %s\n", log);
            std::exit(1);
        }
        glAttachShader(p, s);
    }
    // Locations take effect at the link, so they are set before it. Being the same in each
    // program, they let one vertex array serve any of them; a name the shader lacks, such as
    // aNormal in the screen shader, is allowed.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aColor");
    glBindAttribLocation(p, 3, "aUv");
    glLinkProgram(p);
    return p;
}

// Acts on the vertex array and the GL_ARRAY_BUFFER bound at the time of the call, so both must be
// bound first. Byte values are normalised, so 255 reaches the shader as 1.0; floats pass
// unchanged. The offset is in bytes.
void Attribute(GLuint index, GLint n, GLenum type, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, type, type == GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offset));
}

// The colour side is a texture, so that a later pass can sample what was drawn here.
struct FrameTarget {
    GLuint fbo = 0, color = 0;
};

// Leaves the new framebuffer and texture bound. The name of the depth buffer is not returned,
// since the framebuffer keeps it attached.
FrameTarget MakeTarget(int w, int h, bool depth) {
    FrameTarget t;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        GLuint rb;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
    }
    return t;
}

}  // namespace

// Reads the whole list into memory, uploads meshes and textures, then replays the frames pass by
// pass, so that no file reading falls into the timed part. Returns 2 for a missing argument and 1
// for an unusable list or window.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DRAW_LIST [passes]\n", argv[0]);
        return 2;
    }
    // Text that is not a number becomes 0 and is raised to 1. A warm-up pass comes on top: the
    // default of 3 replays the list four times.
    const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::FILE* file = std::fopen(argv[1], "rb");
    uint32_t magic = 0;
    if (!file || std::fread(&magic, 4, 1, file) != 1 || magic != kMagic) {
        std::fprintf(stderr, "bare: %s is not a draw list\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> payload;
    std::vector<std::pair<MeshInfo, std::vector<uint8_t>>> meshes;
    std::vector<std::pair<TextureInfo, std::vector<uint8_t>>> textures;
    std::vector<Frame> frames;
    int width = 1280, height = 720;
    RecordHeader header;
    // Order in the file matters: streams and commands belong to the latest Frame record before
    // them, and those that come before the first one are dropped.
    while (std::fread(&header, sizeof header, 1, file) == 1) {
        payload.resize(header.bytes);
        // A record cut short ends the reading, and the records before it are still replayed.
        if (header.bytes && std::fread(payload.data(), 1, header.bytes, file) != header.bytes) break;
        switch (header.type) {
            case Record::Mesh: {
                MeshInfo info;
                std::memcpy(&info, payload.data(), sizeof info);
                // Vertices and indices stay together in one block; info.vertexBytes marks where
                // the indices begin.
                meshes.emplace_back(info, std::vector<uint8_t>(payload.begin() + sizeof info, payload.end()));
                break;
            }
            case Record::Texture: {
                TextureInfo info;
                std::memcpy(&info, payload.data(), sizeof info);
                textures.emplace_back(info, std::vector<uint8_t>(payload.begin() + sizeof info, payload.end()));
                break;
            }
            case Record::Frame: {
                FrameInfo info;
                std::memcpy(&info, payload.data(), sizeof info);
                // The size in the last Frame record is the one used for the window, the targets
                // and the replay of all frames.
                width = info.width, height = info.height;
                frames.emplace_back();
                break;
            }
            case Record::Stream: {
                uint32_t which;
                std::memcpy(&which, payload.data(), 4);
                // The first 4 bytes choose the stream and the rest are its vertices.
                if (!frames.empty() && which < 2) frames.back().streams[which].emplace_back(payload.begin() + 4, payload.end());
                break;
            }
            case Record::Command: {
                Command c;
                std::memcpy(&c, payload.data(), sizeof c);
                if (frames.empty()) break;
                Frame& f = frames.back();
                // A draw uses the latest upload of its stream so far in this frame: after two
                // uploads to streams[0], a Stream command gets index 1. Commands that need no
                // stream get -1.
                const int stream = c.op == Op::Stream ? static_cast<int>(f.streams[0].size()) - 1
                                   : c.op == Op::ScreenQuads ? static_cast<int>(f.streams[1].size()) - 1 : -1;
                f.commands.emplace_back(c, stream);
                break;
            }
        }
    }
    std::fclose(file);
    // The medians below index into the list of frame times, so at least one frame is required.
    if (frames.empty()) {
        std::fprintf(stderr, "bare: %s holds no frames\n", argv[1]);
        return 1;
    }

    // The game's window attributes.
    const auto [window, context] = OpenBareWindow(width, height);
    if (!context) return 1;

    // Everything up front.
    std::map<uint32_t, MeshBuffers> gpuMeshes;
    // When an id occurs twice, the later mesh takes its place in the map.
    for (const auto& [info, bytes] : meshes) {
        MeshBuffers& m = gpuMeshes[info.id];
        GLuint buffers[2];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(2, buffers);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, info.vertexBytes, bytes.data(), GL_STATIC_DRAW);
        // The index buffer binding is stored in the vertex array, so it must be made while m.vao
        // is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(info.indexCount * 4), bytes.data() + info.vertexBytes, GL_STATIC_DRAW);
        // One vertex takes 36 bytes: position at 0, normal at 12, four colour bytes at 24 and
        // texture coordinates at 28.
        Attribute(0, 3, GL_FLOAT, 36, 0);
        Attribute(1, 3, GL_FLOAT, 36, 12);
        Attribute(2, 4, GL_UNSIGNED_BYTE, 36, 24);
        Attribute(3, 2, GL_FLOAT, 36, 28);
    }
    std::map<uint32_t, GLuint> gpuTextures;
    // Used for ids with no recorded texture. Multiplying by white changes nothing, so untextured
    // draws share the shaders of textured ones. A single texel is a complete mipmap chain, so the
    // default filter works here.
    GLuint white;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    for (auto& [info, pixels] : textures) {
        GLuint t;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // The recorded pixels have four bytes each; only the first of each is kept, so pixel 3
        // comes from byte 12.
        if (info.alphaOnly) {
            std::vector<uint8_t> red(static_cast<size_t>(info.width) * static_cast<size_t>(info.height));
            for (size_t i = 0; i < red.size(); ++i) red[i] = pixels[i * 4];
            // Rows of one-byte texels are tightly packed. With the default alignment of 4, a row 5
            // texels wide would be read as if it took 8 bytes.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, info.width, info.height, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
            // Sampling gives (1, 1, 1, red): the stored byte acts as alpha and the colour comes
            // from the vertices.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info.width, info.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        if (info.mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
        // Without mipmaps the filter must be a plain one, because the default expects a full chain
        // and the texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, info.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : info.smooth ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, info.smooth ? GL_LINEAR : GL_NEAREST);
        const GLint wrap = info.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        gpuTextures[info.id] = t;
    }
    // The order matches the numeric values of Target, which index this array in bindTarget. The
    // third target has no depth buffer.
    const FrameTarget targets[3] = {MakeTarget(width, height, true), MakeTarget(width, height, true), MakeTarget(width, height, false)};
    // Ids from kTargetTexture upward name the colour textures of the targets, with anything past
    // the third clamped to it.
    const auto texture = [&](uint32_t id) {
        if (id >= kTargetTexture) return targets[std::min<uint32_t>(id - kTargetTexture, 2)].color;
        const auto it = gpuTextures.find(id);
        return it == gpuTextures.end() ? white : it->second;
    };

    // Moving vertices: one buffer a stream, big enough for the busiest frame.
    size_t most[2] = {0, 0};
    // Finds the largest single upload of each stream. glBufferSubData cannot grow a buffer, so the
    // size has to be known beforehand.
    for (const Frame& f : frames)
        for (int s = 0; s < 2; ++s)
            for (const auto& bytes : f.streams[s]) most[s] = std::max(most[s], bytes.size());
    GLuint streamVao[2], streamVbo[2], quadIbo, fullVao, fullVbo;
    glGenVertexArrays(2, streamVao);
    glGenBuffers(2, streamVbo);
    glGenBuffers(1, &quadIbo);
    // A quad is four vertices: 4 * 24 = 96 bytes in the scene stream and 4 * 20 = 80 in the screen
    // stream. An upload of 960 scene bytes needs 10 quads; the extra one keeps the index list from
    // being empty when nothing was streamed.
    const size_t quads = std::max(most[0] / 96, most[1] / 80) + 1;
    std::vector<uint32_t> quadIndices(quads * 6);
    // Each quad becomes two triangles sharing a diagonal: quad 2 starts at vertex 8 and gives 8,
    // 9, 10 and 10, 11, 8.
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t b = q * 4, i[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
        std::memcpy(&quadIndices[q * 6], i, sizeof i);
    }
    for (int s = 0; s < 2; ++s) {
        glBindVertexArray(streamVao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(most[s], 16)), nullptr, GL_DYNAMIC_DRAW);
        // Both vertex arrays refer to the same index buffer, so its contents are uploaded just
        // once, in the first round.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        if (s == 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 4), quadIndices.data(), GL_STATIC_DRAW);
            Attribute(0, 3, GL_FLOAT, 24, 0), Attribute(2, 4, GL_UNSIGNED_BYTE, 24, 12), Attribute(3, 2, GL_FLOAT, 24, 16);
        } else {
            Attribute(0, 2, GL_FLOAT, 20, 0), Attribute(2, 4, GL_UNSIGNED_BYTE, 20, 8), Attribute(3, 2, GL_FLOAT, 20, 12);
        }
    }
    // Each corner is x, y, u, v. They run around the square, as the triangle fan that draws them
    // needs.
    const float full[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    glGenVertexArrays(1, &fullVao);
    glBindVertexArray(fullVao);
    glGenBuffers(1, &fullVbo);
    glBindBuffer(GL_ARRAY_BUFFER, fullVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof full, full, GL_STATIC_DRAW);
    Attribute(0, 2, GL_FLOAT, 16, 0), Attribute(3, 2, GL_FLOAT, 16, 8);
    glBindVertexArray(0);

    const GLuint scene = Program(kSceneVertex, kSceneFragment), screen = Program(kScreenVertex, kScreenFragment),
                 fringe = Program(kScreenVertex, kFringeFragment);
    const auto at = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    // uTex is not looked up: a sampler starts at texture unit 0, which is also the active unit, so
    // binding a texture is enough to select it.
    const GLint sMvp = at(scene, "uMvp"), sModel = at(scene, "uModel"), sNormal = at(scene, "uNormalMatrix"), sColor = at(scene, "uColor"),
                sLit = at(scene, "uLit"), sLight = at(scene, "uLightDir"), sLightColor = at(scene, "uLightColor"),
                sAmbient = at(scene, "uAmbient"), sCamera = at(scene, "uCameraPos"), sForward = at(scene, "uCameraForward"),
                sFog = at(scene, "uFog"), sFogColor = at(scene, "uFogColor"), sFogRange = at(scene, "uFogRange");
    const GLint qSize = at(screen, "uSize"), qTint = at(screen, "uTint"), fSize = at(fringe, "uSize"), fOffset = at(fringe, "uOffset");
    // These constants feed shaders whose vertex array has no such attribute: streamed vertices
    // carry no normal, and the full-screen quad carries no colour. Without the second line that
    // quad would be drawn black.
    glVertexAttrib3f(1, 0, 0, -1);
    glVertexAttrib4f(2, 1, 1, 1, 1);

    // Alpha gets its own factors. In Alpha mode coverage adds up: 0.5 drawn over 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75. The additive mode leaves the target's alpha as it was.
    const auto blend = [](Blend b) {
        if (b == Blend::Opaque) return glDisable(GL_BLEND);
        glEnable(GL_BLEND);
        if (b == Blend::Alpha)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    };
    // Called for Clear and full-screen commands only; meshes, streams and screen quads go to
    // whichever target was bound last.
    const auto bindTarget = [&](Target target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target == Target::Window ? 0 : targets[static_cast<int>(target)].fbo);
        glViewport(0, 0, width, height);
    };

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    std::printf("bare GL replay of %zu recorded frames, %zu meshes, %zu textures\n", frames.size(), meshes.size(), textures.size());
    for (int pass = 0; pass <= passes; ++pass) {
        std::vector<double> passTimes;
        for (const Frame& f : frames) {
            const auto start = Clock::now();
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            // Upload indices start again at 0 in each frame, so this must be reset, or the next
            // frame's first upload would be taken for one already in the buffer.
            int uploaded[2] = {-1, -1};
            // Names the program whose shared uniforms are current; 0 makes the next draw set them
            // again.
            GLuint program = 0;
            for (const auto& [c, stream] : f.commands) {
                if (c.op == Op::Clear) {
                    bindTarget(c.target);
                    // glClear obeys the depth mask, so after a draw with depth writes off the
                    // depth buffer would otherwise keep its old values.
                    glDepthMask(GL_TRUE);
                    glClearColor(c.color[0], c.color[1], c.color[2], 1);
                    glClear(GL_DEPTH_BUFFER_BIT | ((c.flags & kClearColor) ? GL_COLOR_BUFFER_BIT : 0));
                    // The draws after a clear may use another camera, so light, fog and camera are
                    // sent again.
                    program = 0;
                    continue;
                }
                if (c.op == Op::Mesh || c.op == Op::Stream) {
                    (c.flags & kDepthTest) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
                    glDepthMask((c.flags & kDepthWrite) ? GL_TRUE : GL_FALSE);
                    (c.flags & kCull) ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
                    blend(c.blend);
                    // Sent once per program change, from the first command after it. This relies
                    // on light, camera, fog colour and fog range staying the same until the next
                    // clear, full-screen pass or switch of program.
                    if (program != scene) {
                        program = scene;
                        glUseProgram(scene);
                        glUniform3fv(sLight, 1, c.lightDir);
                        glUniform3fv(sLightColor, 1, c.lightColor);
                        glUniform3fv(sAmbient, 1, c.ambient);
                        glUniform3fv(sFogColor, 1, c.fogColor);
                        glUniform2fv(sFogRange, 1, c.fogRange);
                        glUniform3fv(sCamera, 1, c.cameraPos);
                        glUniform3fv(sForward, 1, c.cameraForward);
                    }
                    glUniform1i(sFog, (c.flags & kFog) != 0);
                    glUniform1i(sLit, (c.flags & kLit) != 0);
                    glUniformMatrix4fv(sMvp, 1, GL_FALSE, c.mvp);
                    glUniformMatrix4fv(sModel, 1, GL_FALSE, c.model);
                    glUniformMatrix3fv(sNormal, 1, GL_FALSE, c.normalMatrix);
                    glUniform4fv(sColor, 1, c.color);
                    glBindTexture(GL_TEXTURE_2D, texture(c.texture));
                    if (c.op == Op::Mesh) {
                        glBindVertexArray(gpuMeshes[c.mesh].vao);
                        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT, nullptr);
                        continue;
                    }
                }
                // Stream commands arrive here with the scene state already set above; screen quads
                // set their own below.
                if (c.op == Op::Stream || c.op == Op::ScreenQuads) {
                    const int s = c.op == Op::Stream ? 0 : 1;
                    glBindVertexArray(streamVao[s]);
                    // Draws that follow each other from the same upload share it, so its bytes are
                    // sent once.
                    if (uploaded[s] != stream) {
                        uploaded[s] = stream;
                        const auto& bytes = f.streams[s][static_cast<size_t>(stream)];
                        glBindBuffer(GL_ARRAY_BUFFER, streamVbo[s]);
                        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
                    }
                    if (s == 1) {
                        // Screen quads ignore the command's flags and blend mode: they are drawn
                        // in order, without depth test or culling, and with alpha blending.
                        glDisable(GL_DEPTH_TEST);
                        glDisable(GL_CULL_FACE);
                        blend(Blend::Alpha);
                        if (program != screen) {
                            program = screen;
                            glUseProgram(screen);
                            glUniform2f(qSize, static_cast<float>(width), static_cast<float>(height));
                            glUniform4f(qTint, 1, 1, 1, 1);
                        }
                        glBindTexture(GL_TEXTURE_2D, texture(c.texture));
                    }
                    // Here count and first are in quads, not indices. A quad has 6 indices of 4
                    // bytes, so first = 3 starts at byte 72 and count = 2 draws 12 indices.
                    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count * 6), GL_UNSIGNED_INT,
                                   reinterpret_cast<void*>(static_cast<size_t>(c.first) * 24));
                    continue;
                }
                // Full screen: a quad over the target.
                bindTarget(c.target);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                blend(c.blend);
                program = (c.flags & kAberration) ? fringe : screen;
                glUseProgram(program);
                if (program == fringe) {
                    // The corners run from 0 to 1, so a size of 1x1 stretches the quad over the
                    // whole target.
                    glUniform2f(fSize, 1, 1);
                    glUniform1f(fOffset, c.aberrationOffset);
                } else {
                    glUniform2f(qSize, 1, 1);
                    glUniform4fv(qTint, 1, c.color);
                }
                glBindTexture(GL_TEXTURE_2D, texture(c.texture));
                glBindVertexArray(fullVao);
                glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
                // The screen program now holds a size of 1x1 and this pass's tint. Without the
                // reset, following screen quads would divide their pixel positions by 1 and land
                // far outside the view.
                program = 0;
            }
            SDL_GL_SwapWindow(window);
            // Waits until the GPU has finished, so the measured time covers the drawing and not
            // just the issuing of commands.
            glFinish();
            passTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        if (pass == 0) continue;  // the first pass warms the driver's shader variants
        // Sorts a copy. Integer division picks the entries: with 200 frames the median is entry
        // 100 and p90 entry 180.
        std::vector<double> sorted = passTimes;
        std::sort(sorted.begin(), sorted.end());
        std::printf("pass %d: median frame %.3f ms (min %.3f, p90 %.3f)\n", pass, sorted[sorted.size() / 2], sorted.front(),
                    sorted[sorted.size() * 9 / 10]);
        times.insert(times.end(), passTimes.begin(), passTimes.end());
    }
    // The final median is taken over the frames of all counted passes together, not over the
    // medians of the passes.
    std::sort(times.begin(), times.end());
    std::printf("bare median frame ms: %.3f\n", times[times.size() / 2]);
    // BARE_PICTURE=FILE keeps the last frame as a binary PPM, to set beside the game's screenshot.
    if (const char* picture = std::getenv("BARE_PICTURE")) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // Reads the first target, since a window's back buffer need not hold the frame any more
        // after the swap.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[0].fbo);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (std::FILE* out = std::fopen(picture, "wb")) {
            std::fprintf(out, "P6\n%d %d\n255\n", width, height);
            // OpenGL returns the bottom row first and PPM wants the top row first, so rows are
            // written from the last to the first. Three of every four bytes are written, which
            // drops alpha.
            for (int y = height - 1; y >= 0; --y)
                for (int x = 0; x < width; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4], 1, 3, out);
            std::fclose(out);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
