#include "shell/UserStorage.h"

#include <climits>
#include <cstdio>
#include <ctime>

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "shell/ZvSaver.h"

namespace {

constexpr const char* kRunApp = "RunApp";
constexpr const char* kBossFightDate = "BOSS_FIGHT_DATE";
constexpr const char* kRateGame = "RATE_GAME";

bool ValidIndex(LEADERBOARD n) {
    const auto i = static_cast<int32_t>(n);
    return i >= 0 && i < static_cast<int32_t>(UserStorage::kLeaderboardCount);
}

// Digits at text[at, at + count) as a number, or -1.
int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

void UserStorage::OnCreate() {
    Singleton<UserStorage>::OnCreate();
    m_nRateRemainning = 10;
    ZvSaver::RemoveStaleTemporaries();
    ZvSaver::LoadStatus status = ZvSaver::LoadStatus::Missing;
    if (std::optional<SaveData> loaded = ZvSaver::Load<SaveData>({}, &status)) {
        m_data = std::move(*loaded);
        return;
    }
    m_data = SaveData();
    // A file that merely could not be read may be a good save: it is never overwritten.
    m_saveRefused = status == ZvSaver::LoadStatus::Unreadable;
    if (m_saveRefused) {
        engine::Log::Warning("UserStorage: the save file cannot be read; this run starts an empty record and does not save it");
        return;
    }
    if (status == ZvSaver::LoadStatus::Invalid) ZvSaver::SetAside();
    Save();
}

void UserStorage::OnFirstFrame() {
    using engine::Preferences::GetInt;
    m_nRunApp = GetInt(kRunApp, 0);
    m_leaderboardNames[0] = Zv::BuildSettings::Get().topScoreLeaderboardId;
    m_leaderboards[0] = GetInt(m_leaderboardNames[0], 0);
    // A stored count at the top of the range stays there rather than wrapping negative.
    if (m_nRunApp < INT_MAX) m_nRunApp += 1;
    engine::Preferences::SetInt(kRunApp, m_nRunApp);

    const std::string stored = engine::Preferences::GetText(kBossFightDate);
    const std::optional<Clock::time_point> lastDate = ParseDate(stored);
    if (lastDate) {
        m_lastDate = *lastDate;
    } else {
        if (!stored.empty()) engine::Log::Warning("BOSS_FIGHT_DATE holds no date-time we can read; the cooldown starts now");
        m_lastDate = Now();
        StoreLastDate();
    }
    m_bRated = GetInt(kRateGame, 0) == 1;
}

void UserStorage::Save() {
    if (!m_saveRefused) ZvSaver::Save(m_data);
}

int UserStorage::GetLeaderboard(LEADERBOARD nLeaderboard) const {
    return ValidIndex(nLeaderboard) ? m_leaderboards[static_cast<size_t>(nLeaderboard)] : 0;
}

void UserStorage::SubmitLeaderboard(LEADERBOARD nLeaderboard, int nScore) {
    if (!ValidIndex(nLeaderboard)) return;
    const auto i = static_cast<size_t>(nLeaderboard);
    if (nScore <= m_leaderboards[i]) return;
    m_leaderboards[i] = nScore;
    // Before the first frame the key is not known yet; the score is then only kept.
    if (!m_leaderboardNames[i].empty()) engine::Preferences::SetInt(m_leaderboardNames[i], nScore);
}

bool UserStorage::UpdateTimer(std::string& outStr) const {
    // Whole seconds, cut toward zero: all parts of the remaining time share its sign, so their sum
    // is 0 or less exactly when under one second is left (or the end has passed).
    const long long left = std::chrono::duration_cast<std::chrono::seconds>(m_lastDate + m_nextTarget - Now()).count();
    if (left <= 0) {
        outStr = "Ready!!!";
        return true;
    }
    // Days go into the hours: a start in the future (a clock set back) must not read as less.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
    outStr = text;
    return false;
}

void UserStorage::ResetTimer() {
    m_lastDate = Now();
    StoreLastDate();
    m_data.Reset();
    Save();
}

void UserStorage::AddTimer(int minutes) {
    m_lastDate -= std::chrono::minutes(minutes);
    StoreLastDate();
    const std::string text = "Skipped " + std::to_string(minutes) + " minutes";
    if (ShowTextPopup)
        ShowTextPopup(text, false);
    else
        engine::Log::Info(text);
    Save();
}

void UserStorage::StoreLastDate() { engine::Preferences::SetText(kBossFightDate, FormatDate(m_lastDate)); }

std::string UserStorage::FormatDate(Clock::time_point time) {
    const std::time_t seconds = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string(text, length);
}

std::optional<UserStorage::Clock::time_point> UserStorage::ParseDate(std::string_view text) {
    // "YYYY-MM-DD HH:MM:SS +hhmm", fixed positions; Digits() checks the rest.
    if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':' || text[19] != ' ' || (text[20] != '+' && text[20] != '-'))
        return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    const int offsetHours = Digits(text, 21, 2), offsetMinutes = Digits(text, 23, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59 || offsetHours < 0 || offsetHours > 14 || offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    const std::chrono::minutes offset = (text[20] == '-' ? -1 : 1) * std::chrono::minutes(offsetHours * 60 + offsetMinutes);
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                       std::chrono::seconds(second);
    return std::chrono::time_point_cast<Clock::duration>(local - offset);
}
