#pragma once
// Downloads a promotion video into the data folder, once: a cached file is used without a request.
// The body is written as "<file>.mp4.part" and becomes the cache file only when it is whole and
// the video player can open it.
#include <string>

#include "services/ZvDownloader.h"

namespace Zv {

class ZvDownloadVideo : public ZvDownloader {
public:
    std::string m_videoClipPath;

    std::size_t maxBytes = download::kVideoBytes;
    /// Folder of the cache files; the engine's data folder when empty.
    std::string folder;

    /// Routine: ends when the file is ready or the transfer failed. `cache` has no effect: the
    /// cache file is always used.
    engine::Routine DownLoad(const std::string& sURL, const std::string& fileName, bool cache);

private:
    engine::Routine DownloadImg(const std::string& sURL, const std::string& fileName, bool cache);
};

}  // namespace Zv
