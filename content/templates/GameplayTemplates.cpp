/*
 * Makes the meshes, textures, materials and sounds of everything thrown and registers the
 * templates that build fruit, bananas, bombs and the effects of cutting them. A kind's mesh passes
 * from GenerateThrown, which keeps it on disk, through Shape, which scales it, into an Ahead slot
 * that a worker may fill; MakeThrownAssets then wraps it for the engine on the main thread. The
 * results stay in static tables that all instances share. Effects are registered before the object
 * that points to them, and FillFruit finds them by name, so RegisterGameplayTemplates has to run
 * before it.
 */
#include "content/templates/GameplayTemplates.h"

#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>

#include "content/Ahead.h"
#include "content/AssetCache.h"
#include "content/EngineAssets.h"
#include "content/Layers.h"
#include "content/procedural/MeshCut.h"
#include "content/procedural/Props.h"
#include "content/procedural/Sounds.h"
#include "content/procedural/Textures.h"
#include "content/scenes/SceneKit.h"
#include "content/templates/ShellTemplates.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderers.h"
#include "game/DestroyBombOrPowerUp.h"
#include "game/DestroyFruit.h"
#include "game/SplatterFade.h"
#include "game/Tags.h"
#include "shell/DestroyOwnObject.h"
#include "shell/RandomForce.h"

