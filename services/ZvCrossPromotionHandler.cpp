/*
 * Brings in promotion videos for other apps through a chain of routines and offers the ready ones
 * to callers. OnCreate fills in the settings and makes the two downloaders, then OnFirstFrame
 * starts StartDownload, which fetches the list and has GetAppList turn it into m_tempList.
 * DownloadVideos then walks m_tempList in order and adds an app to m_apps once its video file is
 * there, so m_apps grows while the program runs. Rejected lines and download outcomes are gathered
 * on the way for Report.
 */
#include "services/ZvCrossPromotionHandler.h"

#include <sstream>

#include "core/BuildSettings.h"
#include "core/TagFile.h"
#include "core/ZvHelper.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Report.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace Zv {
namespace {

// Blanks split the text as well as commas, and empty pieces vanish: "a.b, c d,,e" gives a.b, c, d
// and e.
std::vector<std::string> SplitIds(const std::string& text) {
    std::vector<std::string> ids;
    std::string id;
    std::istringstream in(text);
    while (std::getline(in, id, ',')) {
        std::istringstream words(id);
        for (std::string word; words >> word;) ids.push_back(word);
    }
    return ids;
}

// A list cut short by the connection still parses (a text may end inside its block), so only a
// list whose root block is closed is taken.
bool IsWholeList(std::string_view text) {
    // Trailing blanks and line breaks are passed over first, so a list ending in "}" and a newline
    // is judged by the line that holds the brace. A text of blanks alone is refused.
    size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string_view::npos) return false;
    size_t start = text.find_last_of("\r\n", end);
    start = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view last = text.substr(start, end - start + 1);
    return last.find_first_not_of(" \t") != std::string_view::npos && last[last.find_first_not_of(" \t")] == '}';
}

nlohmann::json ToJson(const download::Record& r) {
    return {{"url", r.url}, {"result", ToString(r.result)}, {"attempts", r.attempts}, {"from_cache", r.fromCache}, {"error", r.error}};
}

}  // namespace

// In the handler's own scene: the handler is kept across scene loads, and a downloader left in
// the scene it was made in would go with that scene while the handler's routine still uses it.
engine::SceneObject& ZvCrossPromotionHandler::Child(const std::string& name) {
    return engine::Engine::Current().CreateObject(name, sceneObject().scene(), &transform());
}

void ZvCrossPromotionHandler::OnCreate() {
    ZvSingleton<ZvCrossPromotionHandler>::OnCreate();
    const BuildSettings& settings = BuildSettings::Get();
    if (fileHost.empty()) fileHost = settings.fileHost;
    if (ownAppName.empty()) ownAppName = settings.appName;
    engine::App::SetInstalledApps(SplitIds(settings.installedApps));
    if (!m_textDownloader) {
        engine::SceneObject& o = Child("TextDownloader");
        m_textDownloader = o.Add<ZvDownloadText>();
    }
    if (!m_imageDownloader) {
        engine::SceneObject& o = Child("ImageDownloader");
        m_imageDownloader = o.Add<ZvDownloadVideo>();
    }
    m_finished = false;
    // The report callback can outlive this component, so it holds a Ref and answers with an empty
    // object once the handler has gone.
    engine::Report::SetSection("services.cross_promotion", [self = engine::Ref<ZvCrossPromotionHandler>(this)] {
        const ZvCrossPromotionHandler* h = self.Get();
        return h ? h->Report() : nlohmann::json::object();
    });
}

void ZvCrossPromotionHandler::OnFirstFrame() {
    if (folder.empty()) folder = engine::App::DataFolder();
    // Must come before the routine starts, so that the clean-up cannot meet a file this run is
    // still writing.
    download::RemoveLeftovers(folder);
    StartRoutine(StartDownload());
}

std::string ZvCrossPromotionHandler::URL() const {
    return fileHost + "/site/vennorstorage/applist_android_video.txt?attredirects=0&d=1";
}

std::string ZvCrossPromotionHandler::URL_ROOT(const std::string& appName) const {
    return fileHost + "/site/vennorstorage/" + download::EscapeURLPart(appName) + ".mp4?attredirects=0&d=1";
}

engine::Routine ZvCrossPromotionHandler::StartDownload() {
    if (fileHost.empty()) {
        // No host configured (the desktop default): nothing to wait for.
        engine::Log::Warning("POMVANDER_FILE_HOST is empty: no cross-promotion list");
        m_downloads.push_back(download::Record{.url = "", .result = RESULT::FAILED, .attempts = 0, .fromCache = false, .error = "no file host"});
        co_return;
    }
    ZvDownloadText& text = *m_textDownloader;
    text.saveAs = folder + "/crosspromotion_applist.txt";
    text.isComplete = IsWholeList;
    // DownLoad takes the URL by reference and suspends, so the string has to be a named local that
    // lives in this routine's frame until the transfer ends.
    const std::string listURL = URL();
    co_await text.DownLoad(listURL);
    m_downloads.push_back(m_textDownloader->record());
    if (m_textDownloader->m_result != RESULT::SUCCESS) co_return;
    GetAppList(m_textDownloader->m_text);
    // Set before the first video is fetched: IsAvailable turns true with the first entry in
    // m_apps, not when the whole list is done. With three apps listed, callers may see a count of
    // 1, then 2, then 3.
    m_finished = true;
    StartDownloadVideos();
}

