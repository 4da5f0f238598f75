/*
 * Turns pointer input into a blade path and cuts what camera rays along that path hit. A frame is
 * read as touches or as mouse, not both. UpdateSlicerPos sets the segment from m_oldVec to newVec
 * and GrabSlicingDevice casts rays along it, so the update must come first. Overlaps reported by
 * physics end in the same Cut as the rays. OnFrame queues the position only after input is
 * handled, so a cut made by a ray measures its direction against earlier frames.
 */
#include "game/QelTouchSlicer.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/DestroyBombOrPowerUp.h"
#include "game/DestroyFruit.h"
#include "game/SlicerTrailHelper.h"
#include "game/Tags.h"
#include "shell/PointerGate.h"

void QelTouchSlicer::PositionQueue::Enqueue(const engine::Vector3& p) {
    const auto capacity = static_cast<int32_t>(m_items.size());
    if (m_count == capacity) {
        // Grow by unrolling the ring into a larger one; only while the history fills up.
        std::vector<engine::Vector3> grown(static_cast<size_t>(std::max(8, capacity * 2)));
        // Copies oldest first, so the new head is index 0: with capacity 8 and head 3, items 3 to
        // 7 and then 0 to 2 land in 0 to 7. At capacity 0 the count is 0 too, so the modulo is not
        // reached.
        for (int32_t i = 0; i < m_count; ++i) grown[static_cast<size_t>(i)] = m_items[static_cast<size_t>((m_head + i) % capacity)];
        m_items = std::move(grown);
        m_head = 0;
    }
    m_items[static_cast<size_t>((m_head + m_count) % static_cast<int32_t>(m_items.size()))] = p;
    ++m_count;
}

void QelTouchSlicer::PositionQueue::Dequeue() {
    if (m_count == 0) return;
    m_head = (m_head + 1) % static_cast<int32_t>(m_items.size());
    --m_count;
}

void QelTouchSlicer::OnCreate() {
    thisRb = Get<engine::RigidBody>();
    mainCamera = engine::Camera::Primary();
    currentSlicer = this;
    // The first swipe sound has to wait out the full interval as well, and only SwipeSoundStep
    // counts it down.
    swordSwipeCounter = minimumTimeBetweenSwipes;
    if (transform().ChildCount() > 0) {
        engine::SceneObject& holder = transform().Child(0).sceneObject();
        sliceColliderParent = holder;
        holder.SetActive(false);
    }
}

void QelTouchSlicer::OnFrame() {
    // Platforms report a touch as a mouse too: a frame with touches is read as touches only.
    const bool pointerAllowed = PointerGate::SceneVisible();
    if (engine::GetInput().TouchCount() > 0)
        HandleTouches(pointerAllowed);
    else if (emulateTouchesWithMouse)
        HandleMouse(pointerAllowed);
    // Dropping one entry before adding one holds the history at maxQueueSize: with a size of 5,
    // the sixth frame drops the first position. A size of 0 or 1 keeps a single entry, the
    // previous frame's position.
    if (!positionQueue.Empty() && positionQueue.Count() >= maxQueueSize) positionQueue.Dequeue();
    positionQueue.Enqueue(transform().Position());
}

void QelTouchSlicer::OnActivate() {
    // A press carried over from before (another scene, a pause) is no stroke of this blade.
    m_mouseStroke = false;
    m_touchStrokes.clear();
}

void QelTouchSlicer::HandleMouse(bool pointerAllowed) {
    const engine::Input& input = engine::GetInput();
    if (input.ButtonDown(0) && pointerAllowed) {
        m_mouseStroke = true;
        fingerPos = input.MousePosition();
        OnTouchBegin();
        GrabSlicingDevice();
    }
    if (m_mouseStroke && !pointerAllowed) {
        // The scene went dark under the stroke: it ends here.
        m_mouseStroke = false;
        ReleaseSlicingDevice();
        return;
    }
    if (input.ButtonHeld(0) && m_mouseStroke) {
        fingerPos = input.MousePosition();
        UpdateSlicerPos(false);
        GrabSlicingDevice();
        SwipeSoundStep();
    } else {
        // Without a held stroke both ends of the segment collapse onto the last fingerPos, so
        // GetSlicerSpeedFactor reads 0 and no path is left over to cut.
        UpdateSlicerPos(true);
    }
    if (input.ButtonUp(0) && m_mouseStroke) {
        m_mouseStroke = false;
        ReleaseSlicingDevice();
    }
}

