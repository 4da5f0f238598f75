#pragma once
// Base of components that find their own references: SetUp(false) at creation fills what is
// missing, SetUp(true) (the editor's set-up tool, here the scene builders) looks everything up again.
#include "engine/Component.h"

class PreSet : public engine::Component {
public:
    virtual void SetUp(bool editor);

    /// SetUp(true) on every PreSet under `obj` (itself and inactive children included), or in the
    /// whole running engine when `obj` is null.
    static void SetUpS(engine::SceneObject* obj);

protected:
    void OnCreate() override;
};