namespace content {

namespace {

using procedural::FruitKind;
using procedural::PropKind;
using engine::Vector3;

// ---------------------------------------------------------------------------------------
// Generated assets. They are built once per process on first use and shared read-only by
// every instance (renderers copy a material before changing it).


/// A square of side 1 facing the camera (towards -z), uv (0, 0) at the top left.
engine::MeshPtr QuadMesh() {
    static const engine::MeshPtr quad = [] {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = "quad";
        mesh->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        mesh->uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        mesh->indices = {0, 1, 2, 0, 2, 3};
        return mesh;
    }();
    return quad;
}

// One way of cutting a thrown kind. The normal is that of the cut plane: BuildPieces sends half 0
// along it and half 1 the opposite way.
struct PieceSet {
    std::array<engine::MeshPtr, 2> halves;  // each centred on its own volume centre
    std::array<Vector3, 2> centres;         // where each half sits in the whole, scaled
    Vector3 normal{0};
};

// Engine-side assets of one kind, in world size. A kind that is not cut, such as a banana, keeps
// null meshes in pieces, so only fruit and bombs may be given to BuildPieces.
struct ThrownAssets {
    engine::MeshPtr whole;
    engine::MaterialPtr material;
    std::array<PieceSet, procedural::kCutOrientationCount> pieces;
    float colliderRadius = 1;
};

// What the generators make for one thrown kind; the slow part, so it is what the disk keeps.
struct GeneratedThrown {
    procedural::MeshData whole;
    // False for a kind made without a cap look; sets then holds nothing and is neither written to
    // disk nor read back.
    bool cut = false;
    std::array<procedural::FruitPieces, procedural::kCutOrientationCount> sets{};
};

// A null cap means the kind is not cut. The name is the cache key, so two kinds must not share
// one. The three functions passed on make the data, read it back and write it.
GeneratedThrown GenerateThrown(const std::string& name, const std::function<procedural::MeshData()>& makeWhole,
                               const procedural::CapLook* cap) {
    return cache::Cached<GeneratedThrown>(
        "thrown/" + name,
        [&] {
            GeneratedThrown g;
            g.whole = makeWhole();
            g.cut = cap != nullptr;
            if (cap) g.sets = procedural::MakePieceSets(g.whole, *cap);
            return g;
        },
        [&](cache::Reader& r, GeneratedThrown& g) {
            // Nothing drawn: the whole's positions give the collider, the pieces need no vertices.
            const bool shapeOnly = ShapeOnlyMeshes();
            const auto get = [&](procedural::MeshData& mesh, bool positions) {
                return shapeOnly ? cache::GetShape(r, mesh, positions) : cache::Get(r, mesh);
            };
            // The reads follow the writer's order exactly: whole, cut flag, then for each set two
            // halves, centres and normal. An entry whose flag disagrees with cap is refused, for
            // instance one stored without pieces for a kind that now has a cap look.
            if (!get(g.whole, true) || !r.Value(g.cut) || g.cut != (cap != nullptr)) return false;
            if (!g.cut) return true;
            for (procedural::FruitPieces& set : g.sets)
                if (!get(set.halves[0], false) || !get(set.halves[1], false) || !r.Value(set.centres) ||
                    !r.Value(set.planeNormal))
                    return false;
            return true;
        },
        [](cache::Writer& w, const GeneratedThrown& g) {
            // Whatever is added or reordered here must change in the reader above too, since the
            // values carry no names and are told apart only by their order.
            cache::Put(w, g.whole);
            w.Value(g.cut);
            if (!g.cut) return;
            for (const procedural::FruitPieces& set : g.sets) {
                cache::Put(w, set.halves[0]);
                cache::Put(w, set.halves[1]);
                w.Value(set.centres);
                w.Value(set.planeNormal);
            }
        });
}

// A thrown kind's meshes in the form the renderer takes them (scaled, each half centred on its
// own centre), still plain data: a worker makes this, the main thread only wraps it.
struct ShapedThrown {
    procedural::MeshData whole;
    float colliderRadius = 1;
    bool cut = false;
    std::array<std::array<procedural::MeshData, 2>, procedural::kCutOrientationCount> halves;
    // These are scaled like the meshes, while the normals below are copied as they come, being
    // directions.
    std::array<std::array<Vector3, 2>, procedural::kCutOrientationCount> centres{};
    std::array<Vector3, procedural::kCutOrientationCount> normals{};
};

// Moves origin to zero, then scales. The mesh's normals are left alone: a uniform positive scale
// does not change where they point.
void ScaleAbout(procedural::MeshData& mesh, float scale, Vector3 origin) {
    for (Vector3& p : mesh.positions) p = (p - origin) * scale;
}

// Takes the generated data by value and moves the vertex arrays out of it, so no mesh is copied.
// The scale is the wanted radius or half length in world units. It touches no engine object, which
// is what lets it run on a worker.
ShapedThrown Shape(GeneratedThrown generated, float scale) {
    ShapedThrown s;
    s.whole = std::move(generated.whole);
    ScaleAbout(s.whole, scale, Vector3(0));
    // As engine::Mesh::Bounds has it, so the radius is the same to the bit.
    if (!s.whole.positions.empty()) {
        Vector3 lo = s.whole.positions[0], hi = lo;
        for (const Vector3& p : s.whole.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const Vector3 extents = (hi - lo) * 0.5f;
        // The mean of the half width and the half height; depth along z does not count. Half
        // extents of 2 and 3 give a radius of 2.5, a compromise for long shapes.
        s.colliderRadius = 0.5f * (extents.x + extents.y);
    } else {
        // An empty mesh has no first vertex to start the bounds from; its radius becomes 0 in
        // place of the default 1.
        s.colliderRadius = 0;
    }
    s.cut = generated.cut;
    if (!s.cut) return s;
    for (size_t o = 0; o < s.halves.size(); ++o) {
        procedural::FruitPieces& set = generated.sets[o];
        s.normals[o] = set.planeNormal;
        for (size_t h = 0; h < 2; ++h) {
            s.halves[o][h] = std::move(set.halves[h]);
            // Centring the mesh and scaling its centre cancel out when the half is placed. With
            // scale 2 and a centre at x = 0.25, a vertex at 0.5 becomes 0.5 and the centre 0.5;
            // together they give 1, the same as scaling the vertex in the whole.
            ScaleAbout(s.halves[o][h], scale, set.centres[h]);
            s.centres[o][h] = set.centres[h] * scale;
        }
    }
    return s;
}

// Moves the arrays over without copying a vertex, so data is left without its contents and must
// not be used afterwards.
engine::MeshPtr Wrap(procedural::MeshData&& data, std::string name) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = std::move(name);
    mesh->positions = std::move(data.positions);
    mesh->normals = std::move(data.normals);
    mesh->colors = std::move(data.colors);
    mesh->uvs = std::move(data.uvs);
    mesh->indices = std::move(data.indices);
    return mesh;
}

ThrownAssets MakeThrownAssets(ShapedThrown shaped, const std::string& name) {
    ThrownAssets a;
    a.whole = Wrap(std::move(shaped.whole), name);
    // One material serves the whole and all its halves, so a cut does not change the surface.
    a.material = std::make_shared<engine::Material>("Lit");
    a.colliderRadius = shaped.colliderRadius;
    if (!shaped.cut) return a;
    for (int o = 0; o < procedural::kCutOrientationCount; ++o) {
        PieceSet& out = a.pieces[static_cast<size_t>(o)];
        out.normal = shaped.normals[static_cast<size_t>(o)];
        for (size_t h = 0; h < 2; ++h) {
            // The digits are the orientation and the half: orientation 2, half 1 of a kind is
            // named with the ending /piece21.
            out.halves[h] = Wrap(std::move(shaped.halves[static_cast<size_t>(o)][h]),
                                 name + "/piece" + std::to_string(o) + std::to_string(h));
            out.centres[h] = shaped.centres[static_cast<size_t>(o)][h];
        }
    }
    return a;
}

// Serves both as the mesh's name and, behind "thrown/", as the key on disk, so renaming a look
// also leaves its stored entry behind.
std::string FruitAssetName(FruitKind kind) { return std::string("fruit_") + procedural::GetFruitLook(kind).name; }

// Made ahead on a worker (MakeFruitAhead) or on first use, whichever comes first.
Ahead<ShapedThrown>& FruitAhead(FruitKind kind) {
    // The whole table is set up on the first call, and a function's static is initialised once
    // even when a worker and the main thread arrive together. Each slot carries its own recipe,
    // with kind captured by value because the loop variable is gone when it runs.
    static std::array<std::unique_ptr<Ahead<ShapedThrown>>, procedural::kFruitKindCount> made = [] {
        std::array<std::unique_ptr<Ahead<ShapedThrown>>, procedural::kFruitKindCount> a;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto kind = static_cast<FruitKind>(i);
            a[i] = std::make_unique<Ahead<ShapedThrown>>([kind] {
                const auto& look = procedural::GetFruitLook(kind);
                return Shape(GenerateThrown(FruitAssetName(kind), [kind] { return procedural::MakeFruitMesh(kind); }, &look.cap),
                             kFruitRadius);
            });
        }
        return a;
    }();
    return *made[static_cast<size_t>(kind)];
}

// Works as FruitAhead does, but only the two bombs get a cap look and so halves. Bananas stay
// whole and are scaled by their half length instead of a radius.
Ahead<ShapedThrown>& PropAhead(PropKind kind) {
    static std::array<std::unique_ptr<Ahead<ShapedThrown>>, procedural::kPropKindCount> made = [] {
        std::array<std::unique_ptr<Ahead<ShapedThrown>>, procedural::kPropKindCount> a;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto kind = static_cast<PropKind>(i);
            a[i] = std::make_unique<Ahead<ShapedThrown>>([kind] {
                const auto& look = procedural::GetPropLook(kind);
                const bool bomb = kind == PropKind::MinusTenBomb || kind == PropKind::GameOverBomb;
                // The inside of a bomb: dark powder under a thin shell.
                static const procedural::CapLook kShell{.flesh = {0.12f, 0.11f, 0.10f, 1}, .skinEdge = 0.06f};
                return Shape(GenerateThrown(look.name, [kind] { return procedural::MakePropMesh(kind); }, bomb ? &kShell : nullptr),
                             bomb ? kBombRadius : kBananaHalfLength);
            });
        }
        return a;
    }();
    return *made[static_cast<size_t>(kind)];
}

