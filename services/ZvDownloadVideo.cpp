/*
 * Makes a video file available on disk and publishes its path in m_videoClipPath. DownLoad starts
 * the record, and DownloadImg either finds the cache file or passes a transfer to the base class's
 * Run, with the player's probe as its check.
 */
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
    Begin(sURL);
    co_await DownloadImg(sURL, fileName, false);
}

engine::Routine ZvDownloadVideo::DownloadImg(const std::string& sURL, const std::string& fileName, bool cache) {
    (void)cache;
    const std::string dir = folder.empty() ? engine::App::DataFolder() : folder;
    const std::string path = dir + "/" + fileName + ".mp4";
    std::error_code ec;
    // No probe here: a download gets this name only after passing one. No request is made either,
    // so the record keeps zero attempts.
    if (std::filesystem::is_regular_file(path, ec)) {
        m_videoClipPath = path;
        engine::Log::Info("Load Video From Cache " + path);
        FromCache();
        co_return;
    }
    Transfer transfer;
    transfer.url = sURL;
    transfer.maxBytes = maxBytes;
    transfer.part = path + ".part";
    transfer.path = path;
    transfer.savingLine = "SAVING DOWNLOAD  " + sURL + " to " + path;
    transfer.doneLine = "SAVING DONE  " + sURL + " to " + path;
    // A body cut short without a length still arrives "whole"; the player's probe finds it.
    transfer.accept = [&](const engine::web::Response& response, std::string& error, bool& retry) {
        if (engine::VideoPlayback::Probe(transfer.part, {}, error)) return true;
        error = "not a playable video: " + error;
        // Only a body of unannounced length is tried again, since it may have been cut short
        // unnoticed.
        retry = response.contentLength < 0;
        return false;
    };
    transfer.keep = [&] { m_videoClipPath = path; };
    co_await Run(transfer);
}

}  // namespace Zv
