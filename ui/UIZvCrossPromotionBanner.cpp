/*
 * Runs the promotion tile: it puts the tile at a corner marker, picks an app from the shared list
 * and hands its video to the stream player. ShowCrossPromotion and NextApp both choose through
 * m_nAppCounter, store a copy in m_showingApp and finish in ShowApp, which alone starts or stops
 * the video. OnFrame supplies the first app when the list arrives late and reacts to failures the
 * player leaves in m_failedPath. The static methods work on the page in `instance` and do nothing
 * without one.
 */
#include "ui/UIZvCrossPromotionBanner.h"

#include <filesystem>

#include "core/ZvHelper.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Report.h"
#include "engine/SceneObject.h"
#include "engine/ui/UIPlacement.h"
#include "services/ZvCrossPromotionHandler.h"

namespace {

// In the order of POS, because SetUp fills m_plusMarkers from this array and UpdatePlusBTPos
// indexes that by POS. Changing one order without the other puts the tile in the wrong corner.
constexpr const char* kMarkerNames[] = {"TLMarker", "BLMarker", "BRMarker", "TRMarker"};
constexpr size_t kHistoryLength = 64;

// The counter only grows; wrapping through unsigned keeps that defined after 2^31 taps, and the
// list takes any counter, negative ones too.
void Advance(int& counter) { counter = static_cast<int>(static_cast<unsigned>(counter) + 1u); }

}  // namespace

bool UIZvCrossPromotionBanner::ShowCrossPromotion(POS pos, engine::Vector2 offset) {
    UIZvCrossPromotionBanner* self = instance.Get();
    if (!self) return false;
    self->m_plusBTPos = pos;
    // This comes before the offset is applied, since UpdatePlusBTPos sets the tile's local
    // position back to zero.
    self->UpdatePlusBTPos();
    if (engine::Transform* tile = GetVideoTransform()) tile->SetLocalPosition({offset.x, offset.y, 0});

    Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
    Zv::AppInfo* chosen = nullptr;
    int skipped = 0;
    // Looks for the first app that is not installed. The counter moves before the test, so the
    // next search starts after the app taken here. A null app also ends the search and leaves
    // nothing chosen.
    while (list && !list->IsAllAppInstalled()) {
        Zv::AppInfo* app = list->GetApp(self->m_nAppCounter);
        Advance(self->m_nAppCounter);
        if (!app || !app->IsAppInstalled()) {
            chosen = app;
            break;
        }
        // Bounds the search in case the list keeps handing out installed apps while not reporting
        // them all as installed: with 3 apps it gives up at the fifth one skipped.
        if (++skipped > list->GetAppCount() + 1) break;
    }
    const bool all = !list || list->IsAllAppInstalled();
    self->Show(false);
    self->Enable(true);
    self->m_showingApp.reset();
    if (!all && chosen) self->m_showingApp = *chosen;
    // Waiting is only for a list that is not ready. If the list is in and offers nothing to
    // promote, the tile stays empty and OnFrame does not try again.
    self->m_waitingForList = !self->m_showingApp && !(list && list->IsAvailable());
    self->ShowApp();
    return true;
}

bool UIZvCrossPromotionBanner::ShowCrossPromotion(engine::Vector3 ppos) {
    if (!ShowCrossPromotion(POS::TL, {0, 0})) return false;
    // The world position is set last because the call above places the tile relative to its corner
    // marker and would overwrite it.
    if (engine::Transform* tile = GetVideoTransform()) tile->SetPosition(ppos);
    return true;
}

void UIZvCrossPromotionBanner::HideCrossPromotion() {
    UIZvCrossPromotionBanner* self = instance.Get();
    if (!self) return;
    self->Enable(false);
    self->Show(false);
}

engine::Transform* UIZvCrossPromotionBanner::GetVideoTransform() {
    UIZvCrossPromotionBanner* self = instance.Get();
    if (!self) return nullptr;
    engine::ui::UIRect* tile = self->m_videoHolder.Get();
    return tile ? &tile->transform() : nullptr;
}

bool UIZvCrossPromotionBanner::IsHaveCrossPromotion() const {
    const Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
    return list && list->IsAvailable();
}

// Tries each app of the list at most once and stops at the first that is not installed. Unlike
// ShowCrossPromotion, it keeps the last app tried when all are installed, so the tile still shows
// something. With an empty or absent list nothing is taken and the tile goes blank.
void UIZvCrossPromotionBanner::NextApp() {
    Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
    Zv::AppInfo* taken = nullptr;
    const int count = list ? list->GetAppCount() : 0;
    for (int i = 0; i < count; ++i) {
        taken = list->GetApp(m_nAppCounter);
        Advance(m_nAppCounter);
        if (!taken->IsAppInstalled()) break;
    }
    m_showingApp.reset();
    if (taken) m_showingApp = *taken;
    ShowApp();
}

void UIZvCrossPromotionBanner::ShowApp() {
    Zv::ZvStreamVideo* player = m_videoPlayer.Get();
    engine::ui::RawImage* image = player ? player->m_frameImage.Get() : nullptr;
    // Recorded before the early return, so the history also holds apps shown without a video and
    // an empty name for a blank tile.
    Remember();
    // For a failed video only the picture and the player are switched off; m_showingApp stays set,
    // so a tap still opens that app's store page.
    if (!m_showingApp || m_failedVideos.contains(m_showingApp->m_name)) {
        if (image) image->SetEnabled(false);
        if (player) player->Stop();
        return;
    }
    if (image) image->SetEnabled(true);
    if (player) player->PlayVideo(m_showingApp->m_videoPath, true);
}

