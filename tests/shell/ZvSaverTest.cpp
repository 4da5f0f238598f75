/*
 * Checks that a record written by ZvSaver comes back unchanged, and that a damaged, foreign or
 * unreadable file gives no record instead of a wrong one. A record passes through JSON, then
 * encryption under a pass phrase with a random salt, then Base64, and lands in zv_savedata plus an
 * optional suffix. Tests enter this path at different stages: whole records through Save and Load,
 * text through Encrypt and TryDecrypt, or raw bytes through WriteFile. Most failure cases also
 * count the log lines, so they clear the log just before the call. Two tests fork a child process
 * to check the file across processes and after a kill.
 */
#include "shell/ZvSaver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "shell/SaveData.h"
#include "tests/support/DataFolder.h"
#include "tests/support/LogCapture.h"

namespace {

namespace fs = std::filesystem;

// Made outside this code base (PBKDF2 from Python's hashlib, DES-CBC from the openssl tool) with
// the pass phrase "brindlemoat" and the salt 1f8b3ac4d09e5572.
constexpr const char* kForeignPassPhrase = "brindlemoat";
// Shows that the format itself is right; a round trip alone would also pass if both directions
// shared the same mistake.
constexpr const char* kForeignText =
    "H4s6xNCeVXJ/WX2lKAA5QF+kdtLOOwgILZF518KehKuywnyd7pWvkF2bxXabFDDx4ViYO209uog=";
// Compared as text, so the order of the members and the absence of spaces count too.
constexpr const char* kForeignJson = R"({"m_videoCount":3,"m_friends":["u1","u2"]})";
// Padding always adds at least one byte, so even an empty text has one eight-byte block after the
// eight-byte salt.
constexpr const char* kForeignEmpty = "H4s6xNCeVXIuI0g0SyeSsA==";

// Friends must match in order as well as in content.
bool operator==(const SaveData& a, const SaveData& b) {
    return a.m_videoCount == b.m_videoCount && a.m_friends == b.m_friends;
}

SaveData Record(int videoCount, std::vector<std::string> friends) {
    SaveData data;
    data.m_videoCount = videoCount;
    data.m_friends = std::move(friends);
    return data;
}

// A private data folder and a captured log for each test.
class ZvSaverTest : public ::testing::Test {
protected:
    // Runs after each test of the fixture and looks through the lines captured by then, so the
    // rule that the pass phrase stays out of the log needs no check of its own in the tests.
    void TearDown() override {
        const std::string& passPhrase = Zv::BuildSettings::Get().savePassPhrase;
        for (const std::string& line : m_log) {
            EXPECT_EQ(std::string::npos, line.find(passPhrase)) << "the pass phrase was logged";
        }
    }

    // Has to build the name the way ZvSaver does, or the tests would write and read a different
    // file.
    std::string SavePath(const std::string& extend = "") const { return m_folder + "/zv_savedata" + extend; }

    // Replaces the whole file, and binary mode keeps the bytes as given.
    void WriteFile(const std::string& text, const std::string& extend = "") const {
        std::ofstream(SavePath(extend), std::ios::binary) << text;
    }

    // A file that cannot be opened reads as an empty string.
    std::string ReadFile(const std::string& extend = "") const {
        std::ifstream in(SavePath(extend), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    static const std::string& PassPhrase() { return Zv::BuildSettings::Get().savePassPhrase; }

    // The order matters here: m_folder is built from m_dataFolder, and m_log refers into
    // m_capture.
    testsupport::DataFolder m_dataFolder{"zvsaver-"};
    const std::string m_folder = m_dataFolder.String();
    testsupport::LogCapture m_capture{std::nullopt};
    std::vector<std::string>& m_log = m_capture.lines;
};

TEST_F(ZvSaverTest, SavesAndLoadsRecordsPerSuffix) {
    EXPECT_FALSE(ZvSaver::IsExists());
    // Holds a letter outside ASCII and an empty id, both of which must survive the trip through
    // JSON.
    const SaveData plain = Record(7, {"alpha", "b\xC3\xA9ta", ""});
    const SaveData slot = Record(1, {"x"});

    // Set beforehand so that the check after the save shows the save clearing it.
    ZvSaver::SetDirty(true);
    ASSERT_TRUE(ZvSaver::Save(plain));
    EXPECT_FALSE(ZvSaver::IsDirty());
    ASSERT_TRUE(ZvSaver::Save(slot, "_slot2"));

    EXPECT_TRUE(ZvSaver::IsExists());
    EXPECT_TRUE(ZvSaver::IsExists("_slot2"));
    EXPECT_FALSE(ZvSaver::IsExists("_slot3"));
    std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == plain);
    loaded = ZvSaver::Load<SaveData>("_slot2");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == slot);

