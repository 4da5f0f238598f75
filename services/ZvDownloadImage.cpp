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
    m_nDownloadCounter = 0;
    m_result = RESULT::WAITTING;
    m_texture.reset();
    m_record = {};
    m_record.url = sURL;
    co_await DownloadImg(sURL, fileName, false);
}

engine::TexturePtr ZvDownloadImage::DecodeFile(const std::string& path, std::string& error) const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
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
    const std::string part = path + ".part";
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        std::string error;
        if ((m_texture = DecodeFile(path, error))) {
            engine::Log::Info("Load Image From Cache " + path);
            m_record.fromCache = true;
            m_result = m_record.result = RESULT::SUCCESS;
            co_return;
        }
        // A cache file that no longer decodes is fetched again rather than kept for ever.
        engine::Log::Warning("cached image " + path + " deleted: " + error);
        std::filesystem::remove(path, ec);
    }
    for (;;) {
        auto response = std::make_shared<engine::web::Response>();
        engine::web::Request request;
        request.url = sURL;
        request.maxBytes = maxBytes;
        request.saveTo = part;
        co_await download::Fetch(request, response);
        ++m_record.attempts;
        std::string error;
        bool whole = download::IsWhole(*response, error);
        bool retry = download::IsWorthRetrying(*response);
        engine::TexturePtr texture;
        if (whole && !(texture = DecodeFile(part, error))) {
            whole = false;
            error = "not a usable picture: " + error;
            retry = response->contentLength < 0;
        }
        if (whole) {
            if (!download::Commit(part, path, error)) {
                engine::Log::Warning("download " + sURL + " FAILED: " + error);
                m_record.error = error;
                m_result = m_record.result = RESULT::FAILED;
                co_return;
            }
            engine::Log::Info("SAVING DONE  " + sURL + " to " + path);
            m_texture = std::move(texture);
            m_record.error.clear();
            m_result = m_record.result = RESULT::SUCCESS;
            co_return;
        }
        std::filesystem::remove(part, ec);
        m_record.error = error;
        if (!retry || m_nDownloadCounter > 3) {
            engine::Log::Warning("download " + sURL + " FAILED: " + error);
            m_result = m_record.result = RESULT::FAILED;
            co_return;
        }
        ++m_nDownloadCounter;
        co_await engine::Wait::RealSeconds(download::BackoffSeconds(m_nDownloadCounter));
    }
}

}  // namespace Zv
