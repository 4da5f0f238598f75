// The localizer's table: what the packaged tag file resource puts in it, in both table modes, and
// the one-localizer-per-run rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/Assets.h"

namespace {

namespace fs = std::filesystem;

// A resource folder of its own per test, with the menu text as given.
class Localizer : public ::testing::Test {
protected:
    // The resource folder is a process-wide setting, so the old one is saved for TearDown. The
    // process id keeps test processes running side by side apart; tests within one process share
    // the name, so leftovers are removed first.
    void SetUp() override {
        m_saved = engine::Assets::Folder();
        m_folder = fs::path(::testing::TempDir()) / ("localizer_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "Text/Eng");
        engine::Assets::SetFolder(m_folder.string());
    }
    // Folder and table mode outlive a test. Tests that look into m_dTags without choosing a mode
    // rely on the dictionary being switched back on here.
    void TearDown() override {
        engine::Assets::SetFolder(m_saved);
        theLocalizer::SetUseDictionary(true);
        fs::remove_all(m_folder);
    }
    // The path has no extension, as in the calls to Add. Binary mode writes line ends exactly as
    // given, and the folder must already exist.
    void WriteResource(const std::string& path, const std::string& text) {
        std::ofstream(m_folder / (path + ".txt"), std::ios::binary) << text;
    }
    void WriteMenu(const std::string& text) { WriteResource("Text/Eng/Menu", text); }

    // Made before SetUp and destroyed after TearDown, so each test starts with an engine of its
    // own.
    engine::Engine m_engine;
    fs::path m_folder;
    std::string m_saved;
};

class LocalizerModes : public Localizer, public ::testing::WithParamInterface<bool> {};

TEST_P(LocalizerModes, TableFromTheMenuResource) {
    // The mode is chosen before Initialize, so loading fills the chosen table directly and the
    // other one can be checked for being empty.
    theLocalizer::SetUseDictionary(GetParam());
    WriteMenu(
        "Menu\n"
        "{\n"
        "    MB_OK \"OK\"\n"
        "    MB_YES \"Yes\"\n"
        "    MB_OK \"Fine\"\n"
        "    TWO_LINES \"first\\nsecond\"\n"
        "    mb_no \"lower-case key\"\n"
        "    SPECIAL \"a # b // c\"\n"
        "    BARE Word\n"
        "    EXTRA \"kept\" \"ignored\"\n"
        "    NO_VALUE\n"
        "    Nested\n"
        "    {\n"
        "        MB_CANCEL \"inside\"\n"
        "    }\n"
        "}\n");
    theLocalizer::Initialize();
    ASSERT_TRUE(theLocalizer::I);
    const theLocalizer& loc = *theLocalizer::I;

    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"MB_OK", "Fine"},  // a key met twice keeps its last text
        {"MB_YES", "Yes"},
        {"TWO_LINES", "first\nsecond"},
        {"MB_NO", ""},  // keys are case-sensitive
        {"mb_no", "lower-case key"},
        {"SPECIAL", "a # b // c"},
        {"BARE", "Word"},
        {"EXTRA", "kept"},
        {"NO_VALUE", ""},
        {"MB_CANCEL", ""},  // lines of nested directories are not in the table
        {"Nested", ""},
        {"ABSENT", ""},
    };
    // Each key is read both from the instance and through the static Text, which must agree. An
    // absent key and a key without a value both give an empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(loc.GetText(c.key), c.text);
        EXPECT_EQ(theLocalizer::Text(c.key), c.text);
    }
    // The check is on the idle table: m_hTags when the parameter is true, m_dTags when it is
    // false.
    EXPECT_EQ(GetParam() ? loc.m_hTags.size() : loc.m_dTags.size(), 0u) << "only the active table is filled";
}

