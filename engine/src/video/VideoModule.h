#pragma once
// The contract between the engine and the video module (libpomvander_video.so), which holds the
// decoder and is the only part of the program linked with FFmpeg. Plain C types only, so the
// module and the engine need agree on nothing but this table.
#include <cstdint>

extern "C" {

struct PomvanderVideoApi {
    int abi;  ///< kVideoModuleAbi of the module's build
    /// Opens an MP4-family file (file protocol only) whose stream fits maxWidth x maxHeight;
    /// frames come out at want x (the stream's size where a want is 0). `interrupt(opaque)`
    /// returning non-zero abandons a blocking read. Null with `error` filled on failure.
    void* (*open)(const char* path, int maxWidth, int maxHeight, int wantWidth, int wantHeight,
                  int (*interrupt)(void*), void* opaque, int* width, int* height, char* error, int errorSize);
    /// 1: a frame went into `rgba` (width * height * 4 bytes) at `seconds`; 0: end; -1: error.
    int (*next)(void* decoder, uint8_t* rgba, double* seconds, char* error, int errorSize);
    /// Back to the first frame; later frames carry on the clock. 0 on failure.
    int (*rewind)(void* decoder, char* error, int errorSize);
    void (*close)(void* decoder);
};

/// The module's one exported function.
const PomvanderVideoApi* pomvander_video_api(void);
}

namespace engine::video {
// Raised with every change to the table, so a module of another build is refused, not called.
inline constexpr int kVideoModuleAbi = 1;
inline constexpr const char* kVideoEntry = "pomvander_video_api";
}  // namespace engine::video
