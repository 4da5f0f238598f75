/*
 * Plays the game by choosing targets in the world and feeding press, move and release events to
 * the input device. OnFrame cycles through three stages: send one point of the planned stroke per
 * frame, wait a random pause, then plan again. PlanStroke first has GatherObjects refill the
 * target and bomb lists, then tests candidate strokes against them. Stroke points are world
 * positions and become screen positions only when sent.
 */
#include "content/autoplay/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/DestroyBombOrPowerUp.h"
#include "game/DestroyFruit.h"
#include "game/GameController.h"
#include "game/QelTouchSlicer.h"
#include "game/Tags.h"

namespace content {
namespace {

constexpr float kFruitReach = 2.5f;  // how near a stroke must pass to a fruit centre to cut it
constexpr size_t kRoomForTargets = 128;

// Works in x and y only; depth is ignored. The projection is clamped to the segment's ends: for a
// segment from (0,0) to (10,0), the point (3,4) is 4 away, and (13,4) is 5 away, measured from the
// end. A zero-length segment counts as the point a.
float DistanceToSegment(const engine::Vector3& p, const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector2 ab(b.x - a.x, b.y - a.y), ap(p.x - a.x, p.y - a.y);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * t);
}

// Whether the scene is "<mode>ModeScene", without building that text for every fruit.
bool IsModeScene(std::string_view scene, std::string_view mode) {
    constexpr std::string_view kSuffix = "ModeScene";
    // The exact length check stops the prefix and suffix from overlapping or leaving other text
    // between them.
    return scene.size() == mode.size() + kSuffix.size() && scene.starts_with(mode) && scene.ends_with(kSuffix);
}

bool IsBomb(ObjectType t) { return t == ObjectType::MinusTenBomb || t == ObjectType::GameOverBomb; }

}  // namespace

