#pragma once
// The pause page, which is also the game-over page.
#include "engine/Component.h"

class UIPause : public engine::Component {
public:
    /// True when the page is shown for a pause, false for game over.
    static inline bool m_paused = false;
};
