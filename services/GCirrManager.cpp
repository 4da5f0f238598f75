/*
 * Adds the ads facade's start-up to the step before cloud initialization.
 */
#include "services/GCirrManager.h"

#include "services/ZvAdsHandler.h"

void GCirrManager::PreSetupNimbo() {
    Nimbo::CirrManager::PreSetupNimbo();
    ZvAdsHandler::Initialize();
}
