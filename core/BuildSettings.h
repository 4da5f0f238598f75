#pragma once
// The one place for build settings: ids, hosts and the save pass phrase.
//
// Every setting has a built-in default, which a build overrides with a compile definition and a
// user with an environment variable, both named POMVANDER_<FIELD IN CAPITALS>. To add one:
//   1. a field below, with a line saying what it holds;
//   2. its default in BuildSettings.cpp, in the `#ifndef POMVANDER_...` block;
//   3. one `.field = SETTING(POMVANDER_...)` line in BuildSettings::Get().
// Nothing here is logged: some values (the pass phrase) are secret.
#include <string>

namespace Zv {

struct BuildSettings {
    /// Pass phrase of the encrypted save file. Never log it.
    std::string savePassPhrase;

    /// Store host, scheme included, no slash at the end.
    std::string storeHost;
    /// This app's package id on the store.
    std::string packageId;
    /// The maker's id on the store.
    std::string developerId;
    /// The maker's page on a social network.
    std::string socialPage;
    /// Games-service id of the top-score leaderboard, also the preference key of its best score.
    std::string topScoreLeaderboardId;

    /// This app's own name in the maker's cross-promotion list (its entry there is skipped).
    std::string appName;
    /// Host of the maker's files (cross-promotion list and videos), scheme included, no slash at the end.
    std::string fileHost;
    /// Package ids a desktop treats as installed, separated by commas or spaces.
    std::string installedApps;

    /// Where ads come from: "house" (creatives made by the game), "server" (an ad host) or "off".
    std::string ads;
    /// Ad server and cloud (remote configuration, messaging) hosts, scheme included, no slash at
    /// the end; empty: none, and requests fail at once.
    std::string adHost;
    std::string cloudHost;
    /// Extra trusted certificates (PEM file) for the web client; empty: the system's only.
    std::string caFile;
    /// "1" allows plain http to 127.0.0.1 (tests); anything else keeps https only.
    std::string httpLoopback;
    /// Total timeout of a web request in milliseconds; empty: the client's default.
    std::string httpTimeoutMs;
    /// How a headless run closes an ad creative: "watch", "early" or a number of seconds.
    std::string adsAutoclose;
    /// Push-messaging topic the app subscribes to.
    std::string messagingTopic;
    /// The ad network's application id and unit ids (banner, interstitial units 1 to 3, rewarded
    /// video); an empty unit switches that ad off.
    std::string advoroAppId;
    std::string advoroBannerId;
    std::string advoroInterstitialId1;
    std::string advoroInterstitialId2;
    std::string advoroInterstitialId3;
    std::string advoroRewardedVideoId;

    /// The settings of this process, read once.
    static const BuildSettings& Get();

    /// The override rule: the environment variable `name` when set and not empty, else builtIn.
    static std::string Resolve(const char* name, const char* builtIn);
};

}  // namespace Zv
