#pragma once
// Base of components that set themselves up once when the scene editor validates them. The scene
// builders in content/ stand in for the editor: they call OnValidate() after filling the fields.
#include "engine/Component.h"

class ZvOnValidate : public engine::Component {
public:
    bool m_validate = true;

    /// True the first time (and clears m_validate), false afterwards. Overrides call the base
    /// first and do their set-up only when it answers true.
    virtual bool OnValidate();
};
