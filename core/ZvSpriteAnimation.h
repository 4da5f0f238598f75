#pragma once
// Flip-book animation over a list of sprites, m_timer seconds per frame; a non-looping one
// switches its object off after the last frame.
#include <vector>

#include "engine/Component.h"
#include "engine/render/Renderers.h"

namespace Zv {

class ZvSpriteAnimation : public engine::Component {
public:
    /// The object's sprite; taken at creation when unset.
    engine::Ref<engine::Sprite> m_spriteRender;
    float m_timer = 0.1f;
    bool m_loop = false;
    std::vector<engine::TexturePtr> m_list;
    float m_time = 0;
    int m_currentFrame = 0;

    /// Restarts from the first sprite. An empty list shows nothing and never advances.
    void ShowAnim();

protected:
    void OnCreate() override;
    void OnActivate() override { ShowAnim(); }
    void OnFrame() override;
};

}  // namespace Zv
