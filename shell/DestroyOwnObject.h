#pragma once
// Scatters its children, plays its sounds and removes itself after a delay (debris, bursts).
#include <vector>

#include "engine/Component.h"
#include "engine/audio/Audio.h"

class DestroyOwnObject : public engine::Component {
public:
    engine::AudioClipPtr destroySound;     // scene-set, may be empty
    engine::AudioClipPtr destroySoundTwo;  // scene-set, may be empty
    float delay = 0;                       // scene-set, seconds
    bool destroyChildren = false;          // scene-set; false: the children stay in the world
    float pushChildAmount = 0;             // scene-set; 0: the children are not pushed

    /// What it does once on appearing; a pooled copy runs it again on each reuse.
    void Begin();
    void Rearm() { m_begun = false; }

protected:
    void OnFirstFrame() override { Begin(); }

private:
    bool m_begun = false;
    std::vector<engine::Transform*> m_children;
};
