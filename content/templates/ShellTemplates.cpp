/*
 * Supplies the screen fader, the sound manager and the catalog's sounds, and puts loader, storage,
 * fader caller and music objects into a scene. RegisterShellTemplates hands builder functions to
 * the engine under names, and AddGameLoader looks templates up by name, so registration has to
 * come first. A sound is made in two steps: samples as plain data, then one engine clip kept for
 * the rest of the process. Both steps find their slot by the sound's index in the catalog.
 */
#include "content/templates/ShellTemplates.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "content/Ahead.h"
#include "content/AssetCache.h"
#include "content/EngineAssets.h"
#include "content/pages/PageHandlerTemplate.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Textures.h"
#include "content/scenes/SceneKit.h"
#include "content/templates/GameplayTemplates.h"
#include "engine/Engine.h"
#include "engine/Assets.h"
#include "engine/ui/UI.h"
#include "engine/Scene.h"
#include "game/GameVariables.h"
#include "game/Tags.h"
#include "shell/FadeOutScreen.h"
#include "shell/FaderCaller.h"
#include "shell/FaderReferenceSetup.h"
#include "shell/LoadingIndicator.h"
#include "shell/GameLoader.h"
#include "shell/UserStorage.h"
#include "shell/SoundManager.h"
#include "shell/UIAlphaCrossFade.h"

