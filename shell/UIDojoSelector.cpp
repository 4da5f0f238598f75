#include "shell/UIDojoSelector.h"

#include "engine/Scene.h"
#include "engine/Scenes.h"
#include "shell/SelectDojoBackground.h"

namespace {
// Called from click listeners, where an escaping missing-reference error would cut the
// pointer dispatch of the frame short: a scene without a background just ignores the click.
SelectDojoBackground* Background() {
    if (engine::Scenes::Active().buildIndex() == 0) return nullptr;
    return SelectDojoBackground::instance.Get();
}
}  // namespace

void UIDojoSelector::RunChangeNext() {
    if (SelectDojoBackground* background = Background()) background->ChangeDojoBGNext();
}

void UIDojoSelector::RunChangePrevious() {
    if (SelectDojoBackground* background = Background()) background->ChangeDojoBGPrevious();
}
