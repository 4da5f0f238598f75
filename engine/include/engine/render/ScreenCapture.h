#pragma once
// Reading back the drawn frame and writing pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ScreenCapture {

/// The frame drawn last, RGBA with row 0 at the top. In an end-of-frame routine that is this
/// frame. False (and nothing read) when the backend draws nothing or nothing was drawn yet.
bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba);

/// Copies the rectangle (x, y, width, height) of a picture, with y counted from the bottom row
/// as screen points are, into `out`. False when the rectangle does not lie inside the picture.
bool Crop(const std::vector<uint8_t>& rgba, int pictureWidth, int pictureHeight, int x, int y, int width, int height,
          std::vector<uint8_t>& out);

/// RGBA pixels (row 0 at the top) encoded as PNG; empty when there are none.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

/// Writes RGBA pixels (row 0 at the top) as a PNG file. The picture goes to a temporary file
/// beside `path` that is renamed into place, so whoever waits for `path` never sees half a file.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine::ScreenCapture
