// The first-run swipe hint: a ghost stroke over a menu fruit until the first cut, which is
// stored so the next launch shows nothing.
#include "shell/SwipeHint.h"

#include <gtest/gtest.h>

#include "ShellWorld.h"
#include "content/Content.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/ui/UI.h"
#include "game/DestroyFruit.h"

using namespace shelltest;

TEST(SwipeHint, GhostStrokeUntilTheFirstCutThenNeverAgain) {
    ProcessState state;
    engine::Engine engine;
    content::RegisterContent();
    engine::Preferences::Delete(SwipeHint::kDoneKey);
    engine::Scenes::LoadScene("MainMenuScene");
    engine.Frame();
    SwipeHint* hint = engine::FindFirst<SwipeHint>();
    ASSERT_NE(hint, nullptr);
    const engine::ui::Image& ghost = *hint->ghost;
    float brightest = 0;
    for (int f = 0; f < 120; ++f) {
        engine.Frame();
        brightest = std::max(brightest, ghost.color.a);
    }
    EXPECT_GT(brightest, 0.5f) << "no ghost stroke on a first run";

    hint->fruit->Get<DestroyFruit>()->CutFruit(0);
    engine.Frame();
    EXPECT_EQ(engine::Preferences::GetInt(SwipeHint::kDoneKey, 0), 1);
    EXPECT_FALSE(ghost.sceneObject().IsActive());

    // A later launch: the menu again, no hint.
    engine::Scenes::LoadScene("MainMenuScene");
    engine.RunSeconds(1);
    const SwipeHint* again = engine::FindFirst<SwipeHint>(true);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->ghost->sceneObject().IsActive());
}
