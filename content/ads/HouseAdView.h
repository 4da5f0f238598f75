#pragma once
// Draws the house network's creatives over everything else, as a phone's ad views sit over the
// game: the banner strip at the bottom, and the interstitial or rewarded poster over the whole
// screen. A tap on a creative follows its link; the interstitial's close button shows after a
// short countdown, the rewarded poster counts down to its reward and closes itself.
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/ui/UI.h"

namespace content::ads {

class HouseAdView : public engine::Component {
public:
    /// Real seconds an interstitial stays on screen before its close button shows.
    float closeDelaySeconds = 3;
    static constexpr int kSortingOrder = 32500;  // over the pages, popups and the fader

    engine::Ref<engine::SceneObject> m_banner, m_poster, m_close, m_countdown;
    engine::Ref<engine::ui::Text> m_bannerHeadline, m_posterHeadline, m_countdownText;

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    void Build();
    void ShowBanner();
    void ShowPoster();
    engine::Ref<engine::ui::Canvas> m_canvas;
    engine::Ref<engine::ui::Image> m_posterImage;
    const void* m_bannerShown = nullptr;  // the creative the banner texts were set for
    const void* m_posterShown = nullptr;
    int m_countdownShown = -1;
};

/// Gives the ads facade's object this view when the facade is created.
void RegisterHouseAdView();
/// The house poster (green, or gold for rewarded videos), painted once a process.
engine::TexturePtr PosterTexture(bool rewarded);

}  // namespace content::ads