// Main thread: the engine's assets are made here, from what a worker may have made ahead.
const ThrownAssets& FruitAssets(FruitKind kind) {
    static std::array<std::unique_ptr<ThrownAssets>, procedural::kFruitKindCount> cache;
    auto& slot = cache[static_cast<size_t>(kind)];
    // Take is called once per kind, since the filled slot answers every later call. Nothing locks
    // this table, so a worker should go through FruitAhead and leave this function alone.
    if (!slot) slot = std::make_unique<ThrownAssets>(MakeThrownAssets(FruitAhead(kind).Take(), FruitAssetName(kind)));
    return *slot;
}

// The prop counterpart of FruitAssets, under the same rule: main thread only, one Take per kind.
// The returned reference stays valid, as a filled slot is not replaced.
const ThrownAssets& PropAssets(PropKind kind) {
    static std::array<std::unique_ptr<ThrownAssets>, procedural::kPropKindCount> cache;
    auto& slot = cache[static_cast<size_t>(kind)];
    if (!slot)
        slot = std::make_unique<ThrownAssets>(MakeThrownAssets(PropAhead(kind).Take(), procedural::GetPropLook(kind).name));
    return *slot;
}

// Variants wrap round: 4 gives the same texture as 1. The variant must not be negative, because
// the remainder would keep its sign and fall outside the table.
engine::TexturePtr SplatterTexture(int variant) {
    static std::array<engine::TexturePtr, 3> cache;
    auto& slot = cache[static_cast<size_t>(variant % 3)];
    static std::mutex mutex;
    // Held over both the test and the making, so that two callers asking for one variant at once
    // end up with a single texture.
    std::lock_guard lock(mutex);
    if (!slot) {
        const int v = variant % 3;
        const std::string name = "splatter_" + std::to_string(v);
        slot = ToTexture(cache::Image(name, [v] { return procedural::MakeSplatter(v); }), name);
    }
    return slot;
}

