#include "services/ZvDownloadText.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Log.h"

namespace Zv {

engine::Routine ZvDownloadText::DownLoad(const std::string& url) {
    m_nDownloadCounter = 0;
    m_result = RESULT::WAITTING;
    m_text.clear();
    m_record = {};
    m_record.url = url;
    co_await DownloadFromUrl(url);
}

engine::Routine ZvDownloadText::DownloadFromUrl(const std::string& url) {
    const std::string part = saveAs.empty() ? std::string() : saveAs + ".part";
    for (;;) {
        auto response = std::make_shared<engine::web::Response>();
        engine::web::Request request;
        request.url = url;
        request.maxBytes = maxBytes;
        request.saveTo = part;
        co_await download::Fetch(request, response);
        ++m_record.attempts;
        std::string error;
        bool whole = download::IsWhole(*response, error);
        std::string text = response->body;
        if (whole && !part.empty()) {
            std::ifstream in(part, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        bool retry = download::IsWorthRetrying(*response);
        if (whole && isComplete && !isComplete(text)) {
            whole = false;
            error = "incomplete";
            retry = true;
        }
        if (whole && !part.empty() && !download::Commit(part, saveAs, error)) {
            engine::Log::Warning("download " + url + " FAILED: " + error);
            m_record.error = error;
            m_result = m_record.result = RESULT::FAILED;
            co_return;
        }
        if (whole) {
            m_text = std::move(text);
            m_record.error.clear();
            m_result = m_record.result = RESULT::SUCCESS;
            co_return;
        }
        if (!part.empty()) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
        m_record.error = error;
        if (!retry || m_nDownloadCounter > 3) {
            engine::Log::Warning("download " + url + " FAILED: " + error);
            m_result = m_record.result = RESULT::FAILED;
            co_return;
        }
        ++m_nDownloadCounter;
        co_await engine::Wait::RealSeconds(download::BackoffSeconds(m_nDownloadCounter));
    }
}

}  // namespace Zv
