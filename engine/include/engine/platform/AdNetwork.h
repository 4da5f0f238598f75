#pragma once
// The advertising seam of the platform layer: banner, interstitial and rewarded-video objects with
// load, show and events. An Android build plugs the real network in behind this interface; the
// desktop and headless builds use the house network (HouseAdNetwork), whose fill is made by the
// game or fetched from an ad host.
//
// Events arrive on a worker thread, as a real network delivers them. Listeners must not touch
// scene or game state there: hand the event to the main thread (engine::MainThread::Post).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeavingApplication };

struct AdEventInfo {
    AdEvent event = AdEvent::Loaded;
    std::string message;      // FailedToLoad: the reason
    std::string rewardType;   // Rewarded
    double rewardAmount = 0;  // Rewarded
};

using AdId = std::uint64_t;  // 0: none
using AdListener = std::function<void(const AdEventInfo&)>;  // runs on a worker thread

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    /// A new ad object of a kind for a unit; its events go to `listener`.
    virtual AdId Create(AdKind kind, const std::string& unitId, AdListener listener) = 0;
    virtual void Load(AdId id) = 0;
    /// Answers at once, on any thread.
    virtual bool IsLoaded(AdId id) const = 0;
    virtual void Show(AdId id) = 0;
    /// Banners only.
    virtual void Hide(AdId id) = 0;
    virtual void Destroy(AdId id) = 0;
    /// Height in screen pixels of the banner on screen, 0 when none is visible.
    virtual int VisibleBannerHeight() const = 0;
};

/// The network of this run (the house network unless one was installed).
AdNetwork& Network();
/// Replaces the network (tests, or a platform build); null restores the house network.
void InstallNetwork(std::unique_ptr<AdNetwork> network);

}  // namespace engine::ads
