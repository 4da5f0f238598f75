#pragma once
// The pause page, which is also the game-over page.
#include "ui/UIPage.h"

class UIPause : public UIPage {
public:
    /// True when the page is shown for a pause, false for game over.
    static inline bool m_paused = false;
};
