/*
 * Works out where a single object lands on the screen without needing a stored layout.
 * PlaceOnScreen climbs to the outermost canvas, then applies anchors, offsets and scales on the
 * way back down; the two position functions keep only its pivot.
 */
#include "engine/ui/UIPlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/SceneObject.h"

namespace engine::ui {

// Returns false with screen and pivot untouched when the object or an ancestor is inactive or
// being destroyed, or when no canvas is above it.
bool PlaceOnScreen(const SceneObject& object, Rect& screen, Vector2& pivot) {
    // The chain from the outermost canvas down to the object, walked as UILayout::Visit does.
    // Kept between calls: placing markers every frame then allocates nothing.
    static thread_local std::vector<const SceneObject*> chain;
    chain.clear();
    const SceneObject* root = nullptr;
    for (const SceneObject* o = &object; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr) {
        if (!o->IsActive() || o->IsDestroyPending()) return false;
        // The climb goes on after a match, so a canvas further out replaces an inner one.
        if (o->Get<Canvas>()) root = o;
        chain.push_back(o);
    }
    if (!root) return false;
    while (chain.back() != root) chain.pop_back();
    // Drops the canvas too. What is left runs from the object at the front to the outermost child
    // at the back, and is empty when the object is that canvas.
    chain.pop_back();
    const Canvas& canvas = *root->Get<Canvas>();
    const float scale = canvas.ScaleFactor();
    const Vector2 size = canvas.Size();
    Rect local{0, 0, size.x, size.y};
    Vector2 k(scale), t(0);
    Vector2 pivotLocal = local.Min() + local.Size() * 0.5f;
    if (chain.empty()) {
        screen = {0, 0, size.x * scale, size.y * scale};
        pivot = pivotLocal * k;
        return true;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject& o = **it;
        const UIRect* rt = o.Get<UIRect>();
        if (!rt) continue;
        local = ComputeRect(*rt, local);
        const Vector3& offset = o.transform().LocalPosition();
        local.x += offset.x;
        local.y += offset.y;
        pivotLocal = local.Min() + local.Size() * rt->pivot;
        if (&o == &object) break;  // the object's own scale turns about its pivot, which stays
        const Vector3& s = o.transform().LocalScale();
        t = t + (pivotLocal - pivotLocal * Vector2(s.x, s.y)) * k;
        k = k * Vector2(s.x, s.y);
    }
    const Vector3& s = object.transform().LocalScale();
    const Vector2 ownK = k * Vector2(s.x, s.y);
    const Vector2 ownT = t + (pivotLocal - pivotLocal * Vector2(s.x, s.y)) * k;
    const Vector2 a = local.Min() * ownK + ownT, b = local.Max() * ownK + ownT;
    screen = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    pivot = pivotLocal * ownK + ownT;
    return true;
}

// Gives 0,0 when the object cannot be placed, as PlaceOnScreen then leaves the pivot alone.
Vector2 ScreenPosition(const UIRect& rect) {
    Rect screen;
    Vector2 pivot(0);
    PlaceOnScreen(rect.sceneObject(), screen, pivot);
    return pivot;
}

// The result is in screen pixels, with z fixed at 0.
Vector3 WorldPosition(const UIRect& rect) {
    const Vector2 p = ScreenPosition(rect);
    return {p.x, p.y, 0};
}

}  // namespace engine::ui
