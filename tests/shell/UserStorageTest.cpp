/*
 * Checks the stored state of the user: the launch counter, the six-hour cooldown, the leaderboard
 * scores, the saved record and the sound switches. The fixture opens a preference store in its own
 * folder, and Started() adds a component, gives it the test's clock and runs one frame. Tests then
 * move m_now or change the store, and compare the component's fields with what reached the
 * preferences or the save file. To act out a later launch they write the stored values first and
 * start another component. The sound switches and the popup handler are static, so they are put
 * back around each test.
 */
#include "shell/UserStorage.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Preferences.h"
#include "engine/audio/Audio.h"
#include "shell/SaveData.h"
#include "shell/ZvMusicSave.h"
#include "shell/ZvSaver.h"
#include "tests/support/DataFolder.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = UserStorage::Clock;

// 2024-03-10 09:00:00 UTC.
const Clock::time_point kT0 = std::chrono::sys_days(std::chrono::year(2024) / 3 / 10) + 9h;

// A private data folder and preference store, a fake clock and a captured log for each test.
class UserStorageTest : public ::testing::Test {
protected:
    // The store is opened before the engine exists, so that it is ready for the first component.
    // The two switches are static and would otherwise carry over from an earlier test.
    void SetUp() override {
        engine::Preferences::Open(PrefsPath());
        ZvMusicSave::SoundIsOn = ZvMusicSave::MusicIsOn = true;
        UserStorage::ShowTextPopup = [this](const std::string& text, bool dontHide) { m_popups.emplace_back(text, dontHide); };
        m_engine = std::make_unique<engine::Engine>();
    }

    // The engine goes first, while the store is still open and the popup handler still set, so
    // components being torn down can use both. The handler must be cleared because it captures
    // this fixture, which is about to be destroyed.
    void TearDown() override {
        m_engine.reset();
        UserStorage::ShowTextPopup = nullptr;
        ZvMusicSave::SoundIsOn = ZvMusicSave::MusicIsOn = true;
        engine::Audio::SetPaused(false);
        engine::Preferences::Close();
    }

    std::string PrefsPath() const { return m_folder + "/prefs.sqlite"; }

    // A storage component past its first frame, reading the fake clock.
    UserStorage& Started() {
        // Loading the record happens on Add, but the clock can only be set afterwards. The frame
        // therefore comes last, so that the cooldown start is taken from the fake clock.
        UserStorage& storage = engine::CreateObject("UserStorage").Add<UserStorage>();
        // The lambda reads m_now at each call, so a test moves time simply by assigning to it.
        storage.SetClock([this] { return m_now; });
        m_engine->Frame();
        return storage;
    }

    // Returns the text that UpdateTimer writes and passes its result on through ready when the
    // caller asks for it.
    static std::string Timer(const UserStorage& storage, bool* ready = nullptr) {
        std::string text;
        const bool result = storage.UpdateTimer(text);
        if (ready) *ready = result;
        return text;
    }

    std::unique_ptr<engine::Engine> m_engine;
    Clock::time_point m_now = kT0;
    testsupport::DataFolder m_dataFolder{"userstorage-"};
    // Initialised from m_dataFolder, so it has to be declared after it.
    const std::string m_folder = m_dataFolder.String();
    testsupport::LogCapture m_capture{std::nullopt};
    std::vector<std::string>& m_log = m_capture.lines;
    std::vector<std::pair<std::string, bool>> m_popups;
};

// With nothing stored, the cooldown starts at the current time and that start is written back, so
// a restart does not begin it again.
TEST_F(UserStorageTest, FirstStartCountsOneRunAndStartsTheCooldownNow) {
    UserStorage& storage = Started();
    EXPECT_EQ(1, storage.m_nRunApp);
    EXPECT_EQ(1, engine::Preferences::GetInt("RunApp"));
    EXPECT_EQ(kT0, storage.m_lastDate);
    EXPECT_EQ(kT0, UserStorage::ParseDate(engine::Preferences::GetText("BOSS_FIGHT_DATE")));
    EXPECT_FALSE(storage.m_bRated);
    EXPECT_EQ(10, storage.m_nRateRemainning);
    EXPECT_TRUE(ZvSaver::IsExists()) << "a fresh record is saved at once";
}

