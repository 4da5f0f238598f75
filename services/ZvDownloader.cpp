/*
 * Drives one transfer from request to final result for the derived downloaders. They call Begin,
 * then either FromCache or Run; Run repeats fetch, check and back-off, and publishes the outcome
 * in m_result and m_record.
 */
#include "services/ZvDownloader.h"

#include <filesystem>
#include <memory>

#include "engine/Log.h"

namespace Zv {

void ZvDownloader::Begin(const std::string& url) {
    m_nDownloadCounter = 0;
    m_result = RESULT::WAITTING;
    m_record = {};
    m_record.url = url;
}

void ZvDownloader::FromCache() {
    m_record.fromCache = true;
    m_result = m_record.result = RESULT::SUCCESS;
}

void ZvDownloader::Fail(const std::string& url, const std::string& error) {
    engine::Log::Warning("download " + url + " FAILED: " + error);
    m_record.error = error;
    m_result = m_record.result = RESULT::FAILED;
}

engine::Routine ZvDownloader::Run(const Transfer& transfer) {
    for (;;) {
        // A new response for each attempt, so nothing from a failed one carries over.
        auto response = std::make_shared<engine::web::Response>();
        engine::web::Request request;
        request.url = transfer.url;
        request.maxBytes = transfer.maxBytes;
        request.saveTo = transfer.part;
        co_await download::Fetch(request, response);
        ++m_record.attempts;
        std::string error;
        bool whole = download::IsWhole(*response, error);
        // This is only the default; accept may overrule it, and accept runs only on a body that
        // arrived whole.
        bool retry = download::IsWorthRetrying(*response);
        if (whole && transfer.accept && !transfer.accept(*response, error, retry)) whole = false;
        if (whole) {
            if (!transfer.part.empty()) {
                if (!transfer.savingLine.empty()) engine::Log::Info(transfer.savingLine);
                if (!download::Commit(transfer.part, transfer.path, error)) {
                    Fail(transfer.url, error);
                    co_return;
                }
                if (!transfer.doneLine.empty()) engine::Log::Info(transfer.doneLine);
            }
            // Runs before m_result turns to SUCCESS, so whoever polls the result finds the data in
            // place.
            if (transfer.keep) transfer.keep();
            m_record.error.clear();
            m_result = m_record.result = RESULT::SUCCESS;
            co_return;
        }
        if (!transfer.part.empty()) {
            std::error_code ec;
            std::filesystem::remove(transfer.part, ec);
        }
        // The counter holds the retries so far: it is 0 after the first failure and 4 after the
        // fifth, where the transfer gives up. The waits before attempts two to five use 1 to 4.
        if (!retry || m_nDownloadCounter > 3) {
            Fail(transfer.url, error);
            co_return;
        }
        m_record.error = error;
        ++m_nDownloadCounter;
        co_await engine::Wait::RealSeconds(download::BackoffSeconds(m_nDownloadCounter));
    }
}

}  // namespace Zv
