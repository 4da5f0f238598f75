/*
 * Builds the promotion tile with its four corner markers, the full promotion page, and the marker
 * that the home page carries for the tile. The tile is layered by the order of its children: the
 * maker's card first, the video image over it, the close button last. Images and words inside the
 * tile that should not catch a tap have their pointer switched off, so that it reaches the tile's
 * own button. The page components are added after their parts and wired to them directly.
 */
#include "content/pages/PromotionPages.h"

#include <algorithm>

#include "content/ads/HouseAdView.h"
#include "content/pages/PageParts.h"
#include "content/scenes/SceneKit.h"
#include "core/theLocalizer.h"
#include "engine/ui/UI.h"
#include "engine/video/VideoPlayback.h"
#include "services/ZvCPVideoMarker.h"
#include "services/ZvStreamVideo.h"
#include "ui/UIZvCrossPromotion.h"
#include "ui/UIZvCrossPromotionBanner.h"

namespace content::pages {

namespace ui = engine::ui;

namespace {

constexpr engine::Color kTileFrameColor{0.08f, 0.06f, 0.1f, 0.9f};
constexpr engine::Vector2 kCloseSize{40, 40};
constexpr engine::Vector2 kPosterShape{512, 288};  // the house poster's pixels

}  // namespace

UIZvCrossPromotionBanner& BuildCrossPromotionBannerPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UIZvCrossPromotionBanner");
    // Index order of the corners: top-left, bottom-left, bottom-right, top-right.
    const char* names[] = {"TLMarker", "BLMarker", "BRMarker", "TRMarker"};
    // Anchors are fractions of the page, with 0 at the left and bottom edges and 1 at the right
    // and top.
    const engine::Vector2 corners[] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    engine::SceneObject* markers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const engine::Vector2 c = corners[i];
        // Points inwards from each corner: top-left {0, 1} gives {150, -120}. A 240 x 180 tile
        // centred there keeps 30 pixels clear of both edges.
        const engine::Vector2 inset{c.x > 0.5f ? -150.0f : 150.0f, c.y > 0.5f ? -120.0f : 120.0f};
        markers[i] = &kit::Element(page, names[i], {.anchor = c, .offset = inset, .size = {0, 0}, .pivot = engine::Vector2{0.5f, 0.5f}});
    }

    engine::SceneObject& tile = Panel(*markers[0], "CrossPomotionButton", kPromotionTileSize, {0, 0}, kTileFrameColor);
    tile.Add<ui::Button>();
    // Under the video: while none plays (the list not in yet, or every app installed) the tile
    // is the maker's card, and a tap opens the maker's store page.
    const engine::Vector2 inside{kPromotionTileSize.x - 8, kPromotionTileSize.y - 8};
    engine::SceneObject& card = kit::Element(tile, "MakerCard", {.size = inside});
    auto& poster = card.Add<ui::RawImage>();
    poster.texture = ads::PosterTexture(false);
    // The middle of the wide poster, at the tile's shape.
    const float shown = std::min(1.0f, inside.x / inside.y * kPosterShape.y / kPosterShape.x);
    // The inside is 232 x 172, so shown is 232 / 172 * 288 / 512, about 0.76: the window starts at
    // 0.12 and takes the full height. The min keeps it within the texture should the tile ever be
    // wider in shape than the poster.
    poster.uvRect = {0.5f - 0.5f * shown, 0, shown, 1};
    poster.receivesPointer = false;
    Label(card, "MakerCardWords", theLocalizer::Text("HOME_MORE_GAMES"), {kPromotionTileSize.x - 16, 44},
          {0, -kPromotionTileSize.y / 2 + 30}, 26, true)
        .sceneObject()
        .Get<ui::Text>()
        ->receivesPointer = false;
    engine::SceneObject& video = kit::Element(tile, "VideoImage", {.size = {kPromotionTileSize.x - 8, kPromotionTileSize.y - 8}});
    auto& image = video.Add<ui::RawImage>();
    // Off at first, so the card beneath shows until there is a picture to draw.
    image.SetEnabled(false);
    video.Add<engine::VideoPlayback>();
    auto& player = video.Add<Zv::ZvStreamVideo>();
    player.m_frameImage = image;
    player.frameWidth = kPromotionFrameWidth;
    player.frameHeight = kPromotionFrameHeight;
    // Called only after the target image and the frame size are set, so that the setup can use
    // them.
    player.LazySetup();

    // The centre works out at {106, 76}, so the 40-pixel button reaches {126, 96} and overhangs
    // the tile's corner by 6 pixels each way.
    engine::SceneObject& close = TextButton(tile, "ExitButton", "X", kCloseSize,
                                            {kPromotionTileSize.x / 2 - kCloseSize.x / 2 + 6, kPromotionTileSize.y / 2 - kCloseSize.y / 2 + 6},
                                            kQuietButtonColor);
    (void)close;

    auto& banner = page.Add<UIZvCrossPromotionBanner>();
    banner.m_videoHolder = *tile.Get<ui::UIRect>();
    banner.m_videoPlayer = player;
    // Comes last, when the holder and the player are both in place.
    banner.SetUp(true);
    return banner;
}

UIZvCrossPromotion& BuildCrossPromotionPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UIZvCrossPromotion");
    Backdrop(page);
    engine::SceneObject& box = Panel(page, "Box", {560, 340}, {0, 0});
    Label(box, "Title", theLocalizer::Text("HOME_MORE_GAMES"), {520, 70}, {0, 120}, 48, true);
    ZvText& name = Label(box, "AppName", "", {520, 60}, {0, 30}, 40);
    TextButton(box, "DownloadButton", "DOWNLOAD", {320, 80}, {0, -90});
    // 280 and 170 are half the box's size, so resizing the box means changing them too. The centre
    // {252, 142} leaves 8 pixels to the top and right edges.
    TextButton(box, "ExitButton", "X", kCloseSize, {280 - kCloseSize.x / 2 - 8, 170 - kCloseSize.y / 2 - 8}, kQuietButtonColor);
    auto& promotion = page.Add<UIZvCrossPromotion>();
    // The page takes the plain text component, not the ZvText wrapper that Label returns.
    promotion.m_appName = *name.sceneObject().Get<ui::Text>();
    return promotion;
}

engine::SceneObject& AddPromotionMarker(engine::SceneObject& homePage, engine::Vector2 place) {
    // Zero size with a centred pivot: the marker is a bare point and draws nothing.
    engine::SceneObject& marker = kit::Element(homePage, "CrossPromotionMarker", {.anchor = {0, 0.5f}, .offset = place, .size = {0, 0},
                                                                                 .pivot = engine::Vector2{0.5f, 0.5f}});
    marker.Add<Zv::ZvCPVideoMarker>();
    return marker;
}

}  // namespace content::pages