    // Replacing leaves no temporary files behind.
    ASSERT_TRUE(ZvSaver::Save(Record(2, {})));
    std::vector<std::string> names = FolderEntries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"zv_savedata", "zv_savedata_slot2"}), names);
}

// The whole file must match, so a trailing line break would fail. A length divisible by four means
// the Base64 padding is complete.
TEST_F(ZvSaverTest, FileIsOneLineOfBase64OverTheJsonRecord) {
    ASSERT_TRUE(ZvSaver::Save(SaveData()));
    const std::string text = ReadFile();
    EXPECT_TRUE(std::regex_match(text, std::regex("[A-Za-z0-9+/]+={0,2}"))) << text;
    EXPECT_EQ(0u, text.size() % 4);

    std::string json;
    ASSERT_TRUE(ZvSaver::TryDecrypt(text, PassPhrase(), json));
    EXPECT_EQ(R"({"m_videoCount":0,"m_friends":[]})", json);

    // GetStringData gives the same kind of encrypted text as the file, but without writing one.
    ASSERT_TRUE(ZvSaver::TryDecrypt(ZvSaver::GetStringData(Record(3, {"u1", "u2"})), PassPhrase(), json));
    EXPECT_EQ(kForeignJson, json);
}

TEST_F(ZvSaverTest, TwoSavesOfOneRecordDifferAndBothLoad) {
    const SaveData record = Record(4, {"a"});
    ASSERT_TRUE(ZvSaver::Save(record));
    const std::string first = ReadFile();
    ASSERT_TRUE(ZvSaver::Save(record));
    const std::string second = ReadFile();
    EXPECT_NE(first, second);
    // Ten Base64 characters carry 60 bits, which all lie within the 64-bit salt at the front.
    EXPECT_NE(first.substr(0, 10), second.substr(0, 10));  // a fresh salt, not just a fresh tail

    for (const std::string& text : {first, second}) {
        // The second save replaced the first text, so each is written back before loading.
        WriteFile(text);
        const std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(*loaded == record);
    }
}

TEST_F(ZvSaverTest, ReadsTextEncryptedByAnIndependentImplementation) {
    // Filled beforehand to show that the output is replaced on success and, further down, emptied
    // on failure.
    std::string plain = "left over";
    ASSERT_TRUE(ZvSaver::TryDecrypt(kForeignText, kForeignPassPhrase, plain));
    EXPECT_EQ(kForeignJson, plain);
    ASSERT_TRUE(ZvSaver::TryDecrypt(kForeignEmpty, kForeignPassPhrase, plain));
    EXPECT_EQ("", plain);

    // This pass phrase differs from the right one in its last letter only.
    EXPECT_FALSE(ZvSaver::TryDecrypt(kForeignText, "brindlemoau", plain));
    EXPECT_EQ("", plain);
}

TEST_F(ZvSaverTest, EncryptRoundTripsAnyTextAndRefusesAnEmptyPassword) {
    // The lengths sit around the eight-byte DES block: 7 bytes leave room for one byte of padding,
    // while 8 bytes need a whole extra block.
    for (const std::string& text : {std::string(), std::string("1234567"), std::string("12345678"),
                                    std::string(1000, 'z'), std::string("\xE2\x82\xAC")}) {
        std::string back;
        ASSERT_TRUE(ZvSaver::TryDecrypt(ZvSaver::Encrypt(text, "pw"), "pw", back)) << text.size();
        EXPECT_EQ(text, back);
    }
    EXPECT_EQ("", ZvSaver::Encrypt("text", ""));
    // One line in total also means that the round trips above logged nothing.
    ASSERT_EQ(1u, m_log.size());
    EXPECT_NE(std::string::npos, m_log[0].find("password NULL"));
}

