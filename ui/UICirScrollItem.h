#pragma once
// An empty marker on the entries of a circular scroll list, so the list can tell its entries
// from other children.
#include "engine/Component.h"

class UICirScrollItem : public engine::Component {};
