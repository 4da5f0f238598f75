#pragma once
// A 5x7 pixel font drawn into the code: the text fallback of machines without a usable
// TrueType font, and block letters painted into generated textures.
// Printable ASCII only; lower case shows as upper case and anything else as '?'.
#include <cstdint>

namespace engine::PixelFont {

inline constexpr int kColumns = 5, kRows = 7;

/// Seven rows, top first; bit 4 is the leftmost column.
const uint8_t* Rows(uint32_t codepoint);

}  // namespace engine::PixelFont