TEST_F(ZvSaverTest, TryDecryptRefusesBadTextWithOneLogLine) {
    // Base64 of the salt with one, or a not-whole number of, cipher blocks that never came from Encrypt.
    const std::string saltOnly = "H4s6xNCeVXI=";
    // Twenty characters are 15 bytes: eight of salt and seven more, one short of a cipher block.
    const std::string sevenBytes = "H4s6xNCeVXIuI0g0SyeS";
    struct Case {
        const char* name;
        std::string text, password;
    };
    const Case cases[] = {
        {"empty", "", kForeignPassPhrase},
        {"empty password", kForeignText, ""},
        {"not Base64", "this is not base64!", kForeignPassPhrase},
        {"missing padding", std::string(kForeignText).substr(0, std::string(kForeignText).size() - 1),
         kForeignPassPhrase},
        {"shorter than the salt", "QUJD", kForeignPassPhrase},
        {"salt only", saltOnly, kForeignPassPhrase},
        {"not whole blocks", sevenBytes, kForeignPassPhrase},
        {"wrong pass phrase", kForeignText, "x"},
    };
    for (const Case& c : cases) {
        m_log.clear();
        // Filled again in each round, so every case has to empty the output itself.
        std::string plain = "left over";
        EXPECT_FALSE(ZvSaver::TryDecrypt(c.text, c.password, plain)) << c.name;
        EXPECT_EQ("", plain) << c.name;
        EXPECT_EQ(1u, m_log.size()) << c.name;
    }
}

TEST_F(ZvSaverTest, AnyOneCharacterChangeToTheFileIsRejected) {
    const std::string original = kForeignText;
    // Load uses the pass phrase of the build, so the foreign text can serve as a save file only
    // when the two are equal.
    if (PassPhrase() != kForeignPassPhrase) GTEST_SKIP() << "the fixture needs the built-in pass phrase";
    for (size_t i = 0; i < original.size(); ++i) {
        std::string changed = original;
        // An A turns into B and anything else into A, so the text differs at each position, the
        // closing padding sign included.
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        WriteFile(changed);
        m_log.clear();
        EXPECT_FALSE(ZvSaver::Load<SaveData>()) << "change at " << i;
        EXPECT_EQ(1u, m_log.size()) << "change at " << i;
    }
    // The unchanged text must load, which shows that the refusals came from the changed character.
    WriteFile(original);
    const std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(3, {"u1", "u2"}));
}

TEST_F(ZvSaverTest, LoadFallsBackOnBadFilesWithOneLogLine) {
    // Encrypts properly with the build's pass phrase, so these cases get past decryption and fail
    // on their content.
    const auto encrypted = [](const char* json) { return ZvSaver::Encrypt(json, PassPhrase()); };
    struct Case {
        const char* name;
        std::string fileText;
    };
    // The truncated text keeps 12 characters, nine bytes, which is the salt and one more. The
    // largest count is 2^64 - 1, which would turn into -1 if simply cut down to an int. The too
    // large text is four characters over 4 MiB, a multiple of four made of valid Base64 letters,
    // so its form is not at fault.
    const Case cases[] = {
        {"empty file", ""},
        {"not Base64", "\x01\x02 garbage"},
        {"truncated", encrypted(R"({"m_videoCount":1})").substr(0, 12)},
        {"not JSON", encrypted("videoCount=3")},
        {"not an object", encrypted("[1,2]")},
        {"count is text", encrypted(R"({"m_videoCount":"3"})")},
        {"count is fractional", encrypted(R"({"m_videoCount":1.5})")},
        {"count out of range", encrypted(R"({"m_videoCount":99999999999})")},
        {"count far out of range", encrypted(R"({"m_videoCount":18446744073709551615})")},
        {"friends not a list", encrypted(R"({"m_friends":"u1"})")},
        {"friend not text", encrypted(R"({"m_friends":["u1",2]})")},
        {"too large", std::string((4 << 20) + 4, 'A')},
    };
    for (const Case& c : cases) {
        WriteFile(c.fileText);
        m_log.clear();
        EXPECT_FALSE(ZvSaver::Load<SaveData>()) << c.name;
        EXPECT_EQ(1u, m_log.size()) << c.name;
    }

    fs::remove(SavePath());
    // The path now exists but is no regular file, so both loading and saving must fail.
    fs::create_directory(SavePath());
    m_log.clear();
    EXPECT_FALSE(ZvSaver::Load<SaveData>()) << "a folder in the file's place";
    EXPECT_EQ(1u, m_log.size());
    EXPECT_FALSE(ZvSaver::Save(SaveData())) << "a folder in the file's place";
}

TEST_F(ZvSaverTest, MissingFileIsTheFirstStartAndMissingMembersKeepDefaults) {
    // An absent file also gives no record, but it is logged as a first start and not as an error.
    EXPECT_FALSE(ZvSaver::Load<SaveData>());
    ASSERT_EQ(1u, m_log.size());
    EXPECT_EQ("First load game m_data!", m_log[0]);

    // A member missing from the JSON keeps its default, and an unknown one such as extra is
    // ignored, so records with fewer or more members still load.
    WriteFile(ZvSaver::Encrypt(R"({"m_videoCount":5})", PassPhrase()));
    std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(5, {}));

    WriteFile(ZvSaver::Encrypt(R"({"m_friends":["q"],"extra":true})", PassPhrase()));
    loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(0, {"q"}));
}