INSTANTIATE_TEST_SUITE_P(Tables, LocalizerModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dictionary" : "HashTable"; });

TEST_F(Localizer, AddReportsWhetherItAddedAndAddsNothingFromABadResource) {
    // An empty menu leaves the table empty, so the size of 1 at the end counts just the pair from
    // Good.
    WriteMenu("Menu\n{\n}\n");
    theLocalizer::Initialize();
    theLocalizer& loc = *theLocalizer::I;

    WriteResource("Good", "Good\n{\n    A \"a\"\n}\n");
    WriteResource("Empty", "Empty\n{\n    Sub\n    {\n        B \"b\"\n    }\n}\n");
    // The line before the fault parses, but a broken file adds none of its lines.
    WriteResource("Broken", "Broken\n{\n    C \"c\"\n    Sub with three\n    {\n    }\n}\n");
    WriteResource("NoHeader", "{\n    D \"d\"\n}\n");
    struct Case {
        const char* file;
        bool added;
    };
    // Empty is well formed, but its one pair sits in a nested directory, so nothing is added and
    // Add gives false just as for a broken or missing file.
    for (const Case c : {Case{"Good", true}, Case{"Empty", false}, Case{"Broken", false}, Case{"Missing", false},
                        Case{"NoHeader", false}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(loc.Add(c.file, false), c.added);
    }
    EXPECT_EQ(loc.GetText("A"), "a");
    for (const char* key : {"B", "C", "D"}) EXPECT_EQ(loc.GetText(key), "") << key;
    // The size also catches a stray line stored under a key that the loop above does not ask for.
    EXPECT_EQ(loc.m_dTags.size(), 1u);
}

TEST_F(Localizer, AMissingMenuLeavesTheTableEmpty) {
    theLocalizer::Initialize();
    // The localizer exists even without its menu file, so lookups have an object to ask and give
    // empty strings.
    ASSERT_TRUE(theLocalizer::I);
    EXPECT_TRUE(theLocalizer::I->m_dTags.empty());
    EXPECT_EQ(theLocalizer::Text("MB_OK"), "");
}

TEST_F(Localizer, CollectingModeGathersPairsWithoutTouchingTheTable) {
    WriteMenu("Menu\n{\n}\n");
    WriteResource("Extra", "Extra\n{\n    A \"one\\ntwo\"\n    B\n}\n");
    theLocalizer::Initialize();
    theLocalizer& loc = *theLocalizer::I;
    // With true as second argument the pairs go to m_tempList in file order, and a key without a
    // value is kept with an empty text.
    EXPECT_TRUE(loc.Add("Extra", true));
    ASSERT_EQ(loc.m_tempList.size(), 2u);
    EXPECT_EQ(loc.m_tempList[0].m_tag, "A");
    EXPECT_EQ(loc.m_tempList[0].m_text, "one\\ntwo") << "the line break is made when a text is stored";
    EXPECT_EQ(loc.m_tempList[1].m_tag, "B");
    EXPECT_EQ(loc.m_tempList[1].m_text, "");
    EXPECT_EQ(loc.GetText("A"), "");
}

TEST_F(Localizer, OneLocalizerPerRun) {
    WriteMenu("Menu\n{\n    MB_OK \"OK\"\n}\n");
    theLocalizer::Initialize();
    theLocalizer::Initialize();
    m_engine.Frame();
    std::vector<engine::SceneObject*> named;
    for (const auto& o : m_engine.objects())
        if (o->name() == "theLocalizer") named.push_back(o.get());
    ASSERT_EQ(named.size(), 1u) << "the second Initialize finds the localizer";
    // Kept as a plain pointer to compare identity later: the same localizer must still be in
    // charge after another one appears.
    theLocalizer* first = theLocalizer::I.Get();

    // A localizer placed in a later scene gives way, even when that scene's menu differs.
    WriteMenu("Menu\n{\n    MB_OK \"Later\"\n}\n");
    const engine::Ref<engine::SceneObject> later = &engine::CreateObject("LaterLocalizer");
    later->Add<theLocalizer>();
    // The newcomer's removal is complete only after a frame, so the Ref is checked after it. The
    // text OK instead of Later shows that the first table was not reloaded.
    m_engine.Frame();
    EXPECT_FALSE(later) << "destroyed itself";
    EXPECT_EQ(theLocalizer::I.Get(), first);
    EXPECT_EQ(theLocalizer::Text("MB_OK"), "OK");
}

TEST_F(Localizer, SwitchingTheTableModeKeepsTheTexts) {
    WriteMenu("Menu\n{\n    MB_OK \"OK\"\n}\n");
    theLocalizer::Initialize();
    // The switch comes after loading, so the pairs must be carried over to the other table.
    theLocalizer::SetUseDictionary(false);
    EXPECT_EQ(theLocalizer::Text("MB_OK"), "OK");
    theLocalizer::I->AddText("MB_NO", "No");
    // Switching back must bring along MB_NO, added while the hash table was active, and leave that
    // table empty.
    theLocalizer::SetUseDictionary(true);
    EXPECT_EQ(theLocalizer::Text("MB_OK"), "OK");
    EXPECT_EQ(theLocalizer::Text("MB_NO"), "No");
    EXPECT_TRUE(theLocalizer::I->m_hTags.empty());
}

TEST(PackagedMenu, HoldsEveryButtonCaptionAndThePageTexts) {
    // This test has no fixture, so it saves and restores the folder itself. The source path comes
    // from a macro that the build must define.
    const std::string saved = engine::Assets::Folder();
    engine::Assets::SetFolder(std::string(POMVANDER_SOURCE_DIR) + "/content/resources");
    engine::Engine engine;
    theLocalizer::Initialize();
    // The menu has been read into the table by now, so the lookups below no longer need the
    // folder.
    engine::Assets::SetFolder(saved);

    // A lookup gives an empty string for an unknown key, so this one check finds both missing and
    // blank entries.
    for (const char* key : {"MB_YES", "MB_NO", "MB_OK", "MB_CANCEL", "MB_QUIT", "MB_CONTINUE", "MB_RETRY", "MB_LATER",
                            "MB_RATE", "MB_WATCH", "PAUSE_RESUME", "PAUSE_REPLAY", "PAUSE_HOME", "HOME_RATE", "RATE_MESSAGE"})
        EXPECT_NE(theLocalizer::Text(key), "") << key;
    // Texts the game shows verbatim.
    EXPECT_EQ(theLocalizer::Text("PAUSE_TITLE"), "PAUSED");
    EXPECT_EQ(theLocalizer::Text("GAMEOVER_TITLE"), "GAMEOVER");
    EXPECT_EQ(theLocalizer::Text("ADS_NOT_AVAILABLE"), "ADS NOT AVAILABLE!");
}

}  // namespace
