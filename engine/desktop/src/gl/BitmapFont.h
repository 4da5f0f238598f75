#pragma once
// The text atlas's fallback font: the engine's pixel font.
#include "engine/render/PixelFont.h"

namespace engine::gl::BitmapFont {

using PixelFont::kColumns;
using PixelFont::kRows;
using PixelFont::Rows;

}  // namespace engine::gl::BitmapFont