TEST_F(ZvSaverTest, RefusesSuffixesThatLeaveTheDataFolder) {
    ZvSaver::SetDirty(true);
    // The length of 3 is given because the last text contains a zero byte; without it the string
    // would end after the a.
    for (const std::string& extend : {std::string("/../escaped"), std::string("sub/file"), std::string("a\0b", 3)}) {
        m_log.clear();
        EXPECT_FALSE(ZvSaver::Save(SaveData(), extend));
        EXPECT_FALSE(ZvSaver::Load<SaveData>(extend));
        EXPECT_FALSE(ZvSaver::IsExists(extend));
        EXPECT_EQ(3u, m_log.size());  // one per call
    }
    // A refused save must leave the flag set, since the data has still not been stored.
    EXPECT_TRUE(ZvSaver::IsDirty());
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_FALSE(fs::exists(fs::path(m_folder).parent_path() / "escaped"));
}

TEST_F(ZvSaverTest, RecordUnsupportedByJsonIsNotSaved) {
    ASSERT_TRUE(ZvSaver::Save(Record(1, {"kept"})));
    m_log.clear();
    // The byte FF never occurs in UTF-8, so the record cannot become JSON. The save has to fail
    // before it touches the file, which still holds the earlier record.
    EXPECT_FALSE(ZvSaver::Save(Record(2, {"\xFF not UTF-8"})));
    EXPECT_EQ("", ZvSaver::GetStringData(Record(2, {"\xFF"})));
    EXPECT_EQ(2u, m_log.size());
    const std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(1, {"kept"}));
}

TEST_F(ZvSaverTest, ReadsAFileWrittenByAnotherProcess) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither goes on with the remaining tests nor runs the
    // exit handlers and flushes the output buffers copied from the parent.
    if (child == 0) _exit(ZvSaver::Save(Record(9, {"from", "child"})) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(9, {"from", "child"}));
}

TEST_F(ZvSaverTest, KillingAProcessMidSaveNeverLeavesABrokenFile) {
    const SaveData a = Record(1, {"a"});
    // Much longer than the other record, so a save takes more time and a file mixed from both
    // would not load as either.
    const SaveData b = Record(2, std::vector<std::string>(200, "a friend with a long id"));
    ASSERT_TRUE(ZvSaver::Save(a));
    std::mt19937 random(12345);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no end, so the child never gets back into the test code; only the
            // signal stops it.
            for (int i = 0;; ++i) ZvSaver::Save(i % 2 ? a : b);
        }
        // Waits between 500 and 3499 microseconds, so that the kills land at different points of a
        // save.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 3000));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so that nothing writes while the file is loaded.
        waitpid(child, nullptr, 0);

        m_log.clear();
        const std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
        ASSERT_TRUE(loaded) << "round " << round << ": " << (m_log.empty() ? "" : m_log[0]);
        // Either record is right, as the kill may come before or after a replacement.
        EXPECT_TRUE(*loaded == a || *loaded == b) << "round " << round;
    }
}

TEST(SaveData, StartsEmptyAndResets) {
    SaveData data;
    EXPECT_EQ(0, data.m_videoCount);
    EXPECT_TRUE(data.m_friends.empty());
    data.m_videoCount = 3;
    data.m_friends = {"x"};
    data.Reset();
    EXPECT_EQ(0, data.m_videoCount);
    EXPECT_TRUE(data.m_friends.empty());
}

TEST_F(ZvSaverTest, AddFriendSavesOnlyNewIds) {
    SaveData data;
    EXPECT_TRUE(data.AddFriend("u1", false));
    std::optional<SaveData> loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(0, {"u1"}));

    // With the file gone, any save would show up as a new one.
    fs::remove(SavePath());
    EXPECT_FALSE(data.AddFriend("u1", true));
    EXPECT_FALSE(ZvSaver::IsExists()) << "a known id must not save";
    EXPECT_EQ(std::vector<std::string>{"u1"}, data.m_friends);

    // Both ids must be in the file, as a save writes the whole record and not just the new id.
    EXPECT_TRUE(data.AddFriend("u2", true));
    loaded = ZvSaver::Load<SaveData>();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == Record(0, {"u1", "u2"}));
}

}  // namespace
