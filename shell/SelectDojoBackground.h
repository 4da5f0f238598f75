#pragma once
// The arena background the player chose: shows the stored choice ("BGint", mirrored in
// GameVariables::dojoBGNum) and steps through bgToUse, wrapping at both ends.
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
}

class SelectDojoBackground : public engine::Component {
public:
    /// The background of the running scene, from its first frame on.
    static inline engine::Ref<SelectDojoBackground> instance;

    std::vector<engine::TexturePtr> bgToUse;    // scene-set
    engine::Ref<engine::MeshRenderer> mRenderer;  // own renderer, at the first frame
    engine::MaterialPtr thisMaterial;           // its shared material, at the first frame

    /// The next background, after the last the first; stores the choice.
    void ChangeDojoBGNext();
    /// The previous background, before the first the last; stores the choice.
    void ChangeDojoBGPrevious();
    /// The stored choice as an index into bgToUse: a stored value outside it (a list that has
    /// since shrunk, a hand-edited store) wraps into it. -1 while bgToUse is empty.
    int CurrentIndex() const;

protected:
    void OnFirstFrame() override;

private:
    void Step(int by);
    void Show(int index);
};
