#pragma once
// Push messaging: the topic subscription and incoming messages. Created on first use of
// Instance(); lives to the end of the process. Runs on the main thread; the cloud's events are
// handed to it.
#include <functional>
#include <string>

#include "engine/platform/CloudServices.h"

namespace Nimbo {

class HMessaging {
public:
    using OnMessageReceivedListener = std::function<void(const std::string& sender, const engine::cloud::Message& message)>;
    OnMessageReceivedListener m_OnMessageReceivedListener;

    static HMessaging& Instance();
    static void Initialize(const std::string& topic);

    void Subscribe(const std::string& topic);
    void Unsubscribe(const std::string& topic);
    void Send(const engine::cloud::Message& message);
    void OnTokenReceived(const std::string& sender, const std::string& token);
    void OnMessageReceived(const std::string& sender, const engine::cloud::Message& message);

    /// Longest piece of a message's sender or text that reaches the log.
    static constexpr std::size_t kLoggedBytes = 160;

    // For the report.
    std::string topic;
    bool subscribed = false;
    std::string subscribeError;
    int received = 0;
    /// Forgets the instance so that the next Instance() starts afresh (tests, or a new cloud).
    static void ResetForTests();

private:
    HMessaging();
    void Listen();
};

}  // namespace Nimbo
