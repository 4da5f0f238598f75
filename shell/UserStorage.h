#pragma once
// The player's user record (SaveData, in the encrypted save file) and the counters kept in the
// preference store: app starts ("RunApp"), the best score per leaderboard (under the
// leaderboard's id), whether the game was rated ("RATE_GAME") and a six-hour cooldown whose start
// is kept under "BOSS_FIGHT_DATE". It exists where a scene holds it. Main thread only.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "shell/SaveData.h"

enum class LEADERBOARD : int32_t { TOP_SCORE = 0, COUNT = 1 };

class UserStorage : public Singleton<UserStorage> {
public:
    using Clock = std::chrono::system_clock;
    static constexpr size_t kLeaderboardCount = static_cast<size_t>(LEADERBOARD::COUNT);

    /// Preference keys of the best scores; set on the first frame.
    std::array<std::string, kLeaderboardCount> m_leaderboardNames;
    std::array<int, kLeaderboardCount> m_leaderboards{};
    /// App starts, this one included (from the first frame on).
    int m_nRunApp = 0;
    int m_nRunGame = 0;
    int m_nRateRemainning = 10;
    bool m_bRated = false;
    /// Start of the current cooldown.
    Clock::time_point m_lastDate;
    SaveData m_data;
    std::chrono::seconds m_nextTarget = std::chrono::hours(6);

    SaveData& GetData() { return m_data; }
    /// Writes the record to the save file; nothing when the file could not be read at creation.
    void Save();

    /// The best score kept for a leaderboard; 0 for one outside the enumeration.
    int GetLeaderboard(LEADERBOARD nLeaderboard) const;
    /// Keeps and stores nScore when it beats the kept best; otherwise nothing.
    void SubmitLeaderboard(LEADERBOARD nLeaderboard, int nScore);

    /// True with "Ready!!!" once less than a second of the cooldown is left; otherwise false with
    /// the time left as "hh:mm:ss" (whole seconds, rounded down; days count into the hours).
    bool UpdateTimer(std::string& outStr) const;
    /// Restarts the cooldown now, empties the record and saves it.
    void ResetTimer();
    /// Moves the cooldown start back by that many minutes, says so through the text popup, saves.
    void AddTimer(int minutes);

    /// Where "now" comes from; the system clock unless a test sets another.
    void SetClock(std::function<Clock::time_point()> now) { m_now = std::move(now); }

    /// Shows a message the way the text popup page does (text, dontHide); set by the page.
    /// Without one the message goes to the log.
    static inline std::function<void(const std::string&, bool)> ShowTextPopup;

    /// The stored date-time text: local date and time with its UTC offset, "2024-05-01 14:03:07
    /// +0200", so that a change of time zone or daylight saving keeps the instant.
    static std::string FormatDate(Clock::time_point time);
    /// Nullopt for text of any other form or an impossible date.
    static std::optional<Clock::time_point> ParseDate(std::string_view text);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    Clock::time_point Now() const { return m_now ? m_now() : Clock::now(); }
    void StoreLastDate();

    std::function<Clock::time_point()> m_now;
    bool m_saveRefused = false;  // the save file exists but could not be read at creation
};
