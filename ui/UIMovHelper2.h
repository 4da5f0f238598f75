#pragma once
// A UI element that slides between its shown place and a hidden place on its own, each frame.
// The hidden place is the shown one plus the local position of a child named "markerOut", if any.
#include "ui/UIMovHelperBase.h"

class UIMovHelper2 : public UIMovHelperBase {
protected:
    void OnFrame() override { Slide(); }
};
