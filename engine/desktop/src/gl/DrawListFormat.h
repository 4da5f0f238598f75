#pragma once
// The file a draw-list recording writes (see DrawListRecorder.h): the GL work of a run of frames
// in a form a bare GL program can replay with nothing of the engine. Plain structs only, so the
// bare program includes this header and no other of ours.
//
// The file is a sequence of records, each a RecordHeader followed by `bytes` of payload:
//   Mesh     MeshInfo, then the vertex bytes (36-byte scene vertices), then the uint32 indices
//   Texture  TextureInfo, then width * height RGBA8 pixels, bottom row first (GL's order)
//   Frame    FrameInfo: a frame begins
//   Stream   which stream (uint32), then the vertex bytes uploaded to it for the draws after
//   Command  a Command
// Meshes come before their first use; textures come at the end, as they were when it closed.
#include <cstdint>

namespace drawlist {

inline constexpr uint32_t kMagic = 0x314c4450;  // "PDL1", the file's first four bytes

enum class Record : uint32_t { Mesh = 1, Texture = 2, Frame = 3, Stream = 4, Command = 5 };

/// Where a command draws. The colour of Frame, Scene and Effect can also be a command's texture.
enum class Target : uint32_t { Frame = 0, Scene = 1, Effect = 2, Window = 3 };
/// Texture ids from here up name the colour of a target: kTargetTexture + Target.
inline constexpr uint32_t kTargetTexture = 0xffff0000u;

enum class Op : uint32_t {
    Clear,       ///< binds the target; clears depth, and colour to `color` when kClearColor is set
    Mesh,        ///< indices [first, first + count) of a mesh with the scene program
    Stream,      ///< quads [first, first + count) of the scene stream with the scene program
    ScreenQuads, ///< quads [first, first + count) of the screen stream with the screen program
    FullScreen,  ///< the whole target with `texture`, plain or with the colour-fringe effect
};
enum class Stream : uint32_t { Scene = 0, Screen = 1 };
enum class Blend : uint32_t { Opaque, Alpha, Additive };

enum Flags : uint32_t {
    kDepthTest = 1, kDepthWrite = 2, kCull = 4, kClearColor = 8, kLit = 16, kFog = 32, kAberration = 64,
};

struct RecordHeader {
    Record type;
    uint32_t bytes;
};

struct MeshInfo {
    uint32_t id;
    uint32_t vertexBytes;  ///< 36 bytes a vertex: position, normal (floats), colour (4 bytes), uv
    uint32_t indexCount;
};

struct TextureInfo {
    uint32_t id;
    int32_t width, height;
    uint32_t alphaOnly;  ///< coverage as alpha over white (the glyph atlas)
    uint32_t smooth;     ///< linear filtering
    uint32_t mipmapped;  ///< with mip levels (made by the replaying program)
    uint32_t repeat;
};

struct FrameInfo {
    int32_t width, height;  ///< of the frame targets; the window has the same size
};

/// Scene-stream vertices are 24 bytes (position, colour, uv), screen-stream ones 20 (x, y,
/// colour, uv; pixels from the bottom-left of the target).
struct Command {
    Op op;
    Target target;
    Blend blend;
    uint32_t flags;
    uint32_t texture;  ///< id of a Texture record, or kTargetTexture + Target
    uint32_t mesh;     ///< id of a Mesh record
    uint32_t first, count;
    float color[4];    ///< the draw's colour (scene), tint (full screen) or clear colour
    float mvp[16], model[16], normalMatrix[9];
    float lightDir[3], lightColor[3], ambient[3], fogColor[3], fogRange[2], cameraPos[3], cameraForward[3];
    float aberrationOffset;
};

}  // namespace drawlist
