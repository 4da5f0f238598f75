#include "services/HMessaging.h"

#include <memory>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace Nimbo {
namespace {

std::unique_ptr<HMessaging>& Slot() {
    static std::unique_ptr<HMessaging> instance;
    return instance;
}

// Events may come on the cloud's thread; they find the instance again on the main thread, so an
// event that outlived a reset does nothing.
HMessaging* Current() { return Slot().get(); }

}  // namespace

HMessaging::HMessaging() = default;

HMessaging& HMessaging::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new HMessaging());
        slot->Listen();
    }
    return *slot;
}

void HMessaging::Listen() {
    engine::cloud::Cloud().SetTokenListener([](const std::string& token) {
        engine::MainThread::Post([token] {
            if (HMessaging* m = Current()) m->OnTokenReceived("cloud", token);
        });
    });
    engine::cloud::Cloud().SetMessageListener([](const engine::cloud::Message& message) {
        engine::MainThread::Post([message] {
            if (HMessaging* m = Current()) m->OnMessageReceived(message.from, message);
        });
    });
}

void HMessaging::Initialize(const std::string& topic) {
    Instance().Subscribe(topic);
    engine::Log::Info("Nimbo Messaging Initialized");
}

void HMessaging::Subscribe(const std::string& t) {
    topic = t;
    engine::cloud::Cloud().Subscribe(t, [t](bool ok, const std::string& error) {
        engine::MainThread::Post([t, ok, error] {
            HMessaging* m = Current();
            if (!m || m->topic != t) return;
            m->subscribed = ok;
            m->subscribeError = error;
            if (!ok) engine::Log::Warning("messaging: subscribing to " + engine::cloud::SafeText(t) + " failed: " + error);
        });
    });
}

void HMessaging::Unsubscribe(const std::string& t) {
    engine::cloud::Cloud().Unsubscribe(t);
    if (t == topic) subscribed = false;
}

void HMessaging::Send(const engine::cloud::Message& message) { engine::cloud::Cloud().Send(message); }

// The registration token is a secret of the device: kept by the cloud, never stored or logged here.
void HMessaging::OnTokenReceived(const std::string&, const std::string&) {}

void HMessaging::OnMessageReceived(const std::string& sender, const engine::cloud::Message& message) {
    ++received;
    // Both texts come from outside: no control characters (a forged log line) and a bounded length.
    engine::Log::Info("Received a new message from: " + engine::cloud::SafeText(sender, kLoggedBytes));
    engine::Log::Info("Message text: " + engine::cloud::SafeText(message.text, kLoggedBytes));
    if (m_OnMessageReceivedListener) m_OnMessageReceivedListener(sender, message);
}

void HMessaging::ResetForTests() { Slot().reset(); }

}  // namespace Nimbo
