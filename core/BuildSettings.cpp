/*
 * Resolves each setting once per process and hands out one shared, read-only set. The macro block
 * fixes the compiled value of each name, SETTING passes that name both as text and as its value,
 * and Resolve lets a non-empty environment variable win. Get does this for all fields on its first
 * call and returns the same object from then on, so the environment has to be in place before
 * anything asks for a setting.
 */
#include "core/BuildSettings.h"

#include <cstdlib>

// Built-in defaults; a build replaces one with -DPOMVANDER_...="...".
#ifndef POMVANDER_SAVE_PASSPHRASE
#define POMVANDER_SAVE_PASSPHRASE "brindlemoat"
#endif
#ifndef POMVANDER_STORE_HOST
#define POMVANDER_STORE_HOST "https://play.google.com"
#endif
#ifndef POMVANDER_PACKAGE_ID
#define POMVANDER_PACKAGE_ID "com.vennor.pomvander"
#endif
#ifndef POMVANDER_DEVELOPER_ID
#define POMVANDER_DEVELOPER_ID "Vennor+Games"
#endif
#ifndef POMVANDER_SOCIAL_PAGE
#define POMVANDER_SOCIAL_PAGE "https://www.facebook.com/vennorgames"
#endif
#ifndef POMVANDER_TOP_SCORE_LEADERBOARD_ID
#define POMVANDER_TOP_SCORE_LEADERBOARD_ID "PV7TOPSCORE2K4Q9LB"
#endif
#ifndef POMVANDER_APP_NAME
#define POMVANDER_APP_NAME "Pomvander"
#endif
#ifndef POMVANDER_FILE_HOST
#define POMVANDER_FILE_HOST ""
#endif
#ifndef POMVANDER_INSTALLED_APPS
#define POMVANDER_INSTALLED_APPS ""
#endif

#ifndef POMVANDER_ADS
#define POMVANDER_ADS "house"
#endif
#ifndef POMVANDER_AD_HOST
#define POMVANDER_AD_HOST ""
#endif
#ifndef POMVANDER_CLOUD_HOST
#define POMVANDER_CLOUD_HOST ""
#endif
#ifndef POMVANDER_CA_FILE
#define POMVANDER_CA_FILE ""
#endif
#ifndef POMVANDER_HTTP_LOOPBACK
#define POMVANDER_HTTP_LOOPBACK ""
#endif
#ifndef POMVANDER_HTTP_TIMEOUT_MS
#define POMVANDER_HTTP_TIMEOUT_MS ""
#endif
#ifndef POMVANDER_ADS_AUTOCLOSE
#define POMVANDER_ADS_AUTOCLOSE "watch"
#endif
#ifndef POMVANDER_MESSAGING_TOPIC
#define POMVANDER_MESSAGING_TOPIC "TestTopic"
#endif
#ifndef POMVANDER_ADVORO_APP_ID
#define POMVANDER_ADVORO_APP_ID "ca-app-pub-4096218873512207~3301954412"
#endif
#ifndef POMVANDER_ADVORO_BANNER_ID
#define POMVANDER_ADVORO_BANNER_ID "ca-app-pub-4096218873512207/6710294153"
#endif
#ifndef POMVANDER_ADVORO_INTERSTITIAL_ID1
#define POMVANDER_ADVORO_INTERSTITIAL_ID1 "ca-app-pub-4096218873512207/8126630451"
#endif
#ifndef POMVANDER_ADVORO_INTERSTITIAL_ID2
#define POMVANDER_ADVORO_INTERSTITIAL_ID2 "ca-app-pub-4096218873512207/2219750396"
#endif
#ifndef POMVANDER_ADVORO_INTERSTITIAL_ID3
#define POMVANDER_ADVORO_INTERSTITIAL_ID3 ""
#endif
#ifndef POMVANDER_ADVORO_REWARDED_VIDEO_ID
#define POMVANDER_ADVORO_REWARDED_VIDEO_ID "house-rewarded"
#endif

// The environment variable is named after the compile definition, so the two cannot drift apart.
#define SETTING(NAME) Resolve(#NAME, NAME)

namespace Zv {

// An empty variable counts as unset, so the environment can replace a default but not blank it:
// POMVANDER_ADS set to nothing still gives "house". Only a compile definition can make a setting
// empty. Neither argument may be null.
std::string BuildSettings::Resolve(const char* name, const char* builtIn) {
    const char* fromUser = std::getenv(name);
    // The text is copied into the returned string, so a later change to the environment cannot
    // reach it through getenv's pointer.
    return (fromUser && *fromUser) ? fromUser : builtIn;
}

// The local static is built by the first caller, and the language makes threads arriving meanwhile
// wait for it. The initialisers must stay in the order in which the struct declares its fields, or
// the code does not compile; a field left out here would silently be an empty string.
const BuildSettings& BuildSettings::Get() {
    // Links made of these are only ever opened through engine::App::OpenURL, which refuses
    // anything but plain web and store links, whatever the user puts here.
    static const BuildSettings settings{
        .savePassPhrase = SETTING(POMVANDER_SAVE_PASSPHRASE),
        .storeHost = SETTING(POMVANDER_STORE_HOST),
        .packageId = SETTING(POMVANDER_PACKAGE_ID),
        .developerId = SETTING(POMVANDER_DEVELOPER_ID),
        .socialPage = SETTING(POMVANDER_SOCIAL_PAGE),
        .topScoreLeaderboardId = SETTING(POMVANDER_TOP_SCORE_LEADERBOARD_ID),
        .appName = SETTING(POMVANDER_APP_NAME),
        .fileHost = SETTING(POMVANDER_FILE_HOST),
        .installedApps = SETTING(POMVANDER_INSTALLED_APPS),
        .ads = SETTING(POMVANDER_ADS),
        .adHost = SETTING(POMVANDER_AD_HOST),
        .cloudHost = SETTING(POMVANDER_CLOUD_HOST),
        .caFile = SETTING(POMVANDER_CA_FILE),
        .httpLoopback = SETTING(POMVANDER_HTTP_LOOPBACK),
        .httpTimeoutMs = SETTING(POMVANDER_HTTP_TIMEOUT_MS),
        .adsAutoclose = SETTING(POMVANDER_ADS_AUTOCLOSE),
        .messagingTopic = SETTING(POMVANDER_MESSAGING_TOPIC),
        .advoroAppId = SETTING(POMVANDER_ADVORO_APP_ID),
        .advoroBannerId = SETTING(POMVANDER_ADVORO_BANNER_ID),
        .advoroInterstitialId1 = SETTING(POMVANDER_ADVORO_INTERSTITIAL_ID1),
        .advoroInterstitialId2 = SETTING(POMVANDER_ADVORO_INTERSTITIAL_ID2),
        .advoroInterstitialId3 = SETTING(POMVANDER_ADVORO_INTERSTITIAL_ID3),
        .advoroRewardedVideoId = SETTING(POMVANDER_ADVORO_REWARDED_VIDEO_ID),
    };
    // Callers share this object and may keep the reference for as long as static objects live.
    return settings;
}

}  // namespace Zv
