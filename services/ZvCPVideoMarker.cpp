#include "services/ZvCPVideoMarker.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/UIPlacement.h"
#include "ui/UIZvCrossPromotionBanner.h"

namespace Zv {

// Late, so that the tile lands where the marker is after this frame's page movements.
void ZvCPVideoMarker::OnLateFrame() {
    engine::Transform* tile = UIZvCrossPromotionBanner::GetVideoTransform();
    if (!tile) return;
    engine::ui::Rect markerScreen, tileScreen;
    engine::Vector2 markerPivot, tilePivot;
    const engine::ui::UIRect* tileRect = tile->sceneObject().Get<engine::ui::UIRect>();
    tile->SetLocalScale(transform().LocalScale());
    tile->SetRotation(transform().Rotation());
    if (!tileRect || !engine::ui::PlaceOnScreen(sceneObject(), markerScreen, markerPivot) ||
        !engine::ui::PlaceOnScreen(tile->sceneObject(), tileScreen, tilePivot))
        return;
    // A canvas counts screen pixels as world units; the tile's own offset is in its parent's
    // units, so the screen step is divided by the pixels one of those units covers.
    const float width = tileRect->size.x * tile->LocalScale().x;
    if (width <= 0 || tileScreen.width <= 0) return;
    const float pixelsPerUnit = tileScreen.width / width;
    engine::Vector3 local = tile->LocalPosition();
    local.x += (markerPivot.x - tilePivot.x) / pixelsPerUnit;
    local.y += (markerPivot.y - tilePivot.y) / pixelsPerUnit;
    local.z = 0;
    tile->SetLocalPosition(local);
}

}  // namespace Zv