void ZvCrossPromotionHandler::StartDownloadVideos() { StartRoutine(DownloadVideos()); }

engine::Routine ZvCrossPromotionHandler::DownloadVideos() {
    for (size_t q = 0; q < m_tempList.size(); ++q) {
        // A copy and an index rather than a reference or iterator, because the routine suspends
        // below and m_tempList is public and may change meanwhile.
        const AppURLInfo entry = m_tempList[q];
        const std::string videoURL = URL_ROOT(entry.appName);
        // The version is part of the cache name, so raising it in the list forces a new download:
        // version 3 of Foo is kept as crosspromotion_Foo_3.mp4, and version 4 looks for
        // crosspromotion_Foo_4.mp4.
        const std::string fileName = "crosspromotion_" + entry.appName + "_" + std::to_string(entry.version);
        if (entry.appName == ownAppName) continue;
        ZvDownloadVideo& video = *m_imageDownloader;
        video.folder = folder;
        co_await video.DownLoad(videoURL, fileName, true);
        m_downloads.push_back(m_imageDownloader->record());
        // The one downloader is reused for the next entry, so its result and path are read here. A
        // failed video only leaves its app out; the loop goes on.
        if (m_imageDownloader->m_result == RESULT::SUCCESS) {
            m_apps.push_back(AppInfo{.m_name = entry.appName, .m_bundleID = entry.bundleID, .m_videoPath = m_imageDownloader->m_videoClipPath});
            engine::Log::Info(entry.appName + " loaded");
        }
    }
}

void ZvCrossPromotionHandler::GetAppList(const std::string& text) {
    TagFile file;
    if (file.LoadFromData(text, false, false) != 0) {
        engine::Log::Warning("cross-promotion list could not be read");
        return;
    }
    for (const auto& line : file.m_root.m_lines) {
        if (line->m_name != "APP") continue;
        // Counted before any check, so the total covers skipped entries too.
        ++m_listEntries;
        std::string shown;
        line->ToString(shown);
        AppURLInfo info;
        if (!line->GetArgString(0, info.appName) || !line->GetArgString(1, info.bundleID) || !line->GetArgInt(2, info.version)) {
            m_skipped.push_back({shown, "unreadable"});
            continue;
        }
        // The name goes into a cache file name and a URL, and the id into a store link, so both
        // must pass before the entry is used.
        if (!download::IsSafeName(info.appName) || !download::IsSafeName(info.bundleID)) {
            engine::Log::Warning("cross-promotion entry skipped, its name or id has characters not allowed: " + shown);
            m_skipped.push_back({shown, "unsafe name"});
            continue;
        }
        m_tempList.push_back(std::move(info));
    }
}

// True for an empty list as well, so check IsAvailable first where that matters.
bool ZvCrossPromotionHandler::IsAllAppInstalled() {
    for (AppInfo& app : m_apps)
        if (!app.IsAppInstalled()) return false;
    return true;
}

// With four apps, counter 5 gives entry 1, and counter -1 becomes 4294967295, which gives entry 3.
AppInfo* ZvCrossPromotionHandler::GetApp(int appCounter) {
    if (m_apps.empty()) return nullptr;
    // Unsigned, so that a counter below zero still picks an entry of the list.
    return &m_apps[static_cast<uint32_t>(appCounter) % m_apps.size()];
}

std::string ZvCrossPromotionHandler::GetStoreLink(const std::string& bundleID) {
    return BuildSettings::Get().storeHost + "/store/apps/details?id=" + download::EscapeURLPart(bundleID);
}

bool ZvCrossPromotionHandler::IsAppInstalled(const std::string& bundleID) { return IsAppInstalledAndroid(bundleID); }

bool ZvCrossPromotionHandler::IsAppInstalledAndroid(const std::string& bundleID) {
    engine::Log::Info(" ********LaunchOtherApp ");
    try {
        return engine::App::IsInstalled(bundleID);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("exception") + e.what());
        return false;
    }
}

// The numbers can be checked against each other once the videos are done. Five APP lines with one
// skipped and one naming this app leave three video downloads; with the list itself that makes
// four records, and if one video failed, two apps.
nlohmann::json ZvCrossPromotionHandler::Report() const {
    nlohmann::json apps = nlohmann::json::array(), skipped = nlohmann::json::array(), downloads = nlohmann::json::array();
    for (const AppInfo& a : m_apps) apps.push_back({{"name", a.m_name}, {"bundle", a.m_bundleID}, {"video", a.m_videoPath}, {"installed", a.m_installed}});
    for (const SkippedEntry& s : m_skipped) skipped.push_back({{"line", s.line}, {"reason", s.reason}});
    for (const download::Record& r : m_downloads) downloads.push_back(ToJson(r));
    return {{"finished", m_finished}, {"available", IsAvailable()}, {"list_entries", m_listEntries},
            {"skipped_entries", skipped}, {"apps", apps}, {"downloads", downloads}};
}

}  // namespace Zv
