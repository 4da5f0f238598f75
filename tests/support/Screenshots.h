#pragma once
// Reading the game's own screenshots in windowed tests, and whether such tests can run here.
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

inline bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

/// An RGB picture, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }

    /// Pixels in rows [top, bottom) and columns [left, right) that `match(r, g, b)` accepts.
    template <class Match>
    int Count(int top, int bottom, Match match, int left = 0, int right = 1 << 20) const {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
                const unsigned char* p = At(x, y);
                n += match(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
};

/// Empty (0×0) when the file is missing or not a picture.
inline Pixels ReadPng(const std::string& path) {
    Pixels p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return {};
    p.rgb.assign(data, data + static_cast<size_t>(p.width * p.height * 3));
    stbi_image_free(data);
    return p;
}

}  // namespace testsupport
