/*
 * Turns JSON into materials and keeps the named ones in a library that is filled on first use. A
 * library call goes through EnsureLoaded, which picks one file; LoadFile then hands each entry to
 * ParseMaterial. The field codec uses both routes: a name gives the library's shared material,
 * while an inline colour or object is parsed into a material of the field's own. SceneUnloaded
 * marks the library stale, so the next call reads the file again. Property blocks stand apart,
 * holding colours by property name.
 */
#include "platform/render/material.h"


#include "platform/core/bounded_read.h"
#include "platform/core/content.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// The library holds this name even when no file could be read.
constexpr const char* kDefaultMaterial = "Default";

void ReportUnknownProperty(const std::string& owner, std::string_view property) {
    Log::Error(Concat(owner, ": no colour property '", property, "'; the one there is is \"", Material::kColor, "\""));
}

// A missing key counts as success and leaves `out` alone, so the caller sets the default
// beforehand. False means only that the value has the wrong type.
bool ReadBool(const Json& object, const char* key, bool& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) {
        error = Concat("\"", key, "\" expects true or false, got ", DescribeJson(*it));
        return false;
    }
    out = it->get<bool>();
    return true;
}

// A number from 0 to 1, when the key is there.
bool ReadFraction(const Json& object, const char* key, float& out, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    // The range is tested as a negated "inside", so a NaN fails too, and on the double, before
    // narrowing to float: 1 passes, 1.5 is refused.
    if (!it->is_number() || !(it->get<double>() >= 0 && it->get<double>() <= 1)) {
        error = Concat("\"", key, "\" expects a number from 0 to 1, got ", DescribeJson(*it));
        return false;
    }
    out = it->get<float>();
    return true;
}

// ParseMaterial's error message lists these names by hand, so a new surface has to be added there
// as well.
constexpr std::pair<const char*, Surface> kSurfaceNames[] = {
    {"plain", Surface::Plain}, {"ground", Surface::Ground}, {"gem", Surface::Gem},
    {"rim", Surface::Rim},     {"checker", Surface::Checker},
};

}  // namespace

// Matches exactly, case included; `out` keeps its value when the name is unknown.
bool ParseSurface(std::string_view name, Surface& out) {
    for (const auto& [known, surface] : kSurfaceNames) {
        if (name == known) {
            out = surface;
            return true;
        }
    }
    return false;
}

Material::Material(std::string name, Color color) : name_(std::move(name)), color_(color) {}

Color Material::GetColor(std::string_view property) const {
    // An unknown property is logged, yet the caller still gets the one colour. SetColor differs:
    // it logs and changes nothing.
    if (!HasProperty(property)) ReportUnknownProperty("material '" + name_ + "'", property);
    return color_;
}

void Material::SetColor(std::string_view property, const Color& color) {
    if (!HasProperty(property)) {
        ReportUnknownProperty("material '" + name_ + "'", property);
        return;
    }
    color_ = color;
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    // The suffix goes on once: a clone of "Gold" is "Gold (Instance)", and a clone of that keeps
    // the same name.
    if (name_.find(" (Instance)") == std::string::npos) copy->name_ = name_ + " (Instance)";
    return copy;
}

bool ParseMaterial(const Json& value, const std::string& name, Material& out, std::string& error) {
    // Starts from a fresh material, so nothing `out` held before survives, even when parsing
    // fails.
    out = Material(name);
    if (value.is_string()) {
        Color color;
        if (!ParseColor(value, color, error)) return false;
        out.SetColor(color);
        return true;
    }
    if (!value.is_object()) {
        error = "a material is a colour \"#RRGGBB\" or an object with \"color\", \"lit\", \"fog\", \"fogLimit\", \"surface\"; got " +
                DescribeJson(value);
        return false;
    }
    // Unknown keys are refused before any value is read, so a misspelt key is an error instead of
    // a silently ignored setting. A new key must be added to this test and to both messages.
    for (const auto& [key, entry] : value.items()) {
        if (key != "color" && key != "lit" && key != "fog" && key != "fogLimit" && key != "surface") {
            error = Concat("unknown material key \"", key, "\" (known: color, lit, fog, fogLimit, surface)");
            return false;
        }
    }
    // These locals are the defaults for absent keys: { "lit": false } gives a white, unlit, plain
    // material, fogged with a limit of 1.
    Color color{1, 1, 1, 1};
    if (const auto it = value.find("color"); it != value.end() && !ParseColor(*it, color, error)) {
        error = "\"color\": " + error;
        return false;
    }
    bool lit = true, fog = true;
    float fogLimit = 1;
    if (!ReadBool(value, "lit", lit, error) || !ReadBool(value, "fog", fog, error) ||
        !ReadFraction(value, "fogLimit", fogLimit, error)) {
        return false;
    }
    Surface surface = Surface::Plain;
    if (const auto it = value.find("surface"); it != value.end()) {
        if (!it->is_string() || !ParseSurface(it->get<std::string>(), surface)) {
            error = "\"surface\" expects one of \"plain\", \"ground\", \"gem\", \"rim\", \"checker\"; got " +
                    DescribeJson(*it);
            return false;
        }
    }
    // Applied only once every key has passed, so a bad object never leaves `out` half set.
    out.SetColor(color);
    out.SetLit(lit);
    out.SetFog(fog);
    out.SetFogLimit(fogLimit);
    out.SetSurface(surface);
    return true;
}

// ---- library ----

MaterialLibrary& MaterialLibrary::Current() { return Engine::Current().Module<MaterialLibrary>(); }