void QelTouchSlicer::HandleTouches(bool pointerAllowed) {
    const engine::Input& input = engine::GetInput();
    for (int i = 0; i < input.TouchCount(); ++i) {
        const engine::Touch& touch = input.TouchAt(i);
        // The erase and push_back below invalidate this iterator, so each path through the loop
        // body changes the list at most once and does not use the iterator afterwards.
        const auto live = std::find(m_touchStrokes.begin(), m_touchStrokes.end(), touch.fingerId);
        const bool isLive = live != m_touchStrokes.end();
        if (isLive && !pointerAllowed) {
            m_touchStrokes.erase(live);
            ReleaseSlicingDevice();
            continue;
        }
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                if (!pointerAllowed) break;
                // A finger is listed once even if Began is seen again for it, so a single erase is
                // enough to end its stroke.
                if (!isLive) m_touchStrokes.push_back(touch.fingerId);
                fingerPos = touch.position;
                OnTouchBegin();
                GrabSlicingDevice();
                break;
            case engine::TouchPhase::Moved:
                if (!isLive) break;
                fingerPos = touch.position;
                UpdateSlicerPos(false);
                GrabSlicingDevice();
                SwipeSoundStep();
                break;
            case engine::TouchPhase::Ended:
                if (!isLive) break;
                m_touchStrokes.erase(live);
                ReleaseSlicingDevice();
                break;
            case engine::TouchPhase::Cancelled:
                if (isLive) m_touchStrokes.erase(live);
                break;
            case engine::TouchPhase::Stationary:
                break;
        }
    }
}

void QelTouchSlicer::SwipeSoundStep() {
    // The counter keeps falling below zero while the gesture is still short, so the sound plays on
    // the first step that is long enough. It restarts even when there is no clip to play.
    swordSwipeCounter -= engine::Time::Delta();
    if (GetDistanceOfSliceGesture() > minimumSliceDistanceForAudio && swordSwipeCounter <= 0) {
        if (!swordSlashSounds.empty()) {
            const auto pick = engine::Random::Range(0, static_cast<int>(swordSlashSounds.size()));
            if (const engine::AudioClipPtr& clip = swordSlashSounds[static_cast<size_t>(pick)])
                engine::Audio::PlayAt(clip, kSwipeSoundPoint);
        }
        swordSwipeCounter = minimumTimeBetweenSwipes;
    }
}

void QelTouchSlicer::OnTouchBegin() {
    // The blade jumps to the new finger position with a zero-length segment, so nothing between
    // the last stroke's end and this start is cut. The trail is restarted only after that jump.
    UpdateSlicerPos(true);
    if (SlicerTrailHelper* trail = m_trailHelper.Get()) {
        engine::SceneObject& trailObject = trail->sceneObject();
        trailObject.SetActive(false);
        trailObject.SetActive(true);
    }
}

void QelTouchSlicer::UpdateSlicerPos(bool beginTouch) {
    m_oldVec = newVec;
    const engine::Camera& camera = *mainCamera;
    // The negated camera z is the depth at which a camera looking along +z meets the z = 0 plane:
    // a camera at z = -10 gives a depth of 10.
    newVec = camera.ScreenToWorld({fingerPos.x, fingerPos.y, -camera.transform().Position().z});
    if (beginTouch) m_oldVec = newVec;
    MoveTo(newVec);
}

void QelTouchSlicer::GrabSlicingDevice() {
    MoveTo(newVec);
    CheckForRaycastHit();
}

void QelTouchSlicer::MoveTo(const engine::Vector3& p) {
    // A teleport: the rays cut along the path, the blade's own colliders only where it lands.
    thisRb->SetPosition(p);
    // GetSlicerDirection reads the transform while cuts are made in this same frame, so it must
    // hold the new position by then.
    transform().SetPosition(p);
}

