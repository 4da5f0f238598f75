/*
 * Switches off the object's own mesh renderer and sprite, where present, leaving its transform
 * untouched.
 */
#include "ui/ZvMarker.h"

#include "engine/SceneObject.h"
#include "engine/render/Renderers.h"

namespace Zv {

void ZvMarker::OnFirstFrame() {
    if (auto* mesh = Get<engine::MeshRenderer>()) mesh->SetEnabled(false);
    if (auto* sprite = Get<engine::Sprite>()) sprite->SetEnabled(false);
}

}  // namespace Zv