engine::TexturePtr ParticleTexture() {
    static const engine::TexturePtr dot = MakeCatalogTexture("particle", procedural::MakeParticleSprite);
    return dot;
}

engine::TexturePtr SparkTexture() {
    static const engine::TexturePtr spark = MakeCatalogTexture("spark", procedural::MakeSparkSprite);
    return spark;
}

// The sound manager plays the same clips: one generation serves both.
engine::AudioClipPtr BombImpactClip() { return CatalogClip("bomb_impact"); }
engine::AudioClipPtr BombExplosionClip() { return CatalogClip("bomb_explosion"); }

std::string Capitalised(std::string_view name) {
    std::string s(name);
    // toupper is only defined for values an unsigned char can hold, hence the inner cast; a plain
    // char may be negative. An empty name passes through unchanged.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

engine::Color WithAlpha(engine::Color c, float a) {
    c.a = a;
    return c;
}

// ---------------------------------------------------------------------------------------
// Builders.

/// Two halves that fly apart along the cut's normal and go after a few seconds.
void BuildPieces(engine::SceneObject& root, const PieceSet& set, const engine::MaterialPtr& material,
                 engine::AudioClipPtr sound = {}) {
    root.SetLayer(Layers::kDebris);
    for (size_t h = 0; h < 2; ++h) {
        auto& half = kit::Child(root, "Half" + std::to_string(h));
        half.SetLayer(Layers::kDebris);
        // The half's mesh is centred on itself, so this puts it back where it sat in the whole.
        // Without it both halves would start on top of each other at the root.
        half.transform().SetLocalPosition(set.centres[h]);
        auto& renderer = half.Add<engine::MeshRenderer>();
        renderer.mesh = set.halves[h];
        renderer.material = material;
        half.Add<engine::RigidBody>();
        half.Add<RandomForce>().m_dir = h == 0 ? set.normal : -set.normal;
    }
    auto& lifetime = root.Add<DestroyOwnObject>();
    // The timer sits on the root and takes both halves with it. Fruit pieces pass no sound; a
    // bomb's debris hands over its impact or explosion clip here.
    lifetime.delay = kPieceLifetimeSeconds;
    lifetime.destroyChildren = true;
    lifetime.destroySound = std::move(sound);
}

/// Juice on the screen side of the cut, streaked along the stroke.
void BuildSplatter(engine::SceneObject& root, FruitKind kind, int orientation) {
    // The stroke's direction on screen for each orientation: vertical, horizontal, rising, falling.
    static constexpr float kStrokeDegrees[procedural::kCutOrientationCount] = {0, 90, -45, 45};
    auto& quad = kit::Child(root, "Splatter");
    quad.transform().SetLocalEulerAngles({0, 0, kStrokeDegrees[orientation]});
    // The quad has side 1, so the splatter is 2.6 fruit radii wide, or 1.3 times the fruit's
    // diameter.
    quad.transform().SetLocalScale(Vector3(2.6f * kFruitRadius));
    auto& renderer = quad.Add<engine::MeshRenderer>();
    renderer.mesh = QuadMesh();
    // One material per kind and silhouette, shared by every splatter: the fade tints the renderer.
    static std::array<std::vector<engine::MaterialPtr>, procedural::kFruitKindCount> shared;
    // Filled by the kind's first splatter and reused by all later ones. The fade below receives
    // the full list, not just the shape chosen here.
    std::vector<engine::MaterialPtr>& shapes = shared[static_cast<size_t>(kind)];
    if (shapes.empty()) {
        for (int v = 0; v < kSplatterShapes; ++v) {
            auto material = std::make_shared<engine::Material>("UnlitTransparent");
            material->SetMainTex(SplatterTexture(v));
            material->SetColor(WithAlpha(procedural::GetFruitLook(kind).juice, 0.85f));
            shapes.push_back(std::move(material));
        }
    }
    // The remainder keeps the index inside the list should there be fewer shapes than
    // orientations; orientations then share silhouettes.
    renderer.material = shapes[static_cast<size_t>(orientation % kSplatterShapes)];
    auto& fade = root.Add<SplatterFade>();
    fade.timeBeforeFadeStarts = kSplatterHoldSeconds;
    fade.shapes = shapes;
}

// The numbers of one burst. The callers fill it by position, so fields must keep their order, and
// a field put in the middle shifts every value after it.
struct BurstLook {
    engine::Color color;
    int count;
    float speedMin, speedMax, sizeMin, sizeMax, radius, gravity;
    bool additive;
    engine::TexturePtr texture;
};

/// A one-off particle burst that removes itself once its particles are gone. Every burst of a
/// look shares one material.
void BuildBurst(engine::SceneObject& root, const BurstLook& look, const engine::MaterialPtr& material) {
    auto& particles = root.Add<engine::ParticleSystem>();
    // The cap on particles equals the burst's count, so the burst just fits. The end colour is the
    // start colour with alpha 0, so particles fade without changing hue.
    particles.Apply({.duration = 0.5f, .burstCount = look.count,
                     .startLifetimeMin = 0.4f, .startLifetimeMax = 0.9f,
                     .startSpeedMin = look.speedMin, .startSpeedMax = look.speedMax,
                     .startSizeMin = look.sizeMin, .startSizeMax = look.sizeMax,
                     .startColor = look.color, .endColor = WithAlpha(look.color, 0),
                     .gravityScale = look.gravity, .shapeRadius = look.radius, .maxParticles = look.count,
                     .material = material});
    // The emitter runs 0.5 s and a particle lives at most 0.9 s, so the last is gone by 1.4 s.
    // Lengthening either above means raising this delay, or particles vanish in mid-flight.
    root.Add<DestroyOwnObject>().delay = 1.5f;
}

// Called while a template is being registered, in the capture of its builder, so the copies made
// later all hold the same material.
engine::MaterialPtr BurstMaterial(const BurstLook& look) {
    return engine::MakeMaterial(look.additive ? "Additive" : "UnlitTransparent", look.texture);
}

engine::MaterialPtr FuseMaterial() {
    static const engine::MaterialPtr material = engine::MakeMaterial("Additive", SparkTexture());
    return material;
}

void AddThrownBody(engine::SceneObject& root, float radius) {
    // This is the layer BuildSlicer puts in the blade's sliceableObjects mask; on another one the
    // blade would not look for the object.
    root.SetLayer(Layers::kSliceable);
    root.Add<engine::RigidBody>();
    auto& collider = root.Add<engine::SphereCollider>();
    collider.trigger = true;
    collider.radius = radius;
}

void AddLook(engine::SceneObject& root, const ThrownAssets& assets) {
    auto& renderer = root.Add<engine::MeshRenderer>();
    renderer.mesh = assets.whole;
    renderer.material = assets.material;
}

struct OtherKind {
    ObjectType type;
    PropKind prop;
    const char* name;
};
// The length comes from kObjectTypeCount, so a new object type needs a row here; otherwise the
// last row is zeroed and its null name cannot become a string. Rows are found by their type, not
// by position. The name is also the stem of the kind's effect templates.
constexpr std::array<OtherKind, kObjectTypeCount> kOthers{{
    {ObjectType::TwoTimesScoreBanana, PropKind::DoubleScoreBanana, "Banana/TwoTimesScore"},
    {ObjectType::FrenzyBanana, PropKind::FrenzyBanana, "Banana/Frenzy"},
    {ObjectType::FreezeBanana, PropKind::FreezeBanana, "Banana/Freeze"},
    {ObjectType::MinusTenBomb, PropKind::MinusTenBomb, "Bomb/MinusTen"},
    {ObjectType::GameOverBomb, PropKind::GameOverBomb, "Bomb/GameOver"},
}};

bool IsBomb(ObjectType type) { return type == ObjectType::MinusTenBomb || type == ObjectType::GameOverBomb; }

// What a fruit's cut spawns, by orientation.
struct FruitEffects {
    const engine::Template* burst = nullptr;
    // Indexed by orientation: 0 vertical, 1 horizontal, 2 and 3 the two diagonals.
    std::array<const engine::Template*, procedural::kCutOrientationCount> pieces{}, slices{};
};

void FillFruitWith(engine::SceneObject& root, FruitKind kind, bool inGameScene, const FruitEffects& effects);

// Registers the pieces, splatters and burst first, then the fruit, whose builder captures pointers
// to them. A template therefore has to stay at its address once registered.
void RegisterFruit(FruitKind kind) {
    const auto& look = procedural::GetFruitLook(kind);
    FruitEffects effects;
    for (int o = 0; o < procedural::kCutOrientationCount; ++o) {
        const auto i = static_cast<size_t>(o);
        effects.pieces[i] = &engine::Templates::Register(FruitPiecesTemplateName(kind, o), [kind, o](engine::SceneObject& root) {
            // Looked up when a copy is built, not at registration, so registering costs no mesh
            // and a worker can still be making it.
            const ThrownAssets& assets = FruitAssets(kind);
            BuildPieces(root, assets.pieces[static_cast<size_t>(o)], assets.material);
        });
        effects.slices[i] = &engine::Templates::Register(FruitSliceTemplateName(kind, o),
                                                         [kind, o](engine::SceneObject& root) { BuildSplatter(root, kind, o); });
    }
    // 24 drops at speeds of 8 to 22 and sizes of 0.5 to 1.3, starting within half a fruit radius.
    // Gravity of 2 pulls the juice down, and it is blended rather than added because it is no
    // light.
    const BurstLook burst{look.juice, 24, 8, 22, 0.5f, 1.3f, 0.5f * kFruitRadius, 2, false, ParticleTexture()};
    effects.burst = &engine::Templates::Register(
        FruitBurstTemplateName(kind),
        [burst, material = BurstMaterial(burst)](engine::SceneObject& root) { BuildBurst(root, burst, material); });
    // The effects are found here once, not by name for every fruit a pool makes in play.
    engine::Templates::Register(FruitTemplateName(kind), [kind, effects](engine::SceneObject& root) {
        // Gives the fruit its body and collider here, since FillFruitWith adds only the look and
        // the cut behaviour.
        AddThrownBody(root, FruitColliderRadius(kind));
        FillFruitWith(root, kind, true, effects);
    });
}

// Registers one banana or bomb with its effects, effects first as for fruit. Bananas get a burst;
// bombs get an explosion and debris. The suffixes used here must match those in
// CutEffectWarmCounts, which names the same templates.
void RegisterOther(const OtherKind& kind) {
    const std::string name = kind.name;
    const auto& look = procedural::GetPropLook(kind.prop);
    const bool bomb = IsBomb(kind.type);
    // Both looks have zero gravity, so the sparks fly straight out. A bomb throws 60 of them at 15
    // to 45, a banana 36 at 10 to 30.
    const BurstLook burst = bomb ? BurstLook{look.accent, 60, 15, 45, 0.8f, 2.2f, kBombRadius, 0, true, SparkTexture()}
                                 : BurstLook{look.accent, 36, 10, 30, 0.6f, 1.6f, kBananaHalfLength, 0, true, SparkTexture()};
    const engine::Template& particles = engine::Templates::Register(
        name + (bomb ? "/Explosion" : "/Burst"),
        [burst, material = BurstMaterial(burst)](engine::SceneObject& root) { BuildBurst(root, burst, material); });
    // Stays null for bananas, which have no halves to build debris from.
    const engine::Template* debris = nullptr;
    if (bomb) {
        const bool gameOver = kind.type == ObjectType::GameOverBomb;
        debris = &engine::Templates::Register(name + "/Debris", [prop = kind.prop, gameOver](engine::SceneObject& root) {
            const ThrownAssets& assets = PropAssets(prop);
            // A bomb breaks along orientation 2, a rising stroke, however it was actually cut.
            BuildPieces(root, assets.pieces[2], assets.material, gameOver ? BombExplosionClip() : BombImpactClip());
        });
    }
    // The pointers and the row are captured by value because the builder runs long after this
    // function has returned.
    engine::Templates::Register(name, [kind, bomb, particles = &particles, debris, accent = look.accent](engine::SceneObject& root) {
        const ThrownAssets& assets = PropAssets(kind.prop);
        root.SetTag(std::string(DestroyBombOrPowerUp::kBombOrPowerUpTag));
        AddThrownBody(root, assets.colliderRadius);
        AddLook(root, assets);
        auto& cut = root.Add<DestroyBombOrPowerUp>();
        cut.oType = kind.type;
        // Only the fields for this object's own type are set; the others keep their defaults. A
        // bomb type needs its debris assigned as well as its particles.
        switch (kind.type) {
            case ObjectType::TwoTimesScoreBanana: cut.twoTimesScoreParticleEffect = particles; break;
            case ObjectType::FrenzyBanana: cut.frenzyParticleEffect = particles; break;
            case ObjectType::FreezeBanana: cut.freezeParticleEffect = particles; break;
            case ObjectType::MinusTenBomb:
                cut.minusTenParticleEffect = particles;
                cut.minusTenBombGibs = debris;
                break;
            case ObjectType::GameOverBomb:
                cut.gameOverBombParticleEffect = particles;
                cut.gameOverBombGibs = debris;
                break;
        }
        if (!bomb) {
            // A soft halo behind a power-up banana, so it reads as special among the fruit.
            auto& glow = kit::Child(root, "Glow");
            // The arena's camera sits at negative z, so a positive z is behind the banana; the
            // draw order of -1 agrees with that.
            glow.transform().SetLocalPosition({0, 0, 1.5f});
            // 3.2 half lengths make the halo 1.6 times as wide as the banana is long.
            auto& halo = kit::AddSprite(glow, engine::Vector2(3.2f * kBananaHalfLength), WithAlpha(accent, 0.6f), -1);
            halo.sprite = ParticleTexture();
            halo.additive = true;
            // Bananas are finished here; what follows is for bombs alone.
            return;
        }
        // The burning fuse, so a bomb reads as one at a glance.
        auto& fuse = kit::Child(root, "Fuse");
        // The tip is given in the unscaled mesh's units, so it takes the same factor that Shape
        // gave the bomb. Using another scale would lift the sparks off the fuse.
        fuse.transform().SetLocalPosition(procedural::GetPropLook(kind.prop).fuseTip * kBombRadius);
        // At 40 sparks a second living at most 0.35 s, about 14 are alive at once, well under the
        // cap of 40. In world space they stay where they were born and trail behind the flying
        // bomb.
        fuse.Add<engine::ParticleSystem>().Apply({
            .looping = true, .emissionRate = 40, .burstCount = 0,
            .startLifetimeMin = 0.15f, .startLifetimeMax = 0.35f, .startSizeMax = 0.7f,
            .startColor = {1, 0.8f, 0.3f, 1}, .endColor = {1, 0.3f, 0.1f, 0},
            .shapeRadius = 0.1f, .maxParticles = 40, .worldSpace = true,
            .material = FuseMaterial()});
    });
}

}  // namespace