void UIZvCrossPromotionBanner::Remember() {
    m_history.push_back(m_showingApp ? m_showingApp->m_name : "");
    if (m_history.size() > kHistoryLength) m_history.pop_front();
}

void UIZvCrossPromotionBanner::UpdatePlusBTPos() {
    engine::Transform* tile = GetVideoTransform();
    const size_t index = static_cast<size_t>(m_plusBTPos);
    // A position outside the four corners, such as COUNT, gives no marker, and the tile then stays
    // where it is.
    engine::ui::UIRect* marker = index < m_plusMarkers.size() ? m_plusMarkers[index].Get() : nullptr;
    if (!tile || !marker) return;
    tile->SetParent(&marker->transform(), false);
    // Clears whatever offset or world position an earlier show gave the tile, so that it sits
    // exactly on its new marker.
    tile->SetLocalPosition({0, 0, 0});
    tile->SetLocalScale({1, 1, 1});
}

void UIZvCrossPromotionBanner::SetUp(bool editor) {
    UIPage::SetUp(editor);
    // The first marker stands for all four: once it is set, the game keeps the references, while a
    // set-up in the editor searches for them again.
    if (!editor && m_plusMarkers[0]) return;
    for (size_t i = 0; i < m_plusMarkers.size(); ++i)
        m_plusMarkers[i] = Zv::ZvHelper::FindChildRecursive<engine::ui::UIRect>(sceneObject(), kMarkerNames[i]);
}

void UIZvCrossPromotionBanner::OnCreate() {
    instance = this;
    UIPage::OnCreate();
    engine::Report::SetSection("services.promo_tile", [self = engine::Ref<UIZvCrossPromotionBanner>(this)] {
        const UIZvCrossPromotionBanner* page = self.Get();
        return page ? page->Report() : nlohmann::json::object();
    });
}

void UIZvCrossPromotionBanner::OnFrame() {
    UIPage::OnFrame();
    // The list is fetched at every launch, so it is rarely in when the home page first shows:
    // the first app is taken as soon as one is ready instead of leaving the tile empty.
    if (m_waitingForList && IsShowing()) {
        const Zv::ZvCrossPromotionHandler* list = Zv::ZvCrossPromotionHandler::Instance();
        if (list && list->IsAvailable()) {
            m_waitingForList = false;
            NextApp();
        }
    }
    Zv::ZvStreamVideo* player = m_videoPlayer.Get();
    if (!player || player->m_failedPath.empty()) return;
    // Taking the path and reason out of the player makes each failure count once, and it happens
    // before NextApp may start another video.
    const std::string failed = std::exchange(player->m_failedPath, "");
    const std::string why = std::exchange(player->m_failedWhy, "");
    std::string app;
    // A failure is blamed on the current app only if the path is still that app's video; otherwise
    // it is recorded with an empty app name and no file is deleted.
    if (m_showingApp && m_showingApp->m_videoPath == failed) {
        app = m_showingApp->m_name;
        // Must be noted before NextApp: if the same app comes round again, as with a list of one,
        // ShowApp then leaves the video off instead of starting the broken one again.
        m_failedVideos.insert(app);
        // Only the list's own cache file is deleted, so that the next launch downloads it again.
        std::error_code ec;
        if (std::filesystem::remove(failed, ec)) engine::Log::Warning("deleted the cache file " + failed + " that would not play");
    }
    m_failures.push_back({{"app", app}, {"file", failed}, {"error", why}});
    NextApp();
}

void UIZvCrossPromotionBanner::OnButtonClicked(engine::ui::Button& button) {
    UIPage::OnButtonClicked(button);
    const std::string& name = button.name();
    if (name == "CancelButton" || name == "DarkPanel" || name == "ExitButton") {
        NextApp();
    } else if (name.find("CrossPomotionButton") != std::string::npos) {
        // The link is opened before NextApp, which replaces m_showingApp; the other way round the
        // player would land on the page of an app that was not tapped.
        if (m_showingApp)
            engine::App::OpenURL(m_showingApp->GetStoreLink());
        else
            Zv::ZvHelper::MoreGames();
        NextApp();
    }
}

nlohmann::json UIZvCrossPromotionBanner::Report() const {
    const Zv::ZvStreamVideo* player = m_videoPlayer.Get();
    nlohmann::json tile = nullptr;
    engine::ui::Rect screen;
    engine::Vector2 pivot;
    // The tile's rectangle is reported only when it can be placed on screen; otherwise the entry
    // stays null.
    if (const engine::ui::UIRect* holder = m_videoHolder.Get(); holder && engine::ui::PlaceOnScreen(holder->sceneObject(), screen, pivot))
        tile = {{"x", screen.x}, {"y", screen.y}, {"width", screen.width}, {"height", screen.height}};
    const long long frames = player ? player->FramesShown() : 0;
    nlohmann::json video = {{"state", player ? engine::ToString(player->State()) : "none"}, {"frames_shown", frames},
                            {"source", player ? player->m_videoToPlayPath : ""}};
    return {{"enabled", IsShowing()},
            {"showing_app", m_showingApp ? nlohmann::json(m_showingApp->m_name) : nlohmann::json(nullptr)},
            {"app_counter", m_nAppCounter},
            {"history", m_history},
            {"video", video},
            {"frames_shown", frames},
            {"tile", tile},
            {"video_failures", m_failures}};
}
