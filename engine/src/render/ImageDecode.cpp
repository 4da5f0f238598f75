/*
 * Turns PNG or JPEG bytes held in memory into a texture with four bytes per pixel. Each failure
 * returns null and puts a short reason in the caller's error string, which is left untouched on
 * success.
 */
#include "engine/render/ImageDecode.h"

#include <climits>
#include <cstring>
#include <memory>

// Static, so that test programs with an stb_image of their own link beside it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace engine::ImageDecode {

TexturePtr Decode(const std::vector<uint8_t>& bytes, int maxSide, std::string& error) {
    // stb_image takes the length as an int, so anything longer has to be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = bytes.empty() ? "empty" : "too large";
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Only the header is read here, so an oversized picture is refused before memory for its
    // pixels is allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = "not a picture";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        error = std::to_string(width) + "x" + std::to_string(height) + " is larger than " + std::to_string(maxSide) + " px";
        return nullptr;
    }
    // The final 4 forces RGBA output; channels still receives the count stored in the file.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode: ") + stbi_failure_reason();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return texture;
}

}  // namespace engine::ImageDecode
