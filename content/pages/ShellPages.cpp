#include "content/pages/ShellPages.h"

#include <memory>
#include <string>

#include "content/EngineAssets.h"
#include "content/ads/KeepClearOfBanner.h"
#include "content/pages/PageParts.h"
#include "content/pages/PromotionPages.h"
#include "content/procedural/Textures.h"
#include "content/scenes/SceneKit.h"
#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "shell/UIHome.h"
#include "shell/UIHud.h"
#include "shell/UIPause.h"

namespace content::pages {

namespace ui = engine::ui;

namespace {

constexpr engine::Color kOffShade{0.05f, 0.03f, 0.06f, 0.6f};
constexpr engine::Color kOffStrike{0.95f, 0.25f, 0.2f, 1};
constexpr engine::Color kCaptionColor{1, 0.86f, 0.55f, 1};
constexpr engine::Vector2 kHomeButtonSize{250, 64};
// Centres from the bottom-left corner, the more-games button over the rate button.
constexpr engine::Vector2 kRateButtonPlace{150, 54};
constexpr engine::Vector2 kMoreGamesButtonPlace{150, 128};
// Opaque, unlike the dialogs' panel: the round's game-over words lie right behind it.
constexpr engine::Color kPauseBoxColor{kPanelColor.r, kPanelColor.g, kPanelColor.b, 1};

ui::Text& TextOf(ZvText& label) { return *label.sceneObject().Get<ui::Text>(); }

// Shades a switch and strikes its caption through while the switch is off.
engine::SceneObject& OffMarker(engine::SceneObject& button, const std::string& name, engine::Vector2 size) {
    engine::SceneObject& marker = Panel(button, name, size, {0, 0}, kOffShade);
    marker.Get<ui::Image>()->receivesPointer = false;
    Panel(marker, "Strike", {size.x * 0.7f, 5}, {0, 0}, kOffStrike).Get<ui::Image>()->receivesPointer = false;
    marker.SetActive(false);
    return marker;
}

}  // namespace

UIHud& BuildHudPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UIHud");
    engine::SceneObject& pause = TextButton(page, "PauseButton", theLocalizer::Text("HUD_PAUSE"), {80, 80}, {-56, -52});
    auto& rect = *pause.Get<ui::UIRect>();
    rect.anchorLow = rect.anchorHigh = {1, 1};
    pause.Get<ui::Image>()->sprite = RoundButtonTexture();
    return page.Add<UIHud>();
}

