#pragma once
// Decoding a downloaded or stored picture (PNG, JPEG) into a texture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine::ImageDecode {

/// Decodes `bytes` into RGBA. The size is read from the header first, so a picture wider or
/// taller than `maxSide` pixels is refused before any pixel is unpacked. Null with a reason
/// in `error` when the bytes are not a picture or it is too large.
TexturePtr Decode(const std::vector<uint8_t>& bytes, int maxSide, std::string& error);

}  // namespace engine::ImageDecode