// The stem of all of a fruit's template names: a look called "plum" gives "Fruit/Plum", and its
// pieces for orientation 2 "Fruit/Plum/Pieces/2".
std::string FruitTemplateName(FruitKind kind) { return "Fruit/" + Capitalised(procedural::GetFruitLook(kind).name); }

std::string FruitPiecesTemplateName(FruitKind kind, int orientation) {
    return FruitTemplateName(kind) + "/Pieces/" + std::to_string(orientation);
}

std::string FruitSliceTemplateName(FruitKind kind, int orientation) {
    return FruitTemplateName(kind) + "/Slice/" + std::to_string(orientation);
}

std::string FruitBurstTemplateName(FruitKind kind) { return FruitTemplateName(kind) + "/Burst"; }

// Gives an empty name for a type without a row in kOthers, so a caller that may meet one has to
// check.
std::string OtherTemplateName(ObjectType type) {
    for (const OtherKind& kind : kOthers)
        if (kind.type == type) return kind.name;
    return {};
}

// Pairs every effect template with the number of copies to have ready. A fruit yields two entries
// per orientation and one burst, nine for four orientations; the other kinds add two per bomb and
// one per banana, seven in all.
std::vector<std::pair<std::string, int>> CutEffectWarmCounts(const CutEffectWarmth& warmth) {
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& look : procedural::FruitLooks()) {
        for (int o = 0; o < procedural::kCutOrientationCount; ++o) {
            counts.emplace_back(FruitPiecesTemplateName(look.kind, o), warmth.fruitPieces);
            counts.emplace_back(FruitSliceTemplateName(look.kind, o), warmth.fruitSlice);
        }
        counts.emplace_back(FruitBurstTemplateName(look.kind), warmth.fruitBurst);
    }
    for (const OtherKind& kind : kOthers) {
        const std::string name = kind.name;
        if (IsBomb(kind.type)) {
            // An explosion and its debris appear together, so both take the same count.
            const int count = kind.type == ObjectType::MinusTenBomb ? warmth.minusTenBomb : warmth.gameOverBomb;
            counts.emplace_back(name + "/Explosion", count);
            counts.emplace_back(name + "/Debris", count);
        } else {
            counts.emplace_back(name + "/Burst", warmth.bananaBurst);
        }
    }
    return counts;
}

