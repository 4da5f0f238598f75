// Over the black between two scenes the fader says LOADING with counting dots, and only then.
#include "shell/LoadingIndicator.h"

#include <gtest/gtest.h>

#include "content/templates/ShellTemplates.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Templates.h"
#include "engine/ui/UI.h"
#include "game/GameVariables.h"

TEST(LoadingIndicator, WordsShowOnlyOverAFullFadeAndCount) {
    engine::Engine engine;
    content::RegisterShellTemplates();
    // Built from the game's own fader template, so the overlay and text used below are the ones
    // wired there.
    engine::SceneObject& fader = engine::Instantiate(*engine::Templates::Find(GameVariables::kFaderTemplatePath), {0, 0, 0});
    LoadingIndicator& indicator = *fader.Get<LoadingIndicator>();
    engine::ui::Image& black = *indicator.overlay;
    const engine::ui::Text& words = *indicator.text;
    // Pairs of overlay alpha and expected word alpha: a half-black overlay still shows no words,
    // 0.95 shows them at half strength, and only full black shows them fully.
    const struct {
        float overlay, words;
    } cases[] = {{0, 0}, {0.5f, 0}, {0.95f, 0.5f}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay);
        black.color.a = c.overlay;
        engine.Frame();
        EXPECT_NEAR(words.color.a, c.words, 1e-4f);
        if (c.words > 0) {
            // Searching backwards from position 0 can match only at the start, so any number of
            // dots may follow.
            EXPECT_EQ(words.text.rfind("LOADING", 0), 0u) << words.text;
        }
    }
    EXPECT_STREQ(LoadingIndicator::Words(0), "LOADING");
    EXPECT_STREQ(LoadingIndicator::Words(0.4), "LOADING.");
    EXPECT_STREQ(LoadingIndicator::Words(1.1), "LOADING...");
    // The count wraps: three dots at 1.1 are followed by none at 1.4.
    EXPECT_STREQ(LoadingIndicator::Words(1.4), "LOADING");
}
