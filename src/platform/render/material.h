#pragma once
// How a surface looks: a main colour, lit or unlit, in fog or not. Materials are shared: every
// renderer naming "simpleFogMat" holds the same one, so a colour set on it at run time shows
// on all of them. A per-renderer change goes through a MaterialPropertyBlock instead
// (renderer.h), which leaves the shared material and the renderer's twins alone.
//
// Named materials live in the content's materials.json:
//
//   { "materials": {
//       "simpleFogMat": { "color": "#A8D8EA" },
//       "Diamond":      { "color": "#56CCF2", "surface": "gem" },
//       "Sky":          { "color": "#FFFFFF", "lit": false, "fog": false },
//       "Far":          { "color": "#7D8799", "fogLimit": 0.6 } } }
//
// "surface" picks how a lit surface is shaded beyond its colour (see Surface below).
//
// A renderer field of type MaterialRef takes a name from that file, a colour ("#EB5757", a
// lit material of its own) or an object like the entries above (also its own).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace platform {

// How the shader treats a lit surface beyond its colour and the light.
enum class Surface : uint8_t {
    Plain = 0,
    // A course top: faint bands across it that stream past as the camera moves, painted lines
    // along it where RenderSettings::SetGroundLineX puts them, and sides in a shade of the
    // sky's colour.
    Ground = 1,
    // A cut stone: a sharp highlight per facet and a sparkle that travels over the facets.
    Gem = 2,
    // Edged with a cool light where it turns away from the camera, so it reads inside a crowd.
    Rim = 3,
    // Dark and light squares across the surface's top, a unit and a half each.
    Checker = 4,
};
// The name a content file gives a surface ("plain", "ground", "gem", "rim", "checker"); false
// when it is none of them.
bool ParseSurface(std::string_view name, Surface& out);

class Material {
public:
    // The one colour property: the main colour, alpha included (below 1 draws see-through).
    static constexpr const char* kColor = "_Color";

    explicit Material(std::string name = "", Color color = {1, 1, 1, 1});

    const std::string& name() const { return name_; }
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    // By property name; only "_Color" exists. Another name is reported and changes nothing
    // (GetColor then gives the main colour).
    bool HasProperty(std::string_view property) const { return property == kColor; }
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& color);

    // Lit surfaces take the directional light and the ambient; unlit ones show their colour flat.
    bool lit() const { return lit_; }
    void SetLit(bool lit) { lit_ = lit; }
    // Whether distance fog covers the surface.
    bool fog() const { return fog_; }
    void SetFog(bool fog) { fog_ = fog; }
    // How much of the fog colour covers the surface at most, however far: below 1 a far
    // surface keeps its shape, tinted by the fog (buildings on the horizon). [Limits: 0..1]
    float fogLimit() const { return fogLimit_; }
    void SetFogLimit(float limit) { fogLimit_ = limit; }
    bool transparent() const { return color_.a < 0.999f; }
    Surface surface() const { return surface_; }
    void SetSurface(Surface surface) { surface_ = surface; }

    // A copy with its own colour, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

private:
    std::string name_;
    Color color_;
    bool lit_ = true;
    bool fog_ = true;
    float fogLimit_ = 1;
    Surface surface_ = Surface::Plain;
};

using MaterialRef = std::shared_ptr<Material>;

// Builds a material from its description in content (an entry of materials.json): an object
// with "color", "lit" and "fog", or a bare colour string. False with a message naming the key.
bool ParseMaterial(const Json& value, const std::string& name, Material& out, std::string& error);

// The named materials of the content folder, read from materials.json on first use and read
// again after every scene reload, so edits show on R. A content folder without the file uses
// the game's own (the source tree's content/materials.json); with neither, the library holds
// only "Default" (white, lit) and what code adds.
class MaterialLibrary final : public EngineSystem {
public:
    static constexpr const char* kFileName = "materials.json";

    // The current engine's library.
    static MaterialLibrary& Current();

    // Null when there is no such material.
    MaterialRef Find(std::string_view name);
    // Adds or replaces a named material (tests, tools, code-made content).
    void Add(MaterialRef material);
    std::vector<std::string> Names();
    // Errors met reading the file, empty when it read well (or is absent).
    const std::string& loadError();

    void SceneUnloaded() override;

private:
    void EnsureLoaded();
    void LoadFile(const std::filesystem::path& file);

    bool loaded_ = false;
    std::string loadError_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
};

template <>
struct FieldCodec<MaterialRef> {
    static const char* Name() { return "material"; }
    static bool Load(const Json& v, MaterialRef& out, FieldLoadContext&, std::string& error);
    static Json Save(const MaterialRef& v);
    // Clones share the material, as every placed copy of a template does.
    static void Copy(const MaterialRef& from, MaterialRef& to) { to = from; }
};

// Per-renderer overrides of material properties, by name ("_Color"). Read a renderer's with
// GetPropertyBlock, change, give it back with SetPropertyBlock.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view property, const Color& color);
    // False (and `out` untouched) when the block does not override it.
    bool TryGetColor(std::string_view property, Color& out) const;
    Color GetColor(std::string_view property) const;
    bool HasColor(std::string_view property) const;
    bool isEmpty() const { return colors_.empty(); }
    void Clear() { colors_.clear(); }
    const std::vector<std::pair<std::string, Color>>& colors() const { return colors_; }

private:
    std::vector<std::pair<std::string, Color>> colors_;
};

}  // namespace platform