std::vector<std::string> FruitTemplateNames() {
    std::vector<std::string> names;
    for (const auto& look : procedural::FruitLooks()) names.push_back(FruitTemplateName(look.kind));
    return names;
}

// Asks for the finished assets, not just the shape, so a first call makes them on the spot and
// belongs on the main thread.
float FruitColliderRadius(FruitKind kind) { return FruitAssets(kind).colliderRadius; }

// Stops at plain mesh data, which makes it fit for a worker; the engine's side waits for
// FruitAssets.
void PregenerateFruit(FruitKind kind) { FruitAhead(kind).Make(); }

void PregenerateThrownAssets() {
    for (const auto& look : procedural::FruitLooks()) FruitAhead(look.kind).Make();
    for (const OtherKind& kind : kOthers) PropAhead(kind.prop).Make();
}

// Wraps at most one finished kind per call, so a caller can spread the work over frames. False
// means nothing is waiting right now, not that all kinds are done. Props have their turn only when
// no fruit is ready, and moving on relies on Ready turning false once a kind has been taken.
bool TakeThrownMadeAhead() {
    for (const auto& look : procedural::FruitLooks())
        if (FruitAhead(look.kind).Ready()) {
            FruitAssets(look.kind);
            return true;
        }
    for (const OtherKind& kind : kOthers)
        if (PropAhead(kind.prop).Ready()) {
            PropAssets(kind.prop);
            return true;
        }
    return false;
}

