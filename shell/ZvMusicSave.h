#pragma once
// The player's two switches, sound on and music on, kept in the preference store under
// "SOUND_ON" and "MUSIC_ON" (1 on, 0 off; absent reads as on). Main thread only.
class ZvMusicSave {
public:
    /// Both true until Init() reads the store.
    static inline bool SoundIsOn = true;
    static inline bool MusicIsOn = true;

    /// Reads both switches, then pauses all audio when sound is off and resumes it when on.
    static void Init();
    /// Flip the switch and store it. They leave the audio output alone: callers that toggle sound
    /// pause or resume it themselves to match SoundIsOn.
    static void ToggleSound();
    static void ToggleMusic();
};
