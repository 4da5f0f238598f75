#pragma once
// Keeps an image's aspect ratio when the sprite it shows is swapped: the longer side keeps the
// scale the object had at creation and the shorter one shrinks to match.
#include "engine/Component.h"
#include "engine/render/Mesh.h"
#include "engine/ui/UI.h"

class UIFixedSize : public engine::Component {
public:
    engine::Ref<engine::ui::Image> m_image;
    engine::Ref<engine::ui::UIRect> m_transform;
    engine::Vector3 m_vOrgScale{1, 1, 1};
    engine::TexturePtr m_overrideSprite;

    /// Rescales when the image shows another sprite than last seen. A sprite without area
    /// leaves the scale as it is.
    void UpdateSize();

protected:
    void OnCreate() override;
    void OnActivate() override;
};
