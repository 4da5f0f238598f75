#pragma once
// A shader by name with named properties ("_Color", "_MainTex", "_AberrationOffset" ...).
// Shaders the renderer knows: "Lit", "Unlit", "UnlitTransparent", "Additive", "Sprite",
// "ChromaticAberration" (a post effect).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

class Material {
public:
    explicit Material(std::string shader = "Lit") : m_shader(std::move(shader)) {}

    const std::string& shader() const { return m_shader; }
    void SetShader(std::string shader) { m_shader = std::move(shader); }

    void SetColor(std::string_view name, const Color& c) { Assign(m_colors, name, c); }
    /// White when absent.
    Color GetColor(std::string_view name) const;
    bool HasColor(std::string_view name) const { return m_colors.find(name) != m_colors.end(); }
    void SetFloat(std::string_view name, float v) { Assign(m_floats, name, v); }
    /// 0 when absent.
    float GetFloat(std::string_view name) const;
    void SetTexture(std::string_view name, TexturePtr t) { Assign(m_textures, name, std::move(t)); }
    /// Null when absent.
    TexturePtr GetTexture(std::string_view name) const;

    // The main colour and texture.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    TexturePtr MainTex() const { return GetTexture("_MainTex"); }
    void SetMainTex(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }

    /// Drawing order among transparent materials: lower first.
    int drawOrder = 0;

private:
    // Looks up before inserting, so that setting a known property every frame allocates nothing.
    template <class Map, class Value>
    static void Assign(Map& map, std::string_view name, Value&& value) {
        if (auto it = map.find(name); it != map.end())
            it->second = std::forward<Value>(value);
        else
            map.emplace(std::string(name), std::forward<Value>(value));
    }

    std::string m_shader;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, TexturePtr, std::less<>> m_textures;
};

using MaterialPtr = std::shared_ptr<Material>;

/// A new material of `shader`, drawing `mainTex` when one is given.
inline MaterialPtr MakeMaterial(std::string shader, TexturePtr mainTex = nullptr) {
    auto material = std::make_shared<Material>(std::move(shader));
    if (mainTex) material->SetMainTex(std::move(mainTex));
    return material;
}

/// Global shader colours such as "_AmbientColor".
namespace Shader {
void SetSharedColor(std::string_view name, const Color& c);
/// Black when never set.
Color SharedColor(std::string_view name);
bool HasSharedColor(std::string_view name);
}  // namespace Shader

/// Linear fog and ambient light of the scene.
struct Atmosphere {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientLight{0.4f, 0.4f, 0.4f, 1};
    /// The direction light travels in, world space.
    Vector3 lightDirection{0.3f, -0.6f, 0.75f};
    Color lightColor{1, 1, 1, 1};

    static Atmosphere& Get();
};

}  // namespace engine
