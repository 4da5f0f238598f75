#include "shell/SelectDojoBackground.h"

#include "engine/Preferences.h"
#include "engine/render/Renderers.h"
#include "game/GameVariables.h"

void SelectDojoBackground::OnFirstFrame() {
    mRenderer = Get<engine::MeshRenderer>();
    if (engine::MeshRenderer* renderer = mRenderer.Get()) thisMaterial = renderer->material;
    instance = this;
    // Every arena opens on the background the player chose last, in this run or an earlier one.
    Show(CurrentIndex());
}

int SelectDojoBackground::CurrentIndex() const {
    const int count = static_cast<int>(bgToUse.size());
    if (count == 0) return -1;
    return (GameVariables::dojoBGNum % count + count) % count;
}

void SelectDojoBackground::ChangeDojoBGNext() { Step(+1); }
void SelectDojoBackground::ChangeDojoBGPrevious() { Step(-1); }

void SelectDojoBackground::Step(int by) {
    const int count = static_cast<int>(bgToUse.size());
    if (count == 0) return;
    // Only the wrapped index is stored: an index past either end never reaches the store,
    // where a crash in between would leave it for the next start.
    const int index = ((CurrentIndex() + by) % count + count) % count;
    GameVariables::dojoBGNum = index;
    engine::Preferences::SetInt(GameVariables::kBackgroundKey, index);
    Show(index);
}

void SelectDojoBackground::Show(int index) {
    if (index < 0 || !thisMaterial) return;
    thisMaterial->SetTexture("_MainTex", bgToUse[static_cast<size_t>(index)]);
}
