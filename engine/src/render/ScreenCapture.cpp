/*
 * Reads the current frame's pixels from the backend, cuts rectangles out of them, encodes them as
 * PNG and writes the result to disk. Pixels pass between these steps as tightly packed RGBA rows,
 * the top row first. Bad sizes or too few pixels are refused before any pixel is touched.
 */
#include "engine/render/ScreenCapture.h"

#include <stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/Engine.h"

namespace engine::ScreenCapture {

bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    Engine* engine = Engine::TryCurrent();
    return engine && engine->backend().ReadFramePixels(width, height, rgba);
}

bool Crop(const std::vector<uint8_t>& rgba, int pictureWidth, int pictureHeight, int x, int y, int width, int height,
          std::vector<uint8_t>& out) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > pictureWidth || y + height > pictureHeight) return false;
    if (rgba.size() < static_cast<size_t>(pictureWidth) * static_cast<size_t>(pictureHeight) * 4) return false;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // With a picture 100 high, y 10 and height 20 give topRow 70, so rows 70 to 89 are copied.
    const int topRow = pictureHeight - (y + height);  // screen y grows upwards, rows downwards
    for (int row = 0; row < height; ++row) {
        const size_t from = (static_cast<size_t>(topRow + row) * static_cast<size_t>(pictureWidth) + static_cast<size_t>(x)) * 4;
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(from), static_cast<size_t>(width) * 4,
                    out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row) * static_cast<size_t>(width) * 4));
    }
    return true;
}

// Returns an empty vector on bad input, which WritePng treats as a failed write.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> png;
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return png;
    // The flip flag is global to stb_image_write, so it is set here in case other code has turned
    // it on.
    stbi_flip_vertically_on_write(0);
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    // The temporary file lies beside the target, so the rename stays on one file system and can
    // replace the old picture in one step. The process id keeps two processes from sharing a
    // temporary file.
    const std::string temp = path + ".part" + std::to_string(getpid());
    // Every write is checked: a full disk must not leave an empty or cut picture under `path`.
    const std::vector<uint8_t> png = EncodePng(width, height, rgba);
    std::FILE* file = png.empty() ? nullptr : std::fopen(temp.c_str(), "wb");
    bool written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    written = file && std::fflush(file) == 0 && written;
    // Data is forced to disk before the rename, so that a crash does not leave the final name on a
    // file whose contents were never stored.
    written = file && fsync(fileno(file)) == 0 && written;
    // Closed even after an earlier failure, so the handle does not leak; a close error counts as a
    // failed write too.
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
        // Saved before the remove, which can itself change errno.
        const int why = errno;
        std::remove(temp.c_str());
        error = "cannot write " + temp + (why ? std::string(": ") + std::strerror(why) : std::string());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        error = "cannot rename " + temp + " to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace engine::ScreenCapture
