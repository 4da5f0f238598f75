#pragma once
// Cross-promotion of the maker's other apps: downloads the app list at start-up, then each listed
// app's promotion video, one at a time, into the data folder, where it is kept for later launches.
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ZvSingleton.h"
#include "engine/Ref.h"
#include "services/AppInfo.h"
#include "services/DownloadSupport.h"
#include "services/ZvDownloadText.h"
#include "services/ZvDownloadVideo.h"

namespace Zv {

class ZvCrossPromotionHandler : public ZvSingleton<ZvCrossPromotionHandler> {
public:
    engine::Ref<ZvDownloadText> m_textDownloader;
    engine::Ref<ZvDownloadVideo> m_imageDownloader;
    std::vector<AppURLInfo> m_tempList;
    /// Apps whose video is ready, in list order; only grows, so references to entries stay valid.
    std::deque<AppInfo> m_apps;
    bool m_finished = false;
    int m_remainingCounter = 5;

    // From the build settings when created; tests point them elsewhere before the first frame.
    std::string fileHost;
    std::string ownAppName;
    /// Where the list and the videos are kept: the engine's data folder, used as it is.
    std::string folder;

    std::string URL() const;
    std::string URL_ROOT(const std::string& appName) const;

    engine::Routine StartDownload();
    void StartDownloadVideos();
    engine::Routine DownloadVideos();
    /// Parses the list text into m_tempList; entries with unsafe names are skipped with a log line.
    void GetAppList(const std::string& text);

    bool IsAvailable() const { return m_finished && !m_apps.empty(); }
    bool IsAllAppInstalled();
    /// The app at appCounter modulo the count (any counter, negative too); null for an empty list.
    AppInfo* GetApp(int appCounter);
    int GetAppCount() const { return static_cast<int>(m_apps.size()); }

    static std::string GetStoreLink(const std::string& bundleID);
    static bool IsAppInstalled(const std::string& bundleID);
    static bool IsAppInstalledAndroid(const std::string& bundleID);

    struct SkippedEntry {
        std::string line;
        std::string reason;
    };
    const std::vector<SkippedEntry>& skippedEntries() const { return m_skipped; }
    const std::vector<download::Record>& downloads() const { return m_downloads; }
    /// The "services.cross_promotion" report section.
    nlohmann::json Report() const;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    engine::SceneObject& Child(const std::string& name);

    std::vector<SkippedEntry> m_skipped;
    std::vector<download::Record> m_downloads;
    int m_listEntries = 0;
};

}  // namespace Zv
