/*
 * Fetches a picture and leaves it decoded in m_texture, trying the cache file first. DownLoad
 * clears the old state and hands over to DownloadImg, which describes the transfer and lets the
 * base class's Run drive it. DecodeFile serves both paths, so a cached picture and a fresh one
 * meet the same size limits.
 */
#include "services/ZvDownloadImage.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/render/ImageDecode.h"

namespace Zv {

engine::Routine ZvDownloadImage::DownLoad(const std::string& sURL, const std::string& fileName, bool cache) {
    (void)cache;
    engine::Log::Info("Downloading Image " + sURL);
    Begin(sURL);
    m_texture.reset();
    co_await DownloadImg(sURL, fileName, false);
}

engine::TexturePtr ZvDownloadImage::DecodeFile(const std::string& path, std::string& error) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The error is tested first because file_size returns no usable size when it fails.
    if (ec || size > maxBytes) {
        error = ec ? "cannot read " + path : "larger than " + std::to_string(maxBytes) + " bytes";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + path;
        return nullptr;
    }
    return engine::ImageDecode::Decode(bytes, maxSide, error);
}

engine::Routine ZvDownloadImage::DownloadImg(const std::string& sURL, const std::string& fileName, bool cache) {
    (void)cache;
    const std::string dir = folder.empty() ? engine::App::DataFolder() : folder;
    const std::string path = dir + "/" + fileName + ".png";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::string error;
        if ((m_texture = DecodeFile(path, error))) {
            engine::Log::Info("Load Image From Cache " + path);
            FromCache();
            co_return;
        }
        // A cache file that no longer decodes is fetched again rather than kept for ever.
        engine::Log::Warning("cached image " + path + " deleted: " + error);
        // Removal reports through ec instead of throwing, and control falls through to a normal
        // download.
        std::filesystem::remove(path, ec);
    }
    engine::TexturePtr texture;
    Transfer transfer;
    transfer.url = sURL;
    transfer.maxBytes = maxBytes;
    transfer.part = path + ".part";
    transfer.path = path;
    transfer.doneLine = "SAVING DONE  " + sURL + " to " + path;
    transfer.accept = [&](const engine::web::Response& response, std::string& error, bool& retry) {
        if ((texture = DecodeFile(transfer.part, error))) return true;
        error = "not a usable picture: " + error;
        // Without an announced length, a body cut short can pass as whole, so a bad picture may be
        // a broken transfer and is worth another try. With a known length the same bytes would
        // come again.
        retry = response.contentLength < 0;
        return false;
    };
    // Takes over the texture decoded during the check, so the file is not decoded a second time.
    transfer.keep = [&] { m_texture = std::move(texture); };
    co_await Run(transfer);
}

}  // namespace Zv
