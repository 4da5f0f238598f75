#pragma once
// Downloads a picture into the data folder, once: a cached file that still decodes is used
// without a request. The body is written as "<file>.png.part" and becomes the cache file only
// when it is whole and decodes within the size caps (4 MiB, 2048 px a side).
#include <string>

#include "engine/render/Mesh.h"
#include "services/ZvDownloader.h"

namespace Zv {

class ZvDownloadImage : public ZvDownloader {
public:
    engine::TexturePtr m_texture;

    std::size_t maxBytes = download::kImageBytes;
    int maxSide = download::kImagePixels;
    /// Folder of the cache files; the engine's data folder when empty.
    std::string folder;

    /// Routine: ends when the picture is in m_texture or the transfer failed. `cache` has no
    /// effect: the cache file is always used.
    engine::Routine DownLoad(const std::string& sURL, const std::string& fileName, bool cache);

private:
    engine::Routine DownloadImg(const std::string& sURL, const std::string& fileName, bool cache);
    engine::TexturePtr DecodeFile(const std::string& path, std::string& error) const;
};

}  // namespace Zv
