#pragma once
// Remote configuration: the defaults, the one fetch of a launch, its completion, and reads of the
// active values by key. Runs on the main thread; the cloud's continuations are handed to it.
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/CloudServices.h"

namespace Nimbo {

class HRemoteCfg {
public:
    /// A fetch has been started and its completion has not been handled yet.
    static inline bool IsPending = false;

    static void Initialize(const std::map<std::string, engine::cloud::Value>& defaults);
    static void FetchData();
    static void FetchComplete(const engine::cloud::FetchTask& task);

    static std::string GetString(const std::string& key);
    static double GetFloat(const std::string& key);
    static std::int64_t GetInt(const std::string& key);
    static bool GetBool(const std::string& key);
    /// Parse the value's text; a text that does not parse throws std::invalid_argument or std::out_of_range.
    static double GetFloat2(const std::string& key);
    static std::int64_t GetInt2(const std::string& key);
    static bool GetBool2(const std::string& key);
    /// The active value when it is a whole number (a JSON integer or a text holding one); false
    /// for absent, fractional, bool and other texts.
    static bool TryGetInt(const std::string& key, std::int64_t& out);

    static void DisplayData();
    static void DisplayAllKeys();

    // What the last fetch did, for the report.
    static inline double fetchSecond = -1;  // game time of FetchData, -1: none yet
    static inline int fetches = 0;
    static void ResetForTests();
};

/// Unix milliseconds as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcText(std::int64_t unixMs);

}  // namespace Nimbo