TEST_F(UserStorageTest, LaterStartsCountOnAndReadTheStoredState) {
    struct Case {
        int storedRuns, expectedRuns;
    };
    // A count of 41 becomes 42, while one already at INT_MAX stays there, since adding one would
    // overflow.
    for (const Case c : {Case{41, 42}, Case{INT_MAX, INT_MAX}}) {
        // The stored values have to be in place before Started(), which reads them.
        engine::Preferences::SetInt("RunApp", c.storedRuns);
        engine::Preferences::SetInt("RATE_GAME", 1);
        engine::Preferences::SetText("BOSS_FIGHT_DATE", UserStorage::FormatDate(kT0 - 2h));
        UserStorage& storage = Started();
        EXPECT_EQ(c.expectedRuns, storage.m_nRunApp) << c.storedRuns;
        EXPECT_EQ(c.expectedRuns, engine::Preferences::GetInt("RunApp")) << c.storedRuns;
        EXPECT_TRUE(storage.m_bRated);
        EXPECT_EQ(kT0 - 2h, storage.m_lastDate);
        // Two of the six hours have passed, which leaves four.
        EXPECT_EQ("04:00:00", Timer(storage));
        // Each round starts its own component, so this one is given up first.
        engine::Destroy(storage.sceneObject());
    }
}

// The texts fail in turn for having no date, a day February lacks, hour 24, an offset of 25 hours,
// no offset, and a T where a space belongs. Each is replaced in the store by the current time,
// which gives a full cooldown.
TEST_F(UserStorageTest, UnreadableCooldownStartCountsAsEmpty) {
    for (const char* stored : {"yesterday", "2024-02-30 10:00:00 +0000", "2024-03-10 24:00:00 +0000",
                               "2024-03-10 10:00:00 +2500", "2024-03-10 10:00:00", "2024-03-10T10:00:00 +0000"}) {
        engine::Preferences::SetText("BOSS_FIGHT_DATE", stored);
        UserStorage& storage = Started();
        EXPECT_EQ(kT0, storage.m_lastDate) << stored;
        EXPECT_EQ(kT0, UserStorage::ParseDate(engine::Preferences::GetText("BOSS_FIGHT_DATE"))) << stored;
        engine::Destroy(storage.sceneObject());
    }
}

TEST_F(UserStorageTest, UpdateTimerAtTheCooldownBoundaries) {
    UserStorage& storage = Started();
    struct Case {
        Clock::duration sinceStart;
        const char* text;
        bool ready;
    };
    // Each time is counted from the cooldown start, so the text shows six hours minus it. At 6h -
    // 500ms no whole second is left, which reads as ready; at -20h the remainder is 6 + 20 = 26
    // hours.
    const Case cases[] = {
        {0s, "06:00:00", false},
        {6h - (1h + 5min + 9s), "01:05:09", false},
        {6h - 1s, "00:00:01", false},
        {6h - 500ms, "Ready!!!", true},  // under a second left already counts
        {6h, "Ready!!!", true},
        {6h + 1s, "Ready!!!", true},
        {30h, "Ready!!!", true},
        {-20h, "26:00:00", false},  // clock set back: days stay in the hours
    };
    for (const Case& c : cases) {
        m_now = kT0 + c.sinceStart;
        // Starts at the opposite of the expected value, so a flag left unwritten would fail the
        // check.
        bool ready = !c.ready;
        EXPECT_EQ(c.text, Timer(storage, &ready)) << c.text;
        EXPECT_EQ(c.ready, ready) << c.text;
    }
}

TEST_F(UserStorageTest, AddTimerAndResetTimerMoveTheCooldownAndKeepIt) {
    UserStorage& storage = Started();
    storage.GetData().m_videoCount = 4;
    storage.GetData().m_friends = {"u1"};
    // Five of the six hours are gone, so one hour is left before the skip.
    m_now = kT0 + 5h;

    // Skipping moves the stored start back rather than keeping a separate bonus: kT0 becomes kT0 -
    // 30min, and 6h - 5h30min leaves half an hour.
    storage.AddTimer(30);
    EXPECT_EQ("00:30:00", Timer(storage));
    EXPECT_EQ(kT0 - 30min, UserStorage::ParseDate(engine::Preferences::GetText("BOSS_FIGHT_DATE")));
    EXPECT_EQ(m_popups, (std::vector<std::pair<std::string, bool>>{{"Skipped 30 minutes", false}}));
    // The count was changed only in memory through GetData(), so finding 4 in the file proves that
    // the record was written.
    EXPECT_EQ(4, ZvSaver::Load<SaveData>()->m_videoCount) << "AddTimer saves the record";

    // A reset does two things: it starts the cooldown at the current time, and it empties the
    // record and saves it.
    storage.ResetTimer();
    EXPECT_EQ("06:00:00", Timer(storage));
    EXPECT_EQ(m_now, UserStorage::ParseDate(engine::Preferences::GetText("BOSS_FIGHT_DATE")));
    const std::optional<SaveData> saved = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(saved);
    EXPECT_EQ(0, saved->m_videoCount);
    EXPECT_TRUE(saved->m_friends.empty());
}

