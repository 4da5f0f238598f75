/*
 * Brings up the services in one pass at creation; the sound switches and the localizer come before
 * the page handler is made from its template.
 */
#include "shell/ZvGameLoader.h"

#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/GCirrManager.h"
#include "services/ZvAdsHandler.h"
#include "services/ZvCrossPromotionHandler.h"
#include "services/ZvNativeShare.h"
#include "shell/ZvMusicSave.h"
#include "ui/UIHandler.h"

namespace {
constexpr int kTargetFrameRate = 60;
}

void ZvGameLoader::OnCreate() { LoadFramework(); }

void ZvGameLoader::LoadFramework() {
    ZvMusicSave::Init();
    theLocalizer::Initialize();
    // An existing instance means the cloud was already started, so a second loader skips both
    // steps.
    if (!Nimbo::CirrManager::instance) {
        Nimbo::StartCloudFromBuildSettings();
        engine::CreateObject("GCirrManager").Add<GCirrManager>();
    }
    engine::Time::SetTargetFps(kTargetFrameRate);
    Zv::ZvCrossPromotionHandler::Initialize();
    ZvNativeShare::Initialize();
    if (!UIHandler::I() && m_uiHandlerTemplate) engine::Instantiate(*m_uiHandlerTemplate);
    // Switched off this late so that the steps above can still log.
    engine::Log::SetEnabled(false);
    ZvAdsHandler::Initialize();
}
