#pragma once
// Floating score changes: each time the running round's score moves, its change ("+1", "+2",
// "-10") rises from where the blade is and fades, so every cut says what it was worth. It watches
// the score rather than being told by each cut, so combos and penalties show the same way.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine::ui {
class Text;
}

class ScorePopups : public engine::Component {
public:
    std::vector<engine::Ref<engine::ui::Text>> texts;  // scene-set: a few texts on a HUD canvas, reused in turn
    float seconds = 0.8f;            // scene-set: from appearing to gone, game time
    float riseViewport = 0.08f;      // scene-set: how far it rises, share of the screen height
    engine::Color gainColor{1, 0.93f, 0.45f, 1};
    engine::Color lossColor{1, 0.32f, 0.25f, 1};

    /// "+n" or a minus sign and n; empty for no change.
    static std::string ChangeText(int change);
    /// Shows `change` rising from a point of the viewport (0..1 on both axes).
    void Show(int change, engine::Vector2 viewport);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    struct Live {
        float age = 1e9f;
        engine::Vector2 from{0};
    };
    std::vector<Live> m_live;
    size_t m_next = 0;
    int m_lastScore = 0;
    bool m_watching = false;
};
