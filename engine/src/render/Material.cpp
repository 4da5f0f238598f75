/*
 * Looks up material properties by name, with a default for names that were not set, and holds the
 * process-wide shared shader colours and atmosphere settings, both created on first use.
 */
#include "engine/render/Material.h"

namespace engine {

Color Material::GetColor(std::string_view name) const {
    auto it = m_colors.find(name);
    return it == m_colors.end() ? Color::White() : it->second;
}

float Material::GetFloat(std::string_view name) const {
    auto it = m_floats.find(name);
    return it == m_floats.end() ? 0.0f : it->second;
}

TexturePtr Material::GetTexture(std::string_view name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second;
}

namespace Shader {
namespace {
// The transparent comparator lets a string_view be looked up without building a std::string; only
// storing a colour builds one.
std::map<std::string, Color, std::less<>>& Globals() {
    static std::map<std::string, Color, std::less<>> globals;
    return globals;
}
}  // namespace

void SetSharedColor(std::string_view name, const Color& c) { Globals().insert_or_assign(std::string(name), c); }

Color SharedColor(std::string_view name) {
    auto it = Globals().find(name);
    return it == Globals().end() ? Color::Black() : it->second;
}

// Tells an unset colour from one set to black, which SharedColor returns alike.
bool HasSharedColor(std::string_view name) { return Globals().find(name) != Globals().end(); }
}  // namespace Shader

Atmosphere& Atmosphere::Get() {
    static Atmosphere settings;
    return settings;
}

}  // namespace engine
