#pragma once
// The cloud-services manager: registers the remote defaults, sets up messaging and remote
// configuration, fetches once a second after its first frame and hands the four ad settings to
// the ads facade. One per process, kept across scene loads; a later one destroys itself.
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/platform/CloudServices.h"

namespace Nimbo {

class CirrManager : public engine::Component {
public:
    static inline CirrManager* instance = nullptr;
    static inline std::map<std::string, engine::cloud::Value> m_remoteConfigDefaults;

    bool m_initialized = false;
    int dependencyStatus = 7;  // not available, other reason
    std::string topic = "TestTopic";

    virtual void PreSetupNimbo();
    virtual void InitializeNimbo();
    void FetchData();
    /// An existing key keeps its first value.
    static void AddDefaultRemoteCfg(const std::string& key, engine::cloud::Value obj);
    /// Hands the active values to the ads facade, each checked against its range first.
    static void OnRemoteCfgComplete(bool success);
    virtual void OnMessageReceivedListener(const std::string& sender, const engine::cloud::Message& message);
    bool IsInitialized() const { return m_initialized; }

    /// Seconds of game time between the first frame and the fetch.
    static constexpr float kFetchDelay = 1.0f;

    /// Forgets the process-wide state (defaults, pending flag, messaging) for a fresh run in tests.
    static void ResetForTests();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
};

/// Points the cloud at the build settings' cloud host (empty: requests fail at once, one log line).
void StartCloudFromBuildSettings();

}  // namespace Nimbo
