#pragma once
// The house network's creatives, painted on first use and then kept in the generated-content
// cache: a strip for the bottom banner and a
// full-screen poster for interstitials and rewarded videos. Texts are laid over them by the view.
#include <string_view>

#include "content/procedural/Textures.h"

namespace content::ads {

enum class ArtKind { Banner, Interstitial, Rewarded };

/// 768 x 60 opaque strip (the shape of a 1280-wide banner): a warm gradient with a row of fruit discs at the left.
procedural::ImageData MakeBannerArt();
/// 512 x 288 opaque poster: a sunburst behind a large sliced fruit; `rewarded` picks a gold
/// palette instead of the green one.
procedural::ImageData MakePosterArt(bool rewarded);

/// What a creative's `art` name shows: the kind's own texts for the game's names, otherwise the
/// name itself as the headline (an ad server's creative).
struct ArtWords {
    std::string_view headline;
    std::string_view action;
};
ArtWords WordsFor(ArtKind kind, std::string_view art);

}  // namespace content::ads