void MaterialLibrary::EnsureLoaded() {
    if (loaded_) return;
    // Set before the reading, so a missing or broken file is not tried again on every call, only
    // after SceneUnloaded.
    loaded_ = true;
    loadError_.clear();
    materials_.clear();
    materials_[kDefaultMaterial] = std::make_shared<Material>(kDefaultMaterial);
    // The content folder's own file; failing that, the game's, so content read from elsewhere
    // (tests, tools, a folder without one) still finds the game's materials.
    std::vector<std::filesystem::path> candidates;
    if (Engine::HasCurrent() && !Engine::Current().options().contentDir.empty()) {
        candidates.push_back(Engine::Current().options().contentDir / kFileName);
    }
    candidates.push_back(std::filesystem::path(STAIRRUN_SOURCE_CONTENT_DIR) / kFileName);
    for (const std::filesystem::path& file : candidates) {
        // With the error code, exists() reports trouble by returning false instead of throwing,
        // and the next candidate is tried.
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            // The first file that exists ends the search, even if it then fails to parse; the two
            // are never merged.
            LoadFile(file);
            return;
        }
    }
}

void MaterialLibrary::LoadFile(const std::filesystem::path& file) {
    std::string text;
    Json document;
    if (!ReadBoundedFile(file, kMaxContentFileBytes, &text, &loadError_) ||
        !ParseJsonDocument(text, file.string(), document, loadError_)) {
        Log::Error(loadError_);
        return;
    }
    const auto list = document.find("materials");
    // find() on a JSON value that is not an object returns end(), so calling it ahead of the
    // is_object() test is fine.
    if (!document.is_object() || list == document.end() || !list->is_object()) {
        loadError_ = file.string() + ": expected { \"materials\": { \"Name\": { ... }, ... } }";
        Log::Error(loadError_);
        return;
    }
    for (const auto& [name, entry] : list->items()) {
        auto material = std::make_shared<Material>(name);
        std::string error;
        if (!ParseMaterial(entry, name, *material, error)) {
            // One bad entry is skipped and the rest still load. With several bad ones each is
            // logged, but loadError_ keeps just the last.
            loadError_ = Concat(file.string(), ": material '", name, "': ", error);
            Log::Error(loadError_);
            continue;
        }
        // An entry called "Default" replaces the built-in one.
        materials_[name] = std::move(material);
    }
}

MaterialRef MaterialLibrary::Find(std::string_view name) {
    EnsureLoaded();
    const auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

void MaterialLibrary::Add(MaterialRef material) {
    EnsureLoaded();
    // Loading first matters: a later load would clear what was added. A material of the same name
    // is replaced here, though whoever holds the old one keeps it.
    if (material) materials_[material->name()] = std::move(material);
}

std::vector<std::string> MaterialLibrary::Names() {
    EnsureLoaded();
    std::vector<std::string> names;
    for (const auto& entry : materials_) names.push_back(entry.first);
    return names;
}

const std::string& MaterialLibrary::loadError() {
    EnsureLoaded();
    return loadError_;
}

// Only the flag changes. Materials stay in the map until the next call reloads, which also drops
// those put in by Add; references held elsewhere stay valid.
void MaterialLibrary::SceneUnloaded() { loaded_ = false; }

// ---- field codec ----

bool FieldCodec<MaterialRef>::Load(const Json& v, MaterialRef& out, FieldLoadContext&, std::string& error) {
    // A JSON null is a valid value meaning no material.
    out = nullptr;
    if (v.is_null()) return true;
    // A leading '#' marks a colour, so such a string goes to ParseMaterial below and not to the
    // lookup.
    if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] != '#') {
        const std::string name = v.get<std::string>();
        if (!Engine::HasCurrent()) {
            error = "material '" + name + "' named with no engine to look it up in";
            return false;
        }
        MaterialLibrary& library = MaterialLibrary::Current();
        // The field shares the library's object, so a change made through it shows wherever that
        // name is used.
        out = library.Find(name);
        if (!out) {
            error = "unknown material '" + name + "' (" + MaterialLibrary::kFileName + " has:";
            for (const std::string& known : library.Names()) error += " " + known;
            error += ")";
            return false;
        }
        return true;
    }
    // Its empty name is what tells Save to write the values out instead of a name.
    auto own = std::make_shared<Material>();
    if (!ParseMaterial(v, "", *own, error)) return false;
    out = std::move(own);
    return true;
}

Json FieldCodec<MaterialRef>::Save(const MaterialRef& v) {
    if (!v) return nullptr;
    if (!v->name().empty()) return v->name();
    return {{"color", FieldCodec<Color>::Save(v->color())}, {"lit", v->lit()}, {"fog", v->fog()}, {"fogLimit", v->fogLimit()}};
}

// ---- property block ----

void MaterialPropertyBlock::SetColor(std::string_view property, const Color& color) {
    if (property != Material::kColor) {
        ReportUnknownProperty("MaterialPropertyBlock", property);
        return;
    }
    // Overwrites in place, so a property appears at most once and the lookup can stop at its first
    // match.
    for (auto& [name, value] : colors_) {
        if (name == property) {
            value = color;
            return;
        }
    }
    colors_.emplace_back(std::string(property), color);
}

bool MaterialPropertyBlock::TryGetColor(std::string_view property, Color& out) const {
    for (const auto& [name, value] : colors_) {
        if (name == property) {
            out = value;
            return true;
        }
    }
    return false;
}

Color MaterialPropertyBlock::GetColor(std::string_view property) const {
    // A colour never set comes back as transparent black; HasColor tells that apart from one set
    // to the same value.
    Color color{0, 0, 0, 0};
    TryGetColor(property, color);
    return color;
}

bool MaterialPropertyBlock::HasColor(std::string_view property) const {
    Color ignored;
    return TryGetColor(property, ignored);
}

}  // namespace platform