// The catalogue must hold a clip for each number from 0 up to one less than kSplatVariants. The
// list is made on first use and then shared by reference.
const std::vector<engine::AudioClipPtr>& SplatClips() {
    static const std::vector<engine::AudioClipPtr> clips = [] {
        std::vector<engine::AudioClipPtr> v;
        for (int i = 0; i < procedural::kSplatVariants; ++i) v.push_back(CatalogClip("splat_" + std::to_string(i)));
        return v;
    }();
    return clips;
}

const std::vector<engine::AudioClipPtr>& SwipeClips() {
    static const std::vector<engine::AudioClipPtr> clips = [] {
        std::vector<engine::AudioClipPtr> v;
        for (int i = 0; i < procedural::kWhooshVariants; ++i)
            v.push_back(CatalogClip("whoosh_" + std::to_string(i)));
        return v;
    }();
    return clips;
}

engine::TexturePtr BladeTrailTexture() {
    static const engine::TexturePtr trail = MakeCatalogTexture("blade_trail", procedural::MakeBladeTrail);
    return trail;
}

namespace {

void FillFruitWith(engine::SceneObject& root, FruitKind kind, bool inGameScene, const FruitEffects& effects) {
    root.SetTag(std::string(Tags::fruitTag));
    // Set here as well as in AddThrownBody, because FillFruit reaches this point without a thrown
    // body.
    root.SetLayer(Layers::kSliceable);
    AddLook(root, FruitAssets(kind));
    auto& cut = root.Add<DestroyFruit>();
    cut.inGameScene = inGameScene;
    cut.fruitExplosionParticleSystem = effects.burst;
    cut.splatSounds = SplatClips();
    // The order is that of the orientation index, so the "1Diagonal" field has index 2, the rising
    // stroke, and the plain diagonal index 3, the falling one. Swapping them would show pieces and
    // splatter at right angles to the stroke.
    const engine::Template** gibs[] = {&cut.gibsForVerticalCuts, &cut.gibsForHorizontalCuts, &cut.gibsFor1DiagonalCuts,
                                       &cut.gibsForDiagonalCuts};
    const engine::Template** slices[] = {&cut.sliceForVerticalCuts, &cut.sliceForHorizontalCuts, &cut.sliceFor1DiagonalCuts,
                                         &cut.sliceForDiagonalCuts};
    // Both tables above have four entries while the loop runs over every orientation, so a new
    // orientation needs a field in each.
    for (size_t o = 0; o < effects.pieces.size(); ++o) {
        *gibs[o] = effects.pieces[o];
        *slices[o] = effects.slices[o];
    }
}

}  // namespace

// For fruit made outside the fruit template, with inGameScene left to the caller. It adds no body
// or collider, and it looks up each effect by name on every call, which is why pooled fruit take
// the captured pointers instead.
void FillFruit(engine::SceneObject& root, FruitKind kind, bool inGameScene) {
    FruitEffects effects;
    effects.burst = engine::Templates::Find(FruitBurstTemplateName(kind));
    for (int o = 0; o < procedural::kCutOrientationCount; ++o) {
        effects.pieces[static_cast<size_t>(o)] = engine::Templates::Find(FruitPiecesTemplateName(kind, o));
        effects.slices[static_cast<size_t>(o)] = engine::Templates::Find(FruitSliceTemplateName(kind, o));
    }
    FillFruitWith(root, kind, inGameScene, effects);
}

// Makes the burst textures and materials at once but no thrown mesh, so it need not wait for the
// workers. The order of the kinds is free, as each registers its own effects before itself.
void RegisterGameplayTemplates() {
    for (const auto& look : procedural::FruitLooks()) RegisterFruit(look.kind);
    for (const OtherKind& kind : kOthers) RegisterOther(kind);
}

}  // namespace content
