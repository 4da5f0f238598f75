#pragma once
// What the background buttons call: steps the scene's background, except in the first scene of
// the build list, which has none to change.
#include "engine/Component.h"

class UIDojoSelector : public engine::Component {
public:
    void RunChangeNext();
    void RunChangePrevious();
};