void QelTouchSlicer::CheckForRaycastHit() {
    const float length = glm::distance(m_oldVec, newVec);
    // A blade that rests or has just touched down has no path: it casts no rays, and the division
    // below never sees a zero length.
    if (length <= 0.001f) return;
    const engine::Vector3 direction = (newVec - m_oldVec) / length;
    const engine::Camera& camera = *mainCamera;
    float t = 0;
    do {
        // Steps by MAX_DIS and clamps the last sample to the end of the path: 12 units cast at 5,
        // 10 and 12, and 3 units cast once, at 3. The start itself gets no ray.
        t = std::max(std::min(t + MAX_DIS, length), 0.0f);
        const engine::Vector3 sample = m_oldVec + direction * t;
        // Going back through screen space gives a ray from the camera through the sample, so it
        // can also hit objects in front of or behind the arena plane.
        const engine::Vector3 screen = camera.WorldToScreen(sample);
        engine::RayHit hit;
        if (engine::Physics::Raycast(camera.RayThroughScreen({screen.x, screen.y}), hit, kRayLength, sliceableObjects))
            Cut(hit.sceneObject(), false);
    } while (t < length);
}

void QelTouchSlicer::OnOverlap(engine::Collider& other) { Cut(other.sceneObject(), true); }

void QelTouchSlicer::Cut(engine::SceneObject& object, bool bombsNeedTag) {
    // Several rays and an overlap can report the same object; once it is inactive, later reports
    // stop here.
    if (!object.IsActiveInTree()) return;
    if (object.HasTag(Tags::fruitTag)) {
        if (DestroyFruit* fruit = object.Get<DestroyFruit>()) {
            gibsToUse = SpawnProperFruitDebris();
            fruit->CutFruit(gibsToUse);
        }
        // An object tagged as fruit is never tried as a bomb or power-up, even when it has no
        // DestroyFruit.
        return;
    }
    // Ray hits were already filtered by the sliceableObjects mask. Overlaps did not pass through
    // it, so they must carry the tag.
    if (bombsNeedTag && !object.HasTag(DestroyBombOrPowerUp::kBombOrPowerUpTag)) return;
    if (DestroyBombOrPowerUp* other = object.Get<DestroyBombOrPowerUp>()) other->ActivateDestructionPerObjecType();
}

void QelTouchSlicer::ReleaseSlicingDevice() {
    UpdateSlicerPos(true);
    if (useColliderAndRaycast) {
        CancelAllCalls();
        sliceColliderParent->SetActive(false);
    }
}

void QelTouchSlicer::ActivateColliderAfterDelay() { sliceColliderParent->SetActive(true); }

engine::Vector3 QelTouchSlicer::GetSlicerDirection() const {
    if (positionQueue.Empty()) return engine::Vector3(0);
    return transform().Position() - positionQueue.Peek();
}

float QelTouchSlicer::GetSlicerSpeedFactor() const {
    return std::clamp(glm::distance(m_oldVec, newVec) / MAX_DIS, 0.0f, 1.0f);
}

float QelTouchSlicer::GetDistanceOfSliceGesture() const { return glm::length(GetSlicerDirection()); }

int32_t QelTouchSlicer::SpawnProperFruitDebris() {
    const engine::Vector3 d = GetSlicerDirection();
    // With x as the first argument the angle is measured from straight up, growing to the right:
    // (1, 1) gives 45 and (0, -1) gives 180. No displacement gives 0, which counts as a vertical
    // cut.
    angle = std::atan2(d.x, d.y) * 57.29578f;
    return CutOrientationForAngle(angle);
}

// Opposite strokes share an orientation, since a cut line has no direction: 45 and -135 both give
// 2, 135 and -45 both give 3.
int32_t QelTouchSlicer::CutOrientationForAngle(float a) {
    if ((a > -22.5f && a < 22.5f) || a > 157.5f || a < -157.5f) return 0;
    if ((a > 67.5f && a < 112.5f) || (a > -112.5f && a < -67.5f)) return 1;
    if ((a > 22.5f && a < 67.5f) || (a > -157.5f && a < -112.5f)) return 2;
    if ((a > 112.5f && a < 157.5f) || (a > -67.5f && a < -22.5f)) return 3;
    return 1;
}
