/*
 * Builds the banner and the poster once, then matches them every late frame to what the ad network
 * reports as showing. Both start inactive, and ShowBanner and ShowPoster switch them
 * independently. Each remembers the creative it last set up, so words and sprites change only when
 * the creative does. Taps go to the network through the button listeners; the view hides an ad
 * only after the network stops reporting it.
 */
#include "content/ads/HouseAdView.h"

#include <cmath>
#include <string>
#include <string_view>

#include "content/EngineAssets.h"
#include "content/Layers.h"
#include "content/ads/HouseAdArt.h"
#include "content/scenes/SceneKit.h"
#include "engine/platform/HouseAdNetwork.h"
#include "services/ZvAdsHandler.h"

namespace content::ads {

namespace ui = engine::ui;

namespace {

constexpr engine::Color kShade{0.02f, 0.02f, 0.04f, 0.92f};
constexpr engine::Color kActionColor{0.93f, 0.55f, 0.17f, 1};
constexpr engine::Color kCloseColor{0.1f, 0.1f, 0.12f, 0.85f};
constexpr size_t kHeadlineRoom = 64;  // an ad server's headline may be longer; it then allocates once

engine::TexturePtr BannerTexture() {
    // The static local makes the texture on the first call and keeps it for the rest of the
    // process, so later calls only copy the pointer.
    static const engine::TexturePtr texture = ToTexture(MakeBannerArt(), "house_ad_banner");
    return texture;
}

// Texts are set in place: a headline is longer than a string holds without the heap.
void SetWords(ui::Text& text, std::string_view words) {
    if (text.text != words) text.text.assign(words);
}

ui::Text& Words(engine::SceneObject& parent, const char* name, const kit::Spot& spot, int size) {
    engine::SceneObject& o = kit::Element(parent, name, spot);
    ui::Text& text = kit::AddText(o, "", size);
    // Labels take no pointer input, so a tap on the words reaches the button behind them.
    text.receivesPointer = false;
    return text;
}

}  // namespace

void HouseAdView::OnCreate() { Build(); }

void HouseAdView::Build() {
    engine::SceneObject& root = kit::Child(sceneObject(), "HouseAdCanvas");
    root.SetLayer(Layers::kUI);
    auto& canvas = root.Add<ui::Canvas>();
    canvas.sortingOrder = kSortingOrder;
    m_canvas = canvas;
    root.Add<ui::PointerTargets>();

    // The banner: a strip across the bottom, its height set every frame from the network's.
    engine::SceneObject& banner = kit::Child(root, "HouseBanner");
    auto& bannerRect = banner.Add<ui::UIRect>();
    // The anchors span the full bottom edge, so a width of 0 means exactly the parent's width.
    // With the pivot at the bottom, a change of height grows the strip upwards.
    bannerRect.anchorLow = {0, 0};
    bannerRect.anchorHigh = {1, 0};
    bannerRect.pivot = {0.5f, 0};
    bannerRect.size = {0, 100};
    auto& bannerImage = banner.Add<ui::Image>();
    bannerImage.sprite = BannerTexture();
    banner.Add<ui::Button>().AddListener([] { engine::ads::TapBanner(); });
    m_bannerHeadline = Words(banner, "Headline", {.anchor = {0.5f, 0.5f}, .offset = {40, 0}, .size = {700, 60}}, 34);
    // Reserving here lets SetWords assign headlines of up to 64 characters later without
    // allocating.
    m_bannerHeadline->text.reserve(kHeadlineRoom);
    banner.SetActive(false);
    m_banner = banner;

    // The poster: a shade over the whole screen (it takes every tap) and the art in the middle.
    engine::SceneObject& poster = kit::Child(root, "HousePoster");
    poster.Add<ui::UIRect>().Stretch();
    poster.Add<ui::Image>().color = kShade;
    poster.Add<ui::Button>().AddListener([] { engine::ads::TapCreative(); });
    engine::SceneObject& art = kit::Element(poster, "Art", {.size = {1024, 576}});
    auto& artImage = art.Add<ui::Image>();
    // Both posters are made with the view, not in the frame that first shows one (a round's end).
    PosterTexture(false);
    PosterTexture(true);
    artImage.keepAspect = true;
    // The art covers the middle of the poster, so it must let taps through to the poster's own
    // button.
    artImage.receivesPointer = false;
    m_posterImage = artImage;
    m_posterHeadline = Words(art, "Headline", {.anchor = {0.5f, 1}, .offset = {180, -120}, .size = {620, 90}}, 52);
    m_posterHeadline->text.reserve(kHeadlineRoom);
    engine::SceneObject& action = kit::Element(art, "Action", {.anchor = {0.5f, 0}, .offset = {180, 110}, .size = {380, 90}});
    auto& actionImage = action.Add<ui::Image>();
    actionImage.color = kActionColor;
    actionImage.receivesPointer = false;
    ui::Text& actionText = Words(action, "Label", {.size = {380, 90}}, 40);
    actionText.text = "GET IT FREE";

    engine::SceneObject& close = kit::Element(poster, "CloseButton", {.anchor = {1, 1}, .offset = {-24, -24}, .size = {72, 72}});
    auto& closeImage = close.Add<ui::Image>();
    closeImage.sprite = RoundButtonTexture();
    closeImage.color = kCloseColor;
    close.Add<ui::Button>().AddListener([] { engine::ads::CloseCreative(); });
    Words(close, "Label", {.size = {72, 72}}, 40).text = "X";
    close.SetActive(false);
    m_close = close;

    // Shares the anchor and offset of the close button. ShowPoster keeps exactly one of the two
    // active while a poster is up.
    engine::SceneObject& countdown = kit::Element(poster, "Countdown", {.anchor = {1, 1}, .offset = {-24, -24}, .size = {320, 72}});
    m_countdownText = Words(countdown, "Label", {.size = {320, 72}}, 36);
    m_countdownText->alignment = ui::TextAlign::MiddleRight;
    m_countdown = countdown;
    poster.SetActive(false);
    m_poster = poster;
}

void HouseAdView::OnLateFrame() {
    ShowBanner();
    ShowPoster();
}

void HouseAdView::ShowBanner() {
    const engine::ads::Creative* creative = engine::ads::VisibleBanner();
    const int height = creative ? engine::ads::Network().VisibleBannerHeight() : 0;
    engine::SceneObject& banner = *m_banner;
    // A creative whose reported height is 0 is treated like no banner. Forgetting the creative
    // makes the next appearance set its words again.
    if (height <= 0) {
        if (banner.IsActive()) banner.SetActive(false);
        m_bannerShown = nullptr;
        return;
    }
    if (!banner.IsActive()) banner.SetActive(true);
    const float scale = m_canvas->ScaleFactor();
    // The network's height is in screen pixels but the rect is in canvas units: 90 pixels at a
    // scale factor of 1.5 become 60 units. A factor of 0 would divide by zero, so the raw height
    // is used then.
    banner.Get<ui::UIRect>()->size.y = scale > 0 ? static_cast<float>(height) / scale : static_cast<float>(height);
    // Compares addresses only; the stored pointer is never dereferenced, so it may outlive the
    // creative.
    if (m_bannerShown != creative) {
        m_bannerShown = creative;
        SetWords(*m_bannerHeadline, WordsFor(ArtKind::Banner, creative->art).headline);
    }
}

void HouseAdView::ShowPoster() {
    const engine::ads::Creative* creative = engine::ads::ShownCreative();
    engine::SceneObject& poster = *m_poster;
    // Clearing both memories makes the next poster set its sprite, headline and countdown afresh,
    // even if the same creative returns.
    if (!creative) {
        if (poster.IsActive()) poster.SetActive(false);
        m_posterShown = nullptr;
        m_countdownShown = -1;
        return;
    }
    const bool rewarded = engine::ads::ShownKind() == engine::ads::AdKind::Rewarded;
    if (!poster.IsActive()) poster.SetActive(true);
    if (m_posterShown != creative) {
        m_posterShown = creative;
        m_posterImage->sprite = PosterTexture(rewarded);
        SetWords(*m_posterHeadline, WordsFor(rewarded ? ArtKind::Rewarded : ArtKind::Interstitial, creative->art).headline);
        // A new ad may start at the number the last one stopped on; -1 makes the comparison below
        // fail, so the text is written anyway.
        m_countdownShown = -1;
    }
    // Whole seconds left: of the close delay for an interstitial, of the video for a rewarded one.
    const double seen = engine::ads::ShownSeconds();
    const double until = rewarded ? creative->durationSeconds : closeDelaySeconds;
    // Rounding up keeps a number on screen until its second is over. With a 3 second delay, 0.4
    // seconds seen leaves 2.6 and shows 3; at 3.0 seconds the result is 0 and the close button
    // replaces the count.
    const int left = static_cast<int>(std::ceil(until - seen));
    // A rewarded poster never becomes closable here, however long it has been up.
    const bool closable = !rewarded && left <= 0;
    if (m_close->IsActive() != closable) m_close->SetActive(closable);
    // The countdown must be the opposite of closable, so equal values mean it has to be switched.
    // Both checks avoid calling SetActive when nothing changes.
    if (m_countdown->IsActive() == closable) m_countdown->SetActive(!closable);
    if (!closable && left != m_countdownShown) {
        m_countdownShown = left;
        // The text is rebuilt only when the whole second changes. A rewarded count stays at 0 if
        // the poster outlasts its duration.
        m_countdownText->SetText(rewarded ? "REWARD IN " + std::to_string(std::max(left, 0)) : std::to_string(std::max(left, 1)));
    }
}

engine::TexturePtr PosterTexture(bool rewarded) {
    // The first call makes both posters, whichever was asked for. Build relies on this to have
    // them ready before an ad is shown.
    static const engine::TexturePtr interstitial = ToTexture(MakePosterArt(false), "house_ad_interstitial");
    static const engine::TexturePtr reward = ToTexture(MakePosterArt(true), "house_ad_rewarded");
    return rewarded ? reward : interstitial;
}

void RegisterHouseAdView() {
    ZvAdsHandler::attachCreativeView = [](engine::SceneObject& facade) {
        // The check keeps a repeated call on the same object from adding a second view with its
        // own canvas.
        if (!facade.Get<HouseAdView>()) facade.Add<HouseAdView>();
    };
}

}  // namespace content::ads
