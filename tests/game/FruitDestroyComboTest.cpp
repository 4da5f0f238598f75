/*
 * Checks the combo bonus, the display that announces it and the texts that open a round. Each
 * recorded cut raises the count of the current time window, and from the third cut on the count is
 * paid as a bonus, shown as a number and animated. The window runs down by itself in the frames
 * between cuts, so a test decides which window a cut falls into by how many frames it steps. The
 * display must exist and one frame must have run before cuts are recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Renderers.h"
#include "engine/ui/UI.h"
#include "game/FruitDestroyCombo.h"
#include "game/GenericUIElementFade.h"
#include "tests/support/SliceWorld.h"

using engine::Vector3;
using slicetest::SliceWorld;

namespace {

/// The combo display of a mode scene: a stretched group holding the number text, and two
/// anchors, left and right above the arena.
struct ComboDisplay {
    FruitDestroyCombo* combo = nullptr;
    engine::ui::Text* number = nullptr;
    engine::ui::CanvasGroup* group = nullptr;
    engine::Animator* anim = nullptr;
    engine::ui::UIRect* rect = nullptr;
    engine::SceneObject* leftAnchor = nullptr;
    engine::SceneObject* rightAnchor = nullptr;

    // The window length goes into comboAmountOfTime before the first frame. The same field then
    // holds the time still left, which is why tests below read it or set it to zero.
    explicit ComboDisplay(float window = 0.5f) {
        engine::Engine::ConstructionScope scope(engine::Engine::Current());
        auto& canvas = engine::CreateObject("ComboCanvasRoot");
        canvas.Add<engine::ui::Canvas>();
        auto& holder = engine::CreateObject("Combo", &canvas.transform());
        holder.SetTag(std::string(Tags::comboCanvasTag));
        holder.Add<engine::ui::UIRect>().Stretch();
        group = &holder.Add<engine::ui::CanvasGroup>();
        combo = &holder.Add<FruitDestroyCombo>();
        combo->comboAmountOfTime = window;
        auto& text = engine::CreateObject("ComboText", &holder.transform());
        text.SetTag(std::string(Tags::comboNumTag));
        rect = &text.Add<engine::ui::UIRect>();
        number = &text.Add<engine::ui::Text>();
        anim = &text.Add<engine::Animator>();
        anim->AddTrigger(Tags::comboAnimStringToHash, {0.5f, nullptr});
        // The anchors sit 20 units to either side at the same height, so the x of a cut decides
        // which one is nearer.
        for (float x : {-20.0f, 20.0f}) {
            auto& anchor = engine::CreateObject("Anchor");
            anchor.SetTag(std::string(Tags::comboTextLocations));
            anchor.transform().SetPosition({x, 10, 0});
            (x < 0 ? leftAnchor : rightAnchor) = &anchor;
        }
    }

    // Records cuts directly, with no fruit and no frame in between. The score therefore holds
    // nothing but the bonus, and the window cannot restart inside one call.
    void Cuts(int n, const Vector3& at = Vector3(0)) {
        for (int i = 0; i < n; ++i) combo->CheckTimeAndRecordFruit(at);
    }
};

int ScoreOf(GameModes mode) {
    switch (mode) {
        case GameModes::Classic: return GameVariables::ClassicModeScore;
        case GameModes::Arcade: return GameVariables::ArcadeModeScore;
        case GameModes::Relax: return GameVariables::RelaxModeScore;
    }
    // Reached for a value outside the enum; -1 matches no expected bonus, so such a case fails.
    return -1;
}

// The bonus is the total after all cuts of the row, not the payment for the last one. An empty
// shown text means that the display was never filled.
struct ComboCase {
    GameModes mode;
    int cuts;
    int bonus;
    const char* shown;
};

class ComboCounts : public ::testing::TestWithParam<ComboCase> {};

TEST_P(ComboCounts, BonusAndDisplayFollowTheCountOfTheWindow) {
    SliceWorld world;
    slicetest::StandInRound(GetParam().mode);
    ComboDisplay display;
    world.engine.Frame();
    display.Cuts(GetParam().cuts);
    EXPECT_EQ(ScoreOf(GetParam().mode), GetParam().bonus);
    EXPECT_EQ(display.number->text, GetParam().shown);
    // A state hash of 0 means that no trigger has fired, so the text animates exactly when a bonus
    // was paid.
    EXPECT_EQ(display.anim->CurrentStateHash() != 0, GetParam().bonus > 0);
}

// Each cut from the third to the ninth pays its own count: four cuts give 3 + 4 = 7, five give 12,
// nine give 3 + 4 + ... + 9 = 42. Later cuts pay nothing, so twelve cuts still give 42 and show 9.
INSTANTIATE_TEST_SUITE_P(Table, ComboCounts,
                         ::testing::Values(ComboCase{GameModes::Classic, 1, 0, ""}, ComboCase{GameModes::Classic, 2, 0, ""},
                                           ComboCase{GameModes::Classic, 3, 3, "3"}, ComboCase{GameModes::Classic, 4, 7, "4"},
                                           ComboCase{GameModes::Classic, 9, 42, "9"}, ComboCase{GameModes::Classic, 12, 42, "9"},
                                           ComboCase{GameModes::Arcade, 3, 3, "3"}, ComboCase{GameModes::Relax, 5, 12, "5"}));

// Past its end the window no longer counts, but until it restarts a count of 3..9 pays again.
TEST(FruitDestroyCombo, CutBetweenWindowEndAndRestartRepeatsTheBonus) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    ComboDisplay display;
    world.engine.Frame();
    display.Cuts(3);
    display.combo->comboAmountOfTime = 0;  // the window has just run out this frame
    display.Cuts(1);
    // The late cut leaves the count at 3 but pays for it once more, so the score is 3 + 3 = 6.
    EXPECT_EQ(display.combo->fruitDestroyedInTime, 3);
    EXPECT_EQ(GameVariables::ClassicModeScore, 6);
}

// The window runs on its own: two cuts 0.1 s apart fall into different windows when it
// restarts between them.
TEST(FruitDestroyCombo, WindowRestartsOnItsOwnSchedule) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    ComboDisplay display;
    world.engine.Frame();
    while (display.combo->comboAmountOfTime > 0.05f) world.engine.Frame();
    // At most 0.05 s of the window is left here, and the six frames that follow take 0.1 s, so the
    // restart falls between the two groups. The count ends at 1, where a single window would have
    // given 3.
    display.Cuts(2);
    world.engine.RunFrames(6);
    display.Cuts(1);
    EXPECT_EQ(display.combo->fruitDestroyedInTime, 1);
}

TEST(FruitDestroyCombo, DisplayFadesInAndOutFourSecondsAfterTheFirstOfItsSteps) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    ComboDisplay display(10);  // one long window, so two steps can lie 2 s apart
    world.engine.Frame();
    // These frames give a wrongly started fade time to show; the group has to stay at zero until
    // the first bonus.
    world.engine.RunFrames(40);
    EXPECT_EQ(display.group->alpha, 0);  // starts invisible
    display.Cuts(3);
    world.engine.RunFrames(40);
    EXPECT_GT(display.group->alpha, 0.9f);
    world.engine.RunFrames(80);  // 2 s after the first step
    // The fourth cut comes 120 frames, or 2 s, after the first step. If it restarted the four
    // seconds, the display would last until 6 s and still be visible at the 4.5 s check.
    display.Cuts(1);
    world.engine.RunFrames(110);  // 3.8 s
    EXPECT_GT(display.group->alpha, 0.9f);
    world.engine.RunFrames(40);  // 4.5 s: the first step's fade-out was not cancelled by the second
    EXPECT_EQ(display.group->alpha, 0);
    // Fading touches the group's alpha and leaves the last number in the text.
    EXPECT_EQ(display.number->text, "4");
}

TEST(FruitDestroyCombo, TextGoesToTheNearestAnchorAndSkipsMissingOnes) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Classic);
    ComboDisplay display;
    world.engine.Frame();
    engine::Destroy(*display.leftAnchor);
    // The frame lets the destruction take effect, so the combo meets an anchor that is really gone
    // when it looks for the nearest.
    world.engine.Frame();
    display.Cuts(3, {-19, 0, 0});  // nearer the destroyed anchor than the live one

    EXPECT_EQ(display.combo->selectedComboTextPoint.Get(), display.rightAnchor);
    const Vector3 v = world.camera->WorldToViewport(display.rightAnchor->transform().Position());
    const engine::Vector2 size = display.combo->comboRectParent->RectSize();
    // Viewport coordinates run from 0 to 1 while the offset is measured from the centre of the
    // parent, hence the half size taken off. With a width of 800, a viewport x of 0.75 gives 600 -
    // 400 = 200.
    EXPECT_NEAR(display.rect->offset.x, v.x * size.x - size.x / 2, 1e-3f);
    EXPECT_NEAR(display.rect->offset.y, v.y * size.y - size.y / 2, 1e-3f);
    // The live anchor is right of the centre, so a positive x confirms the side independently of
    // the formula above.
    EXPECT_GT(display.rect->offset.x, 0);
}

// Three fruit in one stroke: three points and the combo bonus of the third.
TEST(FruitDestroyCombo, ThreeFruitInOneStrokeAddTheBonus) {
    SliceWorld world;
    slicetest::StandInRound(GameModes::Arcade);
    ComboDisplay display;
    for (float x : {-10.0f, 0.0f, 10.0f}) world.Fruit({x, 0, 0}, 1.5f);
    world.engine.Frame();
    world.Stroke(SliceWorld::Line({-15, 0, 0}, {15, 0, 0}, 5));
    // No double score object exists here, so each fruit is worth one point, and the third adds its
    // count of 3.
    EXPECT_EQ(GameVariables::ArcadeModeScore, 3 + 3);
    EXPECT_EQ(display.number->text, "3");
}

// One row: the mode, the round length text it must show, and whether that text shrinks away.
// Classic shows no length.
struct StartTextCase {
    GameModes mode;
    const char* duration;
    bool durationShrinks;
};

class RoundStartTexts : public ::testing::TestWithParam<StartTextCase> {};

TEST_P(RoundStartTexts, ShowTheRoundLengthAndShrinkAway) {
    engine::Engine e;
    slicetest::StandInRound(GetParam().mode);
    auto& timer = engine::CreateObject("Duration").Add<engine::ui::Text>();
    auto& go = engine::CreateObject("Go").Add<engine::ui::Text>();
    go.text = "GO!";
    auto& fade = engine::CreateObject("RoundStart").Add<GenericUIElementFade>();
    fade.m_timerText = timer;
    fade.m_goText = go;
    fade.fadeOutDelayTime = 1;
    fade.fadeOutCompletedValue = 0;
    fade.fadeOutSpeed = 0.5f;
    // The two texts have separate delays, 1 s and 2 s. The final check fits speeds that act as
    // durations: 0.5 ends the shrinking at 1.5 s and 2.5 s, both before 3 s.
    fade.fadeOutDelayTimeForGoText = 2;
    fade.fadeOutCompletedValueForGoText = 0;
    fade.fadeOutSpeedForGoText = 0.5f;
    e.Frame();
    EXPECT_EQ(timer.text, GetParam().duration);
    e.RunFrames(60);  // 1 s: nothing has shrunk yet
    EXPECT_EQ(timer.transform().LocalScale().x, 1);
    EXPECT_EQ(go.transform().LocalScale().x, 1);
    e.RunFrames(120);  // 3 s
    // In Classic the empty length text keeps its scale of 1, while the Go text shrinks to zero in
    // all three modes.
    EXPECT_EQ(timer.transform().LocalScale().x, GetParam().durationShrinks ? 0 : 1);
    EXPECT_EQ(go.transform().LocalScale().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundStartTexts,
                         ::testing::Values(StartTextCase{GameModes::Classic, "", false},
                                           StartTextCase{GameModes::Arcade, "60 SECONDS", true},
                                           StartTextCase{GameModes::Relax, "90 SECONDS", true}));

}  // namespace
