#include "game/SlicerTrailHelper.h"
