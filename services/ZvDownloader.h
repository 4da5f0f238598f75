#pragma once
// What every downloader does: up to five attempts with back-off on real time, the body kept as a
// ".part" file (or in memory) until it is whole and the kind's own check accepts it, then renamed
// into place. The text, video and picture downloaders differ only in that check and what they keep.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/web/WebClient.h"
#include "services/AppInfo.h"
#include "services/DownloadSupport.h"

namespace Zv {

class ZvDownloader : public engine::Component {
public:
    RESULT m_result = RESULT::WAITTING;
    int m_nDownloadCounter = 0;

    bool IsWaiting() const { return m_result == RESULT::WAITTING; }
    bool IsSuccess() const { return m_result == RESULT::SUCCESS; }
    bool IsFailed() const { return m_result == RESULT::FAILED; }

    /// The last transfer, for the run report.
    const download::Record& record() const { return m_record; }

protected:
    struct Transfer {
        std::string url;
        std::size_t maxBytes = 0;
        std::string part;        ///< empty: the body is kept in memory
        std::string path;        ///< where a whole part is renamed
        std::string savingLine;  ///< logged just before the rename, when not empty
        std::string doneLine;    ///< logged after the rename, when not empty
        /// Judges a whole body; false with `error` (and whether another attempt may pass) otherwise.
        std::function<bool(const engine::web::Response& response, std::string& error, bool& retry)> accept;
        /// Keeps what was accepted, once it is in place.
        std::function<void()> keep;
    };

    /// Starts the record of a new transfer.
    void Begin(const std::string& url);
    /// Marks the transfer done from a cached file.
    void FromCache();
    /// Routine. `transfer` must outlive it (a named local of the caller: temporaries inside a
    /// co_await are unsafe with g++ 12).
    engine::Routine Run(const Transfer& transfer);

    download::Record m_record;

private:
    void Fail(const std::string& url, const std::string& error);
};

}  // namespace Zv
