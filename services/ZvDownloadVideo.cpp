#include "services/ZvDownloadVideo.h"

#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/video/VideoPlayback.h"

namespace Zv {

engine::Routine ZvDownloadVideo::DownLoad(const std::string& sURL, const std::string& fileName, bool cache) {
    (void)cache;
    engine::Log::Info("Downloading Video " + sURL);
    m_nDownloadCounter = 0;
    m_result = RESULT::WAITTING;
    m_record = {};
    m_record.url = sURL;
    co_await DownloadImg(sURL, fileName, false);
}

engine::Routine ZvDownloadVideo::DownloadImg(const std::string& sURL, const std::string& fileName, bool cache) {
    (void)cache;
    const std::string dir = folder.empty() ? engine::App::DataFolder() : folder;
    const std::string path = dir + "/" + fileName + ".mp4";
    const std::string part = path + ".part";
    for (;;) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            m_videoClipPath = path;
            engine::Log::Info("Load Video From Cache " + path);
            m_record.fromCache = true;
            m_result = m_record.result = RESULT::SUCCESS;
            co_return;
        }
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
        // A body cut short without a length still arrives "whole"; the player's probe finds it.
        if (whole && !engine::VideoPlayback::Probe(part, {}, error)) {
            whole = false;
            error = "not a playable video: " + error;
            retry = response->contentLength < 0;
        }
        if (whole) {
            engine::Log::Info("SAVING DOWNLOAD  " + sURL + " to " + path);
            if (!download::Commit(part, path, error)) {
                engine::Log::Warning("download " + sURL + " FAILED: " + error);
                m_record.error = error;
                m_result = m_record.result = RESULT::FAILED;
                co_return;
            }
            engine::Log::Info("SAVING DONE  " + sURL + " to " + path);
            m_videoClipPath = path;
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