namespace content {

namespace {

// Above every page and popup: the cross-fade covers the whole screen.
constexpr int kFaderSortingOrder = 32000;

void BuildScreenFader(engine::SceneObject& root) {
    root.Add<engine::ui::Canvas>().sortingOrder = kFaderSortingOrder;
    engine::SceneObject& image = kit::Child(root, "ScreenFader");
    image.Add<engine::ui::UIRect>().Stretch();
    auto& black = image.Add<engine::ui::Image>();
    black.color = engine::Color::Clear();  // the scene shows until a fade-out covers it
    // The image stretches over the whole canvas above everything else, so even while clear it
    // would otherwise catch the presses meant for the pages below.
    black.receivesPointer = false;
    image.Add<UIAlphaCrossFade>();
    image.Add<FaderReferenceSetup>();
    auto& loading = kit::Child(root, "Loading");
    kit::Place(loading, {.anchor = {0.5f, 0.3f}, .size = {400, 60}});
    auto& words = kit::AddText(loading, "", 34);
    // Alpha 0 keeps the words hidden at first. The indicator gets both the overlay and the words,
    // so it is set up after them.
    words.color = {1, 1, 1, 0};
    auto& indicator = root.Add<LoadingIndicator>();
    indicator.overlay = black;
    indicator.text = words;
}

void BuildSoundManager(engine::SceneObject& root) {
    auto& sounds = root.Add<SoundManager>();
    // Each entry owns its list of clips. An unknown catalog name raises no error here: CatalogClip
    // gives null and the list holds that one null clip.
    auto entry = [&](const char* label, SoundType type, std::vector<engine::AudioClipPtr> clips) {
        sounds.m_listSound.push_back(SoundElement{label, type, std::move(clips)});
    };
    entry("Throw", SoundType::WhooshThrow, SwipeClips());
    entry("Bomb impact", SoundType::BombImpact, {CatalogClip("bomb_impact")});
    entry("Fail", SoundType::Fail, {CatalogClip("fail")});
    entry("Bomb explosion", SoundType::BombExplosion, {CatalogClip("bomb_explosion")});
    entry("Click", SoundType::Click, {CatalogClip("click")});
    entry("Slow motion", SoundType::SlowMotion, {CatalogClip("slow_motion")});
    entry("Grim cut", SoundType::Grimcut, SplatClips());
}

engine::TexturePtr BlackTexture() {
    static const engine::TexturePtr texture = MakeCatalogTexture("black_bg", procedural::MakeBlackBackground);
    return texture;
}

}  // namespace

namespace {

// Size of the per-sound arrays and also the "not found" index. Valid indices are 0 to 31, so a
// 33rd catalog entry could not be found by name.
constexpr size_t kMaxCatalogSounds = 32;

// With duplicate names the first entry wins.
size_t CatalogIndex(std::string_view name) {
    const auto catalog = procedural::SoundCatalog();
    for (size_t i = 0; i < catalog.size() && i < kMaxCatalogSounds; ++i)
        if (catalog[i].name == name) return i;
    return kMaxCatalogSounds;
}

// Samples made ahead on a worker, or on first use.
Ahead<procedural::SampleBuffer>& SoundAhead(size_t index) {
    // Filled once, on the first call. Slots beyond the catalog's end stay null, so callers must
    // pass an index that belongs to a catalog entry.
    static std::array<std::unique_ptr<Ahead<procedural::SampleBuffer>>, kMaxCatalogSounds> made = [] {
        std::array<std::unique_ptr<Ahead<procedural::SampleBuffer>>, kMaxCatalogSounds> a;
        const auto catalog = procedural::SoundCatalog();
        // Each maker keeps a pointer to its catalog entry, so the entries must outlive this array.
        for (size_t i = 0; i < catalog.size() && i < a.size(); ++i)
            a[i] = std::make_unique<Ahead<procedural::SampleBuffer>>(
                [entry = &catalog[i]] { return cache::Sound(entry->name, entry->make); });
        return a;
    }();
    return *made[index];
}

}  // namespace

// Returns null for a name the catalog lacks.
engine::AudioClipPtr CatalogClip(std::string_view name) {
    // One flag per sound: a clip is made once however many scenes ask.
    static std::array<std::once_flag, kMaxCatalogSounds> once;
    static std::array<engine::AudioClipPtr, kMaxCatalogSounds> made;
    const size_t i = CatalogIndex(name);
    if (i == kMaxCatalogSounds) return nullptr;
    // Threads asking for the same sound wait here until its clip is stored, while different sounds
    // do not block each other.
    std::call_once(once[i], [&] {
        const procedural::SoundEntry& entry = procedural::SoundCatalog()[i];
        made[i] = LengthOnlySounds() ? MakeCatalogClip(entry) : ToClip(SoundAhead(i).Take(), entry.name);
    });
    return made[i];
}

void PregenerateSound(std::string_view name) {
    // A silent device's clips hold only their lengths: nothing to make ahead.
    if (const size_t i = CatalogIndex(name); i < kMaxCatalogSounds && !LengthOnlySounds()) SoundAhead(i).Make();
}

// Converts at most one sound per call, so a caller can spread the work over several calls.
bool TakeSoundMadeAhead() {
    const auto catalog = procedural::SoundCatalog();
    for (size_t i = 0; i < catalog.size() && i < kMaxCatalogSounds; ++i) {
        // Relies on Take leaving the sound no longer ready; otherwise every call would stop at
        // this same index.
        if (!SoundAhead(i).Ready()) continue;
        CatalogClip(catalog[i].name);
        return true;
    }
    return false;
}

void RegisterShellTemplates() {
    engine::Assets::RegisterTexture(std::string(FadeOutScreen::kTexturePath), BlackTexture());
    engine::Templates::Register(std::string(GameVariables::kFaderTemplatePath), BuildScreenFader);
    engine::Templates::Register(std::string(kSoundManagerTemplate), BuildSoundManager);
    RegisterPageHandlerTemplate();
}

engine::SceneObject& AddGameLoader(engine::Scene& scene) {
    engine::SceneObject& object = scene.CreateObject("GameLoader");
    auto& loader = object.Add<GameLoader>();
    loader.m_soundManagerTemplate = engine::Templates::Find(kSoundManagerTemplate);
    loader.m_uiHandlerTemplate = engine::Templates::Find(kPageHandlerTemplate);
    return object;
}

// Returns null when a storage already exists, not the existing one, so callers must check the
// result. The object is kept across scenes, and without the test a second scene calling this would
// add a duplicate.
engine::SceneObject* AddUserStorage(engine::Scene& scene) {
    if (!engine::FindAll<UserStorage>().empty()) return nullptr;
    engine::SceneObject& object = scene.CreateObject("UserStorage");
    object.Add<UserStorage>();
    engine::KeepAcrossScenes(object);
    return &object;
}

engine::SceneObject& AddFaderCaller(engine::Scene& scene) {
    engine::SceneObject& object = scene.CreateObject("FaderCaller");
    object.Add<FaderCaller>();
    return object;
}

// An unknown clip name still creates the tagged object, but with a null clip.
engine::AudioSource& AddMusic(engine::Scene& scene, std::string_view clipName, float volume) {
    auto& music = scene.CreateObject("GameMusic", std::string(Tags::GameMusicAudio)).Add<engine::AudioSource>();
    music.clip = CatalogClip(clipName);
    music.loop = true;
    music.playOnCreate = true;
    music.volume = volume;
    return music;
}

}  // namespace content
