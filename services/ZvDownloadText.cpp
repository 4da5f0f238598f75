/*
 * Fetches a text into m_text, either through memory or through a file when saveAs is set. DownLoad
 * resets the state and DownloadFromUrl supplies Run with the check and the final hand-over; set
 * saveAs and isComplete before calling.
 */
#include "services/ZvDownloadText.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Log.h"

namespace Zv {

engine::Routine ZvDownloadText::DownLoad(const std::string& url) {
    Begin(url);
    m_text.clear();
    co_await DownloadFromUrl(url);
}

engine::Routine ZvDownloadText::DownloadFromUrl(const std::string& url) {
    std::string text;
    Transfer transfer;
    transfer.url = url;
    transfer.maxBytes = maxBytes;
    if (!saveAs.empty()) {
        transfer.part = saveAs + ".part";
        transfer.path = saveAs;
    }
    transfer.accept = [&](const engine::web::Response& response, std::string& error, bool& retry) {
        text = response.body;
        if (!transfer.part.empty()) {
            // Read back during the check, because the part file no longer has this name after the
            // rename.
            std::ifstream in(transfer.part, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (isComplete && !isComplete(text)) {
            error = "incomplete";
            retry = true;
            return false;
        }
        return true;
    };
    transfer.keep = [&] { m_text = std::move(text); };
    co_await Run(transfer);
}

}  // namespace Zv
