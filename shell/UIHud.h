#pragma once
// The in-round page: the pause button over the arena.
#include "engine/Component.h"

class UIHud : public engine::Component {};
