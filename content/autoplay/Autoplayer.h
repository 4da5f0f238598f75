#pragma once
// The built-in player (--autoplay). It plays as a person would, through the input device:
// it looks at what the camera shows, waits a human reaction time, and drags strokes across
// fruit, steering clear of bombs and taking power-up bananas. In the main menu it cuts the
// menu fruit of its chosen mode.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Random.h"

namespace engine {
class Camera;
}

namespace content {

class Autoplayer : public engine::Component {
public:
    /// The mode whose menu fruit it cuts in the main menu: "Classic", "Arcade" or "Relax".
    std::string menuMode = "Arcade";
    /// Seeds its own random stream, so that the game's draws stay those of a human player.
    uint64_t seed = 0;

    // How it plays.
    float reactionMin = 0.12f, reactionMax = 0.3f;  // seconds between strokes
    float strokeLength = 10;                        // world units
    int strokeFrames = 5;                           // frames from press to release
    float bombClearance = 6.5f;                     // world units between a stroke and a bomb centre
    /// Aims at bombs instead of steering clear of them, so that a run reaches bomb cuts and a
    /// Classic round's end (benchmarks and tests; a person would not).
    bool seeksBombs = false;

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Target {
        engine::Vector3 position;
        engine::Vector3 velocity;
        float urgency;
    };

    bool PlanStroke();
    void GatherObjects(bool inMenu);
    bool StrokeIsSafe(const engine::Vector3& from, const engine::Vector3& to) const;
    int CountHits(const engine::Vector3& from, const engine::Vector3& to) const;
    engine::Vector2 ToScreen(const engine::Vector3& world) const;
    void Inject(bool press, bool release, const engine::Vector2& screen);

    engine::RandomStream m_random;
    std::vector<Target> m_targets;
    std::vector<engine::Vector3> m_bombs;
    std::vector<engine::Vector3> m_stroke;  // world points, one per frame
    size_t m_strokeNext = 0;
    float m_cooldown = 0.5f;
    bool m_useTouch = false;
};

}  // namespace content
