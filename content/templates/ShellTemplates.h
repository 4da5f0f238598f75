#pragma once
// The shell's templates and resources: the screen-fader template (GameVariables' fader template),
// the game sound manager with its sound table, the overlay texture "Textures/black_bg", and the
// shell's sounds by catalogue name.
#include <string_view>

#include "engine/audio/Audio.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace content {

inline constexpr std::string_view kSoundManagerTemplate = "Sound/SoundManager";

/// Registers the fader and sound manager templates and the overlay texture with the running
/// engine, and the page-handler template (PageHandlerTemplate.h).
void RegisterShellTemplates();

/// A sound of procedural::SoundCatalog() by name ("logo_jingle", "music_round" ...), made once
/// per process; null for an unknown name.
engine::AudioClipPtr CatalogClip(std::string_view name);
/// Makes a catalogued sound's samples ahead of its clip (nothing for length-only sounds). Any thread.
void PregenerateSound(std::string_view name);
/// Turns one sound made ahead into its clip; false when none is waiting. Main thread.
bool TakeSoundMadeAhead();

/// The game loader with the shell's templates. Create it first in a scene, so that the services
/// exist before the scene's other objects wake up; without registered templates it creates only
/// what needs none.
engine::SceneObject& AddGameLoader(engine::Scene& scene);
/// The user storage (save file, app starts, cooldown), kept across scene loads; nothing when
/// one exists already. Null then.
engine::SceneObject* AddUserStorage(engine::Scene& scene);
/// A fader caller, which makes sure the screen fader and the fade overlay exist.
engine::SceneObject& AddFaderCaller(engine::Scene& scene);
/// A looping music source tagged "GameMusic", playing from the start.
engine::AudioSource& AddMusic(engine::Scene& scene, std::string_view clipName, float volume);

}  // namespace content