// A score is stored only when it beats the one held, so 80 after 120 changes nothing. Values
// outside the enumeration are ignored on submit and read as 0.
TEST_F(UserStorageTest, LeaderboardKeepsOnlyABetterScore) {
    UserStorage& storage = Started();
    const std::string key = storage.m_leaderboardNames[0];
    ASSERT_EQ(18u, key.size());
    storage.SubmitLeaderboard(LEADERBOARD::TOP_SCORE, 120);
    storage.SubmitLeaderboard(LEADERBOARD::TOP_SCORE, 120);
    storage.SubmitLeaderboard(LEADERBOARD::TOP_SCORE, 80);
    storage.SubmitLeaderboard(LEADERBOARD::COUNT, 999);  // not a leaderboard
    storage.SubmitLeaderboard(static_cast<LEADERBOARD>(-1), 999);
    EXPECT_EQ(120, storage.GetLeaderboard(LEADERBOARD::TOP_SCORE));
    EXPECT_EQ(0, storage.GetLeaderboard(LEADERBOARD::COUNT));
    EXPECT_EQ(120, engine::Preferences::GetInt(key));

    // Changes the score behind the component's back; the next component must take 130 from the
    // store and not the 120 submitted earlier.
    engine::Preferences::SetInt(key, 130);
    engine::Destroy(storage.sceneObject());
    UserStorage& next = Started();
    EXPECT_EQ(130, next.GetLeaderboard(LEADERBOARD::TOP_SCORE));
    next.SubmitLeaderboard(LEADERBOARD::TOP_SCORE, 130);
    EXPECT_EQ(130, engine::Preferences::GetInt(key));
}

TEST_F(UserStorageTest, RecordIsLoadedOrReplacedWhenUnreadable) {
    SaveData record;
    record.m_videoCount = 7;
    record.m_friends = {"u1", "u2"};
    ASSERT_TRUE(ZvSaver::Save(record));
    // No frame is run here: the record is already there once the component has been added.
    UserStorage& storage = engine::CreateObject("UserStorage").Add<UserStorage>();
    EXPECT_EQ(7, storage.GetData().m_videoCount);
    EXPECT_EQ(record.m_friends, storage.GetData().m_friends);

    std::ofstream(m_folder + "/zv_savedata", std::ios::trunc) << "not a save file";
    UserStorage& fresh = engine::CreateObject("UserStorage").Add<UserStorage>();
    EXPECT_EQ(0, fresh.GetData().m_videoCount);
    // Reads the file again instead of trusting memory, to show that the fresh record was also
    // written.
    const std::optional<SaveData> saved = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(saved) << "the unreadable file was replaced by the fresh record";
    EXPECT_TRUE(saved->m_friends.empty());
}

TEST_F(UserStorageTest, ABadSaveIsKeptAsideBeforeTheFreshRecordIsSaved) {
    std::ofstream(m_folder + "/zv_savedata", std::ios::trunc) << "not a save file";
    // Adding the component is enough to set the bad file aside and write a new one.
    engine::CreateObject("UserStorage").Add<UserStorage>();
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(m_folder)) {
        // Only the start of the name is compared, as the part after the dash is not fixed here.
        // The content must be the bad text unchanged, so that it could still be recovered.
        if (entry.path().filename().string().starts_with("zv_savedata.bad-")) {
            ++aside;
            std::ifstream in(entry.path());
            EXPECT_EQ("not a save file", std::string(std::istreambuf_iterator<char>(in), {}));
        }
    }
    EXPECT_EQ(1, aside);
    EXPECT_TRUE(ZvSaver::Load<SaveData>()) << "the fresh record took its place";
}

// A save that cannot be read may still be a good one: it is neither replaced nor waited on.
TEST_F(UserStorageTest, ASaveThatCannotBeReadIsNeverReplaced) {
    const std::string path = m_folder + "/zv_savedata";
    struct Case {
        const char* name;
        bool (*make)(const std::string&);
        bool (*still)(const fs::path&);
    };
    // Opening a fifo for reading normally blocks until a writer appears, so a load that simply
    // opened it would hang the test. A folder can be opened but not read as a file.
    const Case cases[] = {
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; },
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"folder", [](const std::string& p) { return fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(path));
        UserStorage& storage = engine::CreateObject("UserStorage").Add<UserStorage>();
        EXPECT_EQ(0, storage.GetData().m_videoCount);
        storage.GetData().m_friends.push_back("later");
        // Even an explicit save with changed data must leave the thing at the path alone, not just
        // the automatic save at start.
        storage.Save();
        EXPECT_TRUE(c.still(path));
        // Clears the path for the next case; a folder can be removed this way only while it is
        // empty.
        fs::remove(path);
        engine::Destroy(storage.sceneObject());
    }
}

