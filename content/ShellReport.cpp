/*
 * Takes a snapshot of the scene, the pages, the pause state, the time scale and the sound switches
 * as JSON. Both page lists go through one helper that turns references into type names, and a
 * missing page handler or pause menu gives empty or false values.
 */
#include "content/ShellReport.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "core/SingletonDetail.h"
#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "shell/PointerGate.h"
#include "shell/SettingsAndPauseMenu.h"
#include "shell/UIPause.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIHandler.h"

namespace content {

namespace {

// typeid on the dereferenced page names its actual class, not UIPage. A reference that no longer
// resolves is skipped, so the array can be shorter than the list.
nlohmann::json PageNames(const std::vector<engine::Ref<UIPage>>& pages) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& ref : pages)
        if (const UIPage* page = ref.Get()) names.push_back(Zv::detail::TypeName(typeid(*page)));
    return names;
}

}  // namespace

nlohmann::json ShellReport() {
    const UIHandler* pages = UIHandler::I().Get();
    const SettingsAndPauseMenu* menu = SettingsAndPauseMenu::instance.Get();
    // Stays empty unless the handler, its pause page and that page's title text all exist.
    std::string pauseTitle;
    if (pages)
        if (const UIPause* pause = pages->GetMenu<UIPause>().Get(); pause && pause->m_titleText)
            pauseTitle = pause->m_titleText->text;
    return {
        {"active_scene", engine::Scenes::Active().name()},
        {"page_stack", pages ? PageNames(pages->m_menuStack) : nlohmann::json::array()},
        {"enabled_pages", pages ? PageNames(pages->ActivedMenus()) : nlohmann::json::array()},
        {"paused", menu && menu->isPaused},
        {"time_scale", engine::Time::Scale()},
        {"pause_title", pauseTitle},
        {"sound_on", ZvMusicSave::SoundIsOn},
        {"music_on", ZvMusicSave::MusicIsOn},
        {"fader_alpha", PointerGate::CoverAlpha()},
    };
}

}  // namespace content
