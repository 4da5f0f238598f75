#pragma once
// Downloads a text (the cross-promotion list) with up to five attempts, backing off on real time.
#include <functional>
#include <string>
#include <string_view>

#include "services/ZvDownloader.h"

namespace Zv {

class ZvDownloadText : public ZvDownloader {
public:
    std::string m_text;

    /// Largest body taken.
    std::size_t maxBytes = download::kListBytes;
    /// Non-empty: the text is kept in this file, written as "<file>.part" and renamed once whole.
    std::string saveAs;
    /// Whether a body is the whole text; one that is not counts as a broken transfer.
    std::function<bool(std::string_view)> isComplete;

    /// Routine: ends when the transfer is over; then read m_result and m_text.
    engine::Routine DownLoad(const std::string& url);

private:
    engine::Routine DownloadFromUrl(const std::string& url);
};

}  // namespace Zv