UIPause& BuildPausePage(engine::SceneObject& handler) {
    // No backdrop of its own: the round's menu darkens the arena and slides its panel in behind.
    engine::SceneObject& page = PageRoot(handler, "UIPause");
    engine::SceneObject& box = Panel(page, "Box", {620, 600}, {0, 0}, kPauseBoxColor);
    ZvText& title = Label(box, "Title", UIPause::kPausedTitle, {580, 80}, {0, 245}, 64, true);
    TextOf(title).color = kCaptionColor;

    Label(box, "LevelLabel", theLocalizer::Text("PAUSE_LEVEL"), {260, 34}, {-150, 180}, 24);
    ZvText& level = Label(box, "LevelValue", "0", {260, 56}, {-150, 140}, 48, true);
    Label(box, "ExperienceLabel", theLocalizer::Text("PAUSE_EXPERIENCE"), {260, 34}, {150, 180}, 24);
    ZvText& experience = Label(box, "ExperienceValue", "0", {260, 56}, {150, 140}, 48, true);

    engine::SceneObject& resume = TextButton(box, "ExitButton", theLocalizer::Text("PAUSE_RESUME"), {400, 84}, {0, 50});
    TextButton(box, "ReplayButton", theLocalizer::Text("PAUSE_REPLAY"), {250, 72}, {-135, -50});
    TextButton(box, "HomeButton", theLocalizer::Text("PAUSE_HOME"), {250, 72}, {135, -50});
    engine::SceneObject& sound =
        TextButton(box, "SoundButton", theLocalizer::Text("PAUSE_SOUND"), {250, 64}, {-135, -140}, kQuietButtonColor);
    engine::SceneObject& music =
        TextButton(box, "MusicButton", theLocalizer::Text("PAUSE_MUSIC"), {250, 64}, {135, -140}, kQuietButtonColor);
    engine::SceneObject& calm =
        TextButton(box, "CalmButton", theLocalizer::Text("PAUSE_CALM"), {520, 60}, {0, -228}, kQuietButtonColor);

    // Progress to the next level, under level and experience.
    engine::SceneObject& bar = Panel(box, "LevelBar", {520, 14}, {0, 100}, kQuietButtonColor);
    engine::SceneObject& fill = kit::Element(bar, "Fill", {.size = {0, 0}});
    auto& fillRect = *fill.Get<ui::UIRect>();
    fillRect.Stretch();
    fillRect.anchorHigh.x = 0;
    fill.Add<ui::Image>().color = kCaptionColor;
    // Game over only: the round's score and the mode's best where resume stands for a pause.
    engine::SceneObject& results = kit::Element(box, "Results", {.offset = {0, 40}, .size = {560, 100}});
    ZvText& roundScore = Label(results, "RoundScore", "", {270, 50}, {-140, 22}, 38, true);
    ZvText& best = Label(results, "Best", "", {270, 50}, {140, 22}, 38, true);
    ZvText& moment = Label(results, "Moment", "", {560, 40}, {0, -24}, 30, true);
    TextOf(moment).color = kCaptionColor;

    auto& pausePage = page.Add<UIPause>();
    pausePage.m_resultsObj = results;
    pausePage.m_roundScoreText = TextOf(roundScore);
    pausePage.m_bestText = TextOf(best);
    pausePage.m_momentText = TextOf(moment);
    pausePage.m_levelBarFill = fillRect;
    pausePage.m_titleText = TextOf(title);
    pausePage.m_levelText = TextOf(level);
    pausePage.m_scoreText = TextOf(experience);
    pausePage.m_exitButttonObj = resume;
    pausePage.m_soundOff = OffMarker(sound, "SoundOff", {250, 64});
    pausePage.m_musicOff = OffMarker(music, "MusicOff", {250, 64});
    pausePage.m_calmOff = OffMarker(calm, "CalmOff", {520, 60});
    return pausePage;
}

engine::Vector2 HomeBottomLeftButtons() { return kMoreGamesButtonPlace + 0.5f * kHomeButtonSize; }

UIHome& BuildHomePage(engine::SceneObject& handler) {
    // Around the edges of the menu: the fruit and their labels keep the middle, the background
    // selector the bottom-right corner.
    engine::SceneObject& page = PageRoot(handler, "UIHome");
    auto cornerButton = [&](const char* name, const std::string& caption, engine::Vector2 anchor, engine::Vector2 place,
                            engine::Color color) -> engine::SceneObject& {
        engine::SceneObject& button = TextButton(page, name, caption, kHomeButtonSize, place, color);
        auto& rect = *button.Get<ui::UIRect>();
        rect.anchorLow = rect.anchorHigh = anchor;
        SlideIn(button, {0, anchor.y > 0.5f ? 160.0f : -160.0f, 0});
        return button;
    };
    engine::SceneObject& sound =
        cornerButton("SoundButton", theLocalizer::Text("HOME_SOUND"), {0, 1}, {150, -54}, kQuietButtonColor);
    cornerButton("QuitButton", theLocalizer::Text("MB_QUIT"), {1, 1}, {-150, -54}, kQuietButtonColor);
    // One over the other in the bottom-left corner: side by side in the middle they ran into the
    // background selector on narrow screens.
    // Both ride above the ad banner while it shows.
    ads::KeepClearOfBannerOn(cornerButton("RateButton", theLocalizer::Text("HOME_RATE"), {0, 0}, kRateButtonPlace, kButtonColor));
    ads::KeepClearOfBannerOn(
        cornerButton("MoreGamesButton", theLocalizer::Text("HOME_MORE_GAMES"), {0, 0}, kMoreGamesButtonPlace, kButtonColor));

    // Under the sound switch, above the menu fruit and well clear of the ad banner at the bottom.
    AddPromotionMarker(page, {150, 165});
    auto& home = page.Add<UIHome>();
    home.m_soundOff = OffMarker(sound, "SoundOff", kHomeButtonSize);
    return home;
}

}  // namespace content::pages