TEST_F(UserStorageTest, StaleTemporaryFilesOfKilledSavesAreRemovedAtStart) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    // Writes a small file and, for a stale one, sets its time five minutes back, since age decides
    // along with the name.
    auto make = [&](const std::string& name, bool stale) {
        std::ofstream(m_folder + "/" + name) << "partial";
        if (stale) fs::last_write_time(m_folder + "/" + name, old);
    };
    make("zv_savedata.saving-AbC123", true);
    make("zv_savedata2.saving-x9y8z7", true);
    make("zv_savedata.Qw12Er", true);  // the name earlier versions used
    make("zv_savedata.saving-Recent", false);  // a save running in another game right now
    // The ending has six letters, as the older temporary names do, yet this file must stay. The
    // next one stays because it belongs to another base name.
    make("zv_savedata.backup", true);
    make("other.saving-abcdef", true);
    engine::CreateObject("UserStorage").Add<UserStorage>();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The zv_savedata in the list is the fresh record saved at start. The -shm and -wal files
    // belong to SQLite and exist while the store is open.
    EXPECT_EQ(left, (std::vector<std::string>{"other.saving-abcdef", "prefs.sqlite", "prefs.sqlite-shm", "prefs.sqlite-wal",
                                              "zv_savedata", "zv_savedata.backup", "zv_savedata.saving-Recent"}));
}

// Local text with its offset keeps the instant through zone and daylight-saving changes: the hour
// of 01:00-02:00 on 2024-11-03 happens twice in New York and both stay apart.
TEST_F(UserStorageTest, DateTextKeepsTheInstantInAnyTimeZone) {
    const char* previous = getenv("TZ");
    // Copies the value, because the pointer from getenv may no longer be valid after setenv.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    const Clock::time_point instants[] = {kT0, std::chrono::sys_days(std::chrono::year(2024) / 11 / 3) + 5h + 30min,
                                          std::chrono::sys_days(std::chrono::year(2024) / 11 / 3) + 6h + 30min};
    // In these POSIX zone texts the sign is reversed: IST-5:30 lies five and a half hours east of
    // UTC. The rules are spelled out, so no zone database is needed.
    for (const char* zone : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const Clock::time_point t : instants) {
            // The text holds whole seconds, so the extra 250 ms must be dropped and parsing must
            // give back t exactly.
            const std::string text = UserStorage::FormatDate(t + 250ms);
            EXPECT_EQ(t, UserStorage::ParseDate(text)) << zone << " " << text;
        }
    }
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    tzset();
    // 05:30 UTC is 01:30 in summer time and 06:30 UTC is 01:30 again in standard time; only the
    // offset tells them apart.
    EXPECT_EQ("2024-11-03 01:30:00 -0400", UserStorage::FormatDate(instants[1]));
    EXPECT_EQ("2024-11-03 01:30:00 -0500", UserStorage::FormatDate(instants[2]));
    // 14:30 minus 5:30 is 09:00 UTC. The New York zone is still set, so the offset in the text
    // must win over the local zone.
    EXPECT_EQ(kT0, UserStorage::ParseDate("2024-03-10 14:30:00 +0530"));
    // The zone belongs to the whole process and has to be restored for later tests. The checks
    // above are all EXPECT, so a failed one does not skip this.
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(UserStorageTest, MusicSwitchesPersistAcrossAReopenOfTheStore) {
    ZvMusicSave::Init();
    EXPECT_TRUE(ZvMusicSave::SoundIsOn) << "absent keys read as on";
    EXPECT_TRUE(ZvMusicSave::MusicIsOn);
    EXPECT_FALSE(engine::Audio::Paused());

    ZvMusicSave::ToggleSound();
    ZvMusicSave::ToggleMusic();
    // A second toggle brings music back to on, so the two keys end up with different values and
    // cannot be mistaken for each other.
    ZvMusicSave::ToggleMusic();
    EXPECT_FALSE(ZvMusicSave::SoundIsOn);
    EXPECT_FALSE(engine::Audio::Paused()) << "toggling leaves the audio output to the caller";
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(0, engine::Preferences::GetInt("SOUND_ON", -1));
    EXPECT_EQ(1, engine::Preferences::GetInt("MUSIC_ON", -1));

    engine::Preferences::Close();
    engine::Preferences::Open(PrefsPath());
    // Sets both switches to on in memory, so that a sound switch found off after Init() can only
    // have come from the reopened store.
    ZvMusicSave::SoundIsOn = ZvMusicSave::MusicIsOn = true;
    ZvMusicSave::Init();
    EXPECT_FALSE(ZvMusicSave::SoundIsOn);
    EXPECT_TRUE(ZvMusicSave::MusicIsOn);
    EXPECT_TRUE(engine::Audio::Paused());

    ZvMusicSave::ToggleSound();
    // Toggling changes only the switch and its key; Init() is what applies it to the audio output
    // and lifts the pause.
    ZvMusicSave::Init();
    EXPECT_TRUE(ZvMusicSave::SoundIsOn);
    EXPECT_FALSE(engine::Audio::Paused());
}

}  // namespace
