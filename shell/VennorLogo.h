#pragma once
// The maker's logo: plays the audio source on its own object (the jingle) on its first frame,
// when sound is on.
#include "engine/Component.h"

class VennorLogo : public engine::Component {
protected:
    void OnFirstFrame() override;
};
