#pragma once
// The in-round page: the pause button over the arena.
#include "ui/UIPage.h"

class UIHud : public UIPage {};
