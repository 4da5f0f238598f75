#pragma once
// Shows the cut-the-fruit hint texts of the running mode and hides the others.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine::ui {
class Text;
}

class ShowCutFruitUI : public engine::Component {
public:
    std::vector<engine::Ref<engine::ui::Text>> arcadeModeCutFruitText;   // scene-set
    std::vector<engine::Ref<engine::ui::Text>> classicModeCutFruitText;  // scene-set
    std::vector<engine::Ref<engine::ui::Text>> relaxModeCutFruitText;    // scene-set

    void DeactivateAllAndSelectCutTextPerMode();

protected:
    void OnFirstFrame() override { DeactivateAllAndSelectCutTextPerMode(); }
};
