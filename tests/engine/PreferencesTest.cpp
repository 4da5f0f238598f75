/*
 * Runs the Preferences store against real SQLite files and checks what it keeps, what it drops and
 * what it logs when the file or disk lets it down. The fixture tests start with a store already
 * open in a folder of their own; those that damage, lock or share the file close the store first
 * and open it again later. Two outcomes are kept apart: a file that is no database is moved aside
 * and replaced, while a store that is locked, unwritable or blocked by its -wal stays in place and
 * the session goes on in memory. The store and the log sink are reached through static calls, so
 * both must be reset between tests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "tests/support/SmallDisk.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsTest : ::testing::Test {
    fs::path dir;
    std::string file;
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("pomvander-prefs-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a killed run whose process id came round again would otherwise hand its
        // old store to this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "prefs.sqlite").string();
        Preferences::Open(file);
    }
    void TearDown() override {
        // The sink from CaptureLog holds this fixture's address, so it goes first: a line logged
        // by Close or by a later test must not reach a dead vector. Close comes before remove_all
        // so that the files are no longer in use when they go.
        Log::SetSink({});
        Preferences::Close();
        fs::remove_all(dir);
    }
    std::vector<std::string> logged;
    void CaptureLog() {
        Log::SetSink([this](Log::Level, std::string_view line) { logged.emplace_back(line); });
    }
    void WriteGarbage(const std::string& path, const std::string& words) const {
        // Opening for output truncates, so garbage replaces a store already at this path instead
        // of being added to it.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << words;
    }
    // Matches on ".corrupt-" anywhere in the name, so a moved -wal is listed as well as its main
    // file. A directory is walked in no fixed order, hence the sort.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A second process that holds the store under an exclusive lock until it is stopped. It commits
// a value of its own first, which must survive whatever this process does meanwhile.
class LockHolder {
public:
    // Returns only once the child has reported the lock or has ended. The prefs table must already
    // exist, since the script inserts into it, and this process must have closed its own
    // connection or the exclusive lock cannot be had. Callers check Locked(), which stays false
    // when pipe, fork, python3 or the script fails.
    explicit LockHolder(const std::string& file) {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            // The script's print goes to descriptor 1, which now is the pipe.
            dup2(out[1], 1);
            close(out[0]);
            // The insert is committed before the second BEGIN EXCLUSIVE, so killing the script
            // loses nothing and 'other' = 77 stays in the file. 'locked' is printed last, when the
            // lock is really held. The sleep bounds how long a forgotten child can block the
            // store.
            const char* script =
                "import sqlite3, sys, time\n"
                "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
                "c.execute('BEGIN EXCLUSIVE')\n"
                "c.execute(\"INSERT INTO prefs (k, v) VALUES ('other', 77) ON CONFLICT(k) DO UPDATE SET v = 77\")\n"
                "c.execute('COMMIT')\n"
                "c.execute('BEGIN EXCLUSIVE')\n"
                "print('locked', flush=True)\n"
                "time.sleep(60)\n";
            execlp("python3", "python3", "-c", script, file.c_str(), static_cast<char*>(nullptr));
            // Reached only if python3 could not be started. _exit leaves without running the test
            // program's exit handlers a second time in the child.
            _exit(127);
        }
        // While this process kept its own write end open, the read below would never see end of
        // file and would hang if the child died without printing.
        close(out[1]);
        char buffer[16] = {};
        // Reading one byte less than the zeroed buffer holds leaves a terminator for the string
        // comparison.
        m_locked = m_pid > 0 && read(out[0], buffer, sizeof buffer - 1) > 0 && std::string(buffer) == "locked\n";
        close(out[0]);
    }
    ~LockHolder() { Stop(); }
    bool Locked() const { return m_locked; }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        // Waiting for the child's end matters: its locks are gone only then, and the caller opens
        // the store right after. Setting m_pid to -1 makes a second Stop, such as the one from the
        // destructor, do nothing.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

}  // namespace

TEST_F(PrefsTest, AbsentKeysReadAsZeroOrEmpty) {
    EXPECT_EQ(Preferences::GetInt("missing"), 0);
    EXPECT_EQ(Preferences::GetText("missing"), "");
    EXPECT_FALSE(Preferences::Has("missing"));
    Preferences::SetText("name", "x");
    EXPECT_EQ(Preferences::GetInt("name"), 0);  // a text read as an integer is absent, not garbage
    Preferences::SetInt("n", -7);
    EXPECT_EQ(Preferences::GetInt("n"), -7);
    Preferences::Delete("n");
    EXPECT_FALSE(Preferences::Has("n"));
}

TEST_F(PrefsTest, WriteSurvivesAKilledProcess) {
    // An SQLite connection must not be carried across fork, so the parent closes its own and the
    // child opens a fresh one.
    Preferences::Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Preferences::Open(file);
        Preferences::SetInt("highestArcadeModeScore", 321);
        // Quotes, a semicolon and SQL words show that a value is stored as data and not pasted
        // into a statement; the é checks that bytes beyond ASCII come back unchanged.
        Preferences::SetText("greeting", "héllo 'quoted'; DROP TABLE prefs;");
        raise(SIGKILL);  // no clean shutdown, no destructors
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Confirms that the child died from the signal; a normal exit would prove nothing about a
    // crash.
    ASSERT_TRUE(WIFSIGNALED(status));
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("highestArcadeModeScore"), 321);
    EXPECT_EQ(Preferences::GetText("greeting"), "héllo 'quoted'; DROP TABLE prefs;");
}

TEST_F(PrefsTest, CorruptStoreIsSetAsideAndAFreshOneStarts) {
    Preferences::Close();
    {
        std::ofstream out(file, std::ios::binary);
        out << "this is not a database, just some bytes that fill a page ";
        for (int i = 0; i < 200; ++i) out << "garbage";
    }
    std::vector<std::string> logged;
    Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("anything"), 0);
    Preferences::SetInt("after", 5);
    // The sink writes to a local vector, so it is removed before the ASSERT below, which may
    // return early and destroy that vector.
    Log::SetSink({});
    EXPECT_EQ(Preferences::GetInt("after"), 5);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("moved it to"), std::string::npos);
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) ++asideFiles;
    EXPECT_EQ(asideFiles, 1);
    // Opened again with no Close in between, so Open has to cope with a store that is already
    // open.
    Preferences::Open(file);  // the fresh store is a real one
    EXPECT_EQ(Preferences::GetInt("after"), 5);
}

TEST_F(PrefsTest, SetAsideCopiesNeverOverwriteEachOtherAndTakeTheirWalAlong) {
    Preferences::Close();
    CaptureLog();
    // Main file and -wal get different words, so the moved copies can be told apart by content,
    // whatever names they were given.
    WriteGarbage(file, "first garbage ");
    WriteGarbage(file + "-wal", "wal bytes ");
    Preferences::Open(file);
    Preferences::Close();
    WriteGarbage(file, "second garbage ");  // within the same second as the first
    Preferences::Open(file);
    std::map<std::string, std::string> byStart;  // first word of the content -> file name
    // Five characters are enough to tell them apart: "first", "secon" and "wal b".
    for (const std::string& name : AsideFiles()) byStart[ReadAll(dir / name).substr(0, 5)] = name;
    ASSERT_TRUE(byStart.count("first") && byStart.count("secon") && byStart.count("wal b"))
        << testing::PrintToString(AsideFiles());
    // SQLite finds a log by the main file's name plus "-wal", so the pair stays usable only if
    // both are renamed alike.
    EXPECT_EQ(byStart["wal b"], byStart["first"] + "-wal");
    EXPECT_NE(byStart["secon"], byStart["first"]);
    EXPECT_TRUE(Preferences::Persistent());
}

TEST_F(PrefsTest, StoreLockedByAnotherProcessIsLeftAlone) {
    Preferences::SetInt("highestArcadeModeScore", 321);
    Preferences::Close();
    // Must come after Close, or this process's own connection would stand in the way of the
    // exclusive lock.
    LockHolder holder(file);
    ASSERT_TRUE(holder.Locked()) << "python3 with sqlite3 is needed to hold the lock";
    CaptureLog();
    Preferences::Open(file);
    // The store could not be had, so this session lives in memory: reads and writes work, but
    // nothing reaches the file.
    EXPECT_FALSE(Preferences::Persistent());
    Preferences::SetInt("inMemory", 1);
    EXPECT_EQ(Preferences::GetInt("inMemory"), 1);
    holder.Stop();
    EXPECT_TRUE(AsideFiles().empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("locked by another process"), std::string::npos) << logged[0];
    EXPECT_EQ(logged[0].find("moved"), std::string::npos) << logged[0];

    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("highestArcadeModeScore"), 321);
    EXPECT_EQ(Preferences::GetInt("other"), 77) << "the other process's committed write is kept";
    // Values from the in-memory session are dropped on the next Open, not merged into the file.
    EXPECT_EQ(Preferences::GetInt("inMemory"), 0);
}

TEST_F(PrefsTest, WalThatIsAFolderLeavesTheStoreAlone) {
    Preferences::SetInt("highestClassicModeScore", 12);
    Preferences::Close();
    // A folder under the log's name keeps SQLite from opening its write-ahead log although the
    // main file is intact. That must not be taken for a corrupt store.
    fs::create_directory(file + "-wal");
    CaptureLog();
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("highestClassicModeScore"), 12) << "read past the broken -wal";
    EXPECT_FALSE(Preferences::Persistent());
    EXPECT_TRUE(AsideFiles().empty());
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged[0].find("cannot open"), std::string::npos) << logged[0];
    // fs::remove deletes the folder because it is empty; with the obstacle gone the same file
    // opens as a lasting store again.
    fs::remove(file + "-wal");
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetInt("highestClassicModeScore"), 12);
    EXPECT_TRUE(Preferences::Persistent());
}

TEST(PrefsDiskTest, FullOrReadOnlyDiskKeepsTheStoreAndItsScores) {
    struct Case {
        const char* name;
        const char* logged;
    };
    for (const Case& c : {Case{"full", "disk full"}, Case{"read-only", "read-only"}}) {
        SCOPED_TRACE(c.name);
        testsupport::SmallDisk disk;
        // GTEST_SKIP returns from the whole test, so a machine that cannot provide the small disk
        // skips the remaining case too.
        if (!disk.Ready()) GTEST_SKIP() << disk.Why();
        const std::string file = disk.Folder() + "/prefs.sqlite";
        Preferences::Open(file);
        // The score is written while the disk still has room and is writable; 44 is what must
        // survive both cases.
        Preferences::SetInt("highestRelaxModeScore", 44);
        Preferences::Close();
        if (std::string_view(c.name) == "full")
            disk.Fill();
        else
            ASSERT_TRUE(disk.MakeReadOnly());
        std::vector<std::string> logged;
        Log::SetSink([&](Log::Level, std::string_view line) { logged.emplace_back(line); });
        Preferences::Open(file);
        const int score = Preferences::GetInt("highestRelaxModeScore");
        // This write reaches memory only, which is why the last check of the round still expects
        // 44 and not 45.
        Preferences::SetInt("highestRelaxModeScore", 45);
        Log::SetSink({});
        EXPECT_EQ(score, 44);
        EXPECT_FALSE(Preferences::Persistent());
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged[0].find(c.logged), std::string::npos) << logged[0];
        Preferences::Close();
        // Both calls run whichever case it was, so the final Open finds a disk with room that can
        // be written.
        disk.Unfill();
        disk.MakeWritable();
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(disk.Folder()))
            aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
        EXPECT_EQ(aside, 0);
        Preferences::Open(file);
        EXPECT_EQ(Preferences::GetInt("highestRelaxModeScore"), 44) << "the write in memory was not kept";
        // The disk belongs to this round of the loop, so the store on it is closed before the disk
        // object is destroyed.
        Preferences::Close();
    }
}

TEST_F(PrefsTest, UpdateAppliesEachKindOnTheStoredValue) {
    Preferences::SetInt("best", 50);
    Preferences::SetInt("exp", 1000);
    Preferences::SetInt("big", 2147483600);
    Preferences::SetText("word", "text");
    using Kind = Preferences::IntChange::Kind;
    // The changes apply in order, and a later one sees the result of an earlier one on the same
    // key: exp goes 1000 + 35 = 1035, then + 5 = 1040. 2147483600 + 1000 would overflow an int and
    // stops at 2147483647. The text under "word" counts as 0, so adding 3 gives 3.
    Preferences::IntChange changes[] = {
        {"best", Kind::Max, 40}, {"exp", Kind::Add, 35},   {"big", Kind::Add, 1000},
        {"new", Kind::Max, 7},   {"word", Kind::Add, 3},   {"exp", Kind::Add, 5},
        {"set", Kind::Set, -2},     {"absent", Kind::Max, 0},
    };
    ASSERT_TRUE(Preferences::Update(changes));
    const int expected[] = {50, 1035, 2147483647, 7, 3, 1040, -2, 0};
    for (size_t i = 0; i < std::size(changes); ++i) EXPECT_EQ(changes[i].result, expected[i]) << changes[i].key;
    EXPECT_FALSE(Preferences::Has("absent")) << "a best that beats nothing is not written";
    Preferences::Open(file);
    EXPECT_FALSE(Preferences::Has("absent"));
    EXPECT_EQ(Preferences::GetInt("best"), 50);
    EXPECT_EQ(Preferences::GetInt("exp"), 1040);
    EXPECT_EQ(Preferences::GetInt("big"), 2147483647);
}

TEST_F(PrefsTest, UpdatesFromProcessesSharingTheStoreAllCount) {
    Preferences::SetInt("playerExperience", 0);
    // Closed before the forks so that no child inherits an open connection; the children open
    // their own.
    Preferences::Close();
    constexpr int kProcesses = 4, kRounds = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Preferences::Open(file);
            bool ok = true;
            for (int r = 0; r < kRounds; ++r) {
                Preferences::IntChange change[] = {{"playerExperience", Preferences::IntChange::Kind::Add, 3}};
                // Update stands left of &&, so it still runs after an earlier failure. Reading and
                // writing must be one step across processes: if two of them both read 30 and wrote
                // 33, one addition of 3 would be lost.
                ok = Preferences::Update(change) && ok;
            }
            Preferences::Close();
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child cannot report through its copy of the test framework, so its exit code carries
        // the result.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Preferences::Open(file);
    // 4 processes times 40 rounds times 3 is 480; any lost update leaves less.
    EXPECT_EQ(Preferences::GetInt("playerExperience"), kProcesses * kRounds * 3);
}

// Keys come and go (deleted, all deleted, added again with other lengths and kinds): every read
// answers for its own key, in memory and after reopening.
TEST_F(PrefsTest, KeysAddedAgainAfterDeletesReadTheirOwnValues) {
    // Key lengths vary with i: key(1) has 12 x's at its end, key(6) has 72 and key(7) none. Space
    // freed by a deleted key is thus rarely the right size for the next one.
    auto key = [](int i) { return "key" + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 12, 'x'); };
    for (int i = 0; i < 40; ++i) Preferences::SetInt(key(i), i);
    for (int i = 0; i < 40; i += 2) Preferences::Delete(key(i));
    for (int i = 100; i < 150; ++i) Preferences::SetText(key(i), std::string(static_cast<size_t>(i % 5) * 20, 't'));
    using Kind = Preferences::IntChange::Kind;
    const std::string added = key(200), one = key(1), text = key(101);
    // One change for a new key, one for a surviving integer and one for a key holding text, which
    // counts as absent, so Max 9 gives 9.
    Preferences::IntChange changes[] = {{added, Kind::Add, 5}, {one, Kind::Set, -1}, {text, Kind::Max, 9}};
    ASSERT_TRUE(Preferences::Update(changes));
    // The first pass reads the state as the calls left it, the second reads it back from the file.
    for (bool reopened : {false, true}) {
        if (reopened) Preferences::Open(file);
        for (int i = 0; i < 40; ++i) {
            if (i % 2 == 0) EXPECT_FALSE(Preferences::Has(key(i))) << key(i);
            else EXPECT_EQ(Preferences::GetInt(key(i)), i == 1 ? -1 : i) << key(i);
        }
        for (int i = 100; i < 150; ++i) {
            if (i == 101) EXPECT_EQ(Preferences::GetInt(key(i)), 9) << "a text under a key counts as absent";
            else EXPECT_EQ(Preferences::GetText(key(i)), std::string(static_cast<size_t>(i % 5) * 20, 't')) << key(i);
        }
        EXPECT_EQ(Preferences::GetInt(key(200)), 5);
    }
    Preferences::DeleteAll();
    EXPECT_FALSE(Preferences::Has(key(1)));
    Preferences::SetText(key(3), "again");
    Preferences::SetInt(key(5), 55);
    // The text replaces the integer 55 under the same key, so GetInt below must give 0 and not the
    // old number.
    Preferences::SetText(key(5), "now text");
    Preferences::Open(file);
    EXPECT_EQ(Preferences::GetText(key(3)), "again");
    EXPECT_EQ(Preferences::GetText(key(5)), "now text");
    EXPECT_EQ(Preferences::GetInt(key(5)), 0);
    EXPECT_FALSE(Preferences::Has(key(7)));
}
