#pragma once
// This game's cloud-services manager: the base registration, then it makes sure the ads facade exists.
#include "services/CirrManager.h"

class GCirrManager : public Nimbo::CirrManager {
public:
    void PreSetupNimbo() override;
};
