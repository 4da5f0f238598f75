#pragma once
// The cross-promotion pages for the page-handler template: the home page's promotion tile and
// the full promotion page.
#include "engine/SceneObject.h"

class UIZvCrossPromotionBanner;
class UIZvCrossPromotion;

namespace content::pages {

/// Tile size in canvas pixels, and the size its video frames are scaled to.
inline constexpr engine::Vector2 kPromotionTileSize{240, 180};
inline constexpr int kPromotionFrameWidth = 232, kPromotionFrameHeight = 174;

/// Four corner markers and the tile: the video, a tap anywhere on it for the store page and a
/// close button at its top-right corner. Not modal: the home page stays usable around it.
UIZvCrossPromotionBanner& BuildCrossPromotionBannerPage(engine::SceneObject& handler);
/// A centred panel over a backdrop: the app's name, a download button and a close button.
UIZvCrossPromotion& BuildCrossPromotionPage(engine::SceneObject& handler);
/// The point of the home page the tile follows; `place` is from the page's left edge, middle height.
engine::SceneObject& AddPromotionMarker(engine::SceneObject& homePage, engine::Vector2 place);

}  // namespace content::pages