void Autoplayer::OnCreate() {
    m_random.Seed(seed ^ 0xA070'71A7ull);
    // Room for a busy screen, so that looking at it allocates nothing.
    m_targets.reserve(kRoomForTargets);
    m_bombs.reserve(kRoomForTargets);
    // A stroke has strokeFrames + 1 points because both ends are included. The max keeps a
    // negative setting from turning into a huge size.
    m_stroke.reserve(static_cast<size_t>(std::max(strokeFrames, 0)) + 1);
}

engine::Vector2 Autoplayer::ToScreen(const engine::Vector3& world) const {
    const engine::Camera* cam = engine::Camera::Primary();
    if (!cam) return {0, 0};
    const engine::Vector3 s = cam->WorldToScreen(world);
    return {s.x, s.y};
}

// With neither flag set the call is a move, and press wins if both are set. Touches use finger 0
// throughout, so the moves and the release belong to the finger that was pressed.
void Autoplayer::Inject(bool press, bool release, const engine::Vector2& screen) {
    engine::InputDevice& device = engine::Engine::Current().inputDevice();
    if (m_useTouch) {
        if (press)
            device.BeginTouch(0, screen);
        else if (release)
            device.EndTouch(0, screen);
        else
            device.MoveTouch(0, screen);
        return;
    }
    if (press)
        device.PressMouse(screen);
    else if (release)
        device.ReleaseMouse(screen);
    else
        device.MoveMouse(screen);
}

void Autoplayer::OnFrame() {
    // Sends the kind of input the current slicer listens to: mouse events if it emulates touches
    // with the mouse, touches otherwise. Without a slicer the previous choice stays.
    if (QelTouchSlicer* slicer = QelTouchSlicer::currentSlicer.Get()) m_useTouch = !slicer->emulateTouchesWithMouse;
    if (m_strokeNext < m_stroke.size()) {
        const bool first = m_strokeNext == 0, last = m_strokeNext + 1 == m_stroke.size();
        Inject(first, last, ToScreen(m_stroke[m_strokeNext]));
        ++m_strokeNext;
        // The pause is drawn on the release frame and starts counting down on the next one, since
        // this branch returns early.
        if (last) m_cooldown = m_random.Range(reactionMin, reactionMax);
        return;
    }
    m_cooldown -= engine::Time::RealDelta();
    if (m_cooldown > 0) return;
    if (!PlanStroke()) m_cooldown = 0.05f;  // look again shortly
}

namespace {
engine::Vector3 VelocityOf(const engine::SceneObject& o) {
    const auto* rb = o.Get<engine::RigidBody>();
    return rb ? rb->velocity() : engine::Vector3(0);
}
// A positive z means in front of the camera. The margins leave out objects at the screen's edges,
// which a stroke could hardly cross in full.
bool OnScreen(const engine::Vector3& vp) { return vp.z > 0 && vp.x > 0.06f && vp.x < 0.94f && vp.y > 0.1f && vp.y < 0.92f; }
}  // namespace

void Autoplayer::GatherObjects(bool inMenu) {
    m_targets.clear();
    m_bombs.clear();
    const engine::Camera* cam = engine::Camera::Primary();
    if (!cam) return;
    const GameController* round = GameController::GameControllerInstance.Get();
    const bool arcade = round && round->gameModes == GameModes::Arcade;
    // The engine's lists of live fruit and of bombs and bananas; the two kinds never tie on
    // urgency, so taking them in two passes picks the same target as one walk of all objects.
    engine::Engine& e = engine::Engine::Current();
    for (const DestroyFruit* fruit : e.Live<DestroyFruit>()) {
        const engine::SceneObject& o = fruit->sceneObject();
        if (o.IsDestroyPending() || !o.HasTag(Tags::fruitTag)) continue;
        const engine::Vector3 velocity = VelocityOf(o);
        const engine::Vector3 p = o.transform().Position();
        const engine::Vector3 vp = cam->WorldToViewport(p);
        if (!OnScreen(vp)) continue;
        // The menu's fruit act as buttons, so only those leading to menuMode's scene count; in a
        // round, only fruit marked as in the game scene do.
        if (inMenu) {
            if (fruit->inGameScene || !IsModeScene(ToString(fruit->m_sceneToLoad), menuMode)) continue;
        } else if (!fruit->inGameScene) {
            continue;
        }
        // Falling fruit low on the screen are about to be lost: they come first.
        const float urgency = (velocity.y < 0 ? 1.0f : 0.3f) + (1.0f - vp.y);
        // On-screen height is between 0.1 and 0.92 here, so falling fruit score 1.08 to 1.9 and
        // others 0.38 to 1.2. Both stay below the 2.0 of power-ups and the 3.0 of sought bombs.
        m_targets.push_back({p, velocity, urgency});
    }
    for (const DestroyBombOrPowerUp* other : e.Live<DestroyBombOrPowerUp>()) {
        const engine::SceneObject& o = other->sceneObject();
        // An object that also has DestroyFruit belongs to the loop above and must not be counted
        // twice.
        if (o.IsDestroyPending() || o.Get<DestroyFruit>()) continue;
        const engine::Vector3 velocity = VelocityOf(o);
        const engine::Vector3 p = o.transform().Position();
        if (IsBomb(other->oType) && seeksBombs) {
            if (OnScreen(cam->WorldToViewport(p))) m_targets.push_back({p, velocity, 3.0f});
        } else if (IsBomb(other->oType)) {
            // Bombs to avoid are kept without the on-screen test, since one just outside the view
            // can still be close to a stroke.
            m_bombs.push_back(p);
            m_bombs.push_back(p + velocity * 0.25f);  // where it will be by the end of a stroke
        } else if (arcade && OnScreen(cam->WorldToViewport(p))) {
            m_targets.push_back({p, velocity, 2.0f});  // power-ups are worth a detour
        }
    }
}

// Each bomb was stored twice, now and a quarter second ahead, so a stroke must keep bombClearance
// from both places. With no bombs listed, any stroke passes.
bool Autoplayer::StrokeIsSafe(const engine::Vector3& from, const engine::Vector3& to) const {
    return std::none_of(m_bombs.begin(), m_bombs.end(),
                        [&](const engine::Vector3& b) { return DistanceToSegment(b, from, to) < bombClearance; });
}

// Measures to the positions gathered this frame, not to the predicted aim, so a stroke led far
// ahead of a fast target may count no hit.
int Autoplayer::CountHits(const engine::Vector3& from, const engine::Vector3& to) const {
    return static_cast<int>(std::count_if(m_targets.begin(), m_targets.end(), [&](const Target& t) {
        return DistanceToSegment(t.position, from, to) < kFruitReach;
    }));
}

bool Autoplayer::PlanStroke() {
    // Having no game controller is taken to mean the menu. Every false return makes OnFrame try
    // again after 0.05 seconds.
    const bool inMenu = !GameController::GameControllerInstance;
    if (!inMenu && !GameController::GameControllerInstance->gameIsRunning) return false;
    GatherObjects(inMenu);
    if (m_targets.empty()) return false;
    const auto best = std::max_element(m_targets.begin(), m_targets.end(),
                                       [](const Target& a, const Target& b) { return a.urgency < b.urgency; });
    // The blade reaches the middle of the stroke about half a stroke after the press, plus the frame of input latency.
    const float lead = (static_cast<float>(strokeFrames) * 0.5f + 1.0f) * engine::Time::Delta();
    // Free-fall prediction: position + velocity * t + half gravity * t squared. With 10 stroke
    // frames at 60 frames a second, lead is (5 + 1) / 60 = 0.1 seconds, so a target moving at 10
    // units a second is led by 1 unit before gravity.
    const engine::Vector3 aim = best->position + best->velocity * lead + engine::Physics::Gravity() * (0.5f * lead * lead);

    static const engine::Vector3 kDirections[] = {{0, 1, 0}, {1, 0, 0}, {0.7071f, 0.7071f, 0}, {0.7071f, -0.7071f, 0}};
    // All four directions are tried from a random start; a start of 3 gives the order 3, 0, 1, 2.
    // As only a strictly better count replaces the best, the start also decides ties.
    const int start = m_random.Range(0, 4);
    int bestHits = 0;
    engine::Vector3 bestFrom{0}, bestTo{0};
    for (int i = 0; i < 4; ++i) {
        engine::Vector3 dir = kDirections[(start + i) % 4];
        if (m_random.Unit() < 0.5f) dir = -dir;
        const engine::Vector3 from = aim - dir * (strokeLength * 0.5f), to = aim + dir * (strokeLength * 0.5f);
        if (!StrokeIsSafe(from, to)) continue;
        const int hits = CountHits(from, to);
        if (hits > bestHits) {
            bestHits = hits;
            bestFrom = from;
            bestTo = to;
        }
    }
    // No candidate both kept clear of the bombs and touched a target, so nothing is sent.
    if (bestHits == 0) return false;
    m_stroke.clear();
    // Evenly spaced points with both ends included: 4 frames give t = 0, 0.25, 0.5, 0.75 and 1.
    // strokeFrames must be at least 1, as t divides by it.
    for (int f = 0; f <= strokeFrames; ++f) {
        const float t = static_cast<float>(f) / static_cast<float>(strokeFrames);
        m_stroke.push_back(bestFrom + (bestTo - bestFrom) * t);
    }
    // Resetting the index starts playback: from the next frame OnFrame finds points left to send,
    // beginning with the press.
    m_strokeNext = 0;
    return true;
}

}  // namespace content
