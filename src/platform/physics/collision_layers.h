#pragma once
// Layer names and which pairs of layers collide. Loaded from the content folder's
// physics.json when there is one; without it everything collides with everything:
//
//     {"layers": {"8": "Ground", "9": "Character", "10": "Ragdoll"},
//      "ignore": [["Character", "Ragdoll"], ["Ragdoll", "Ragdoll"]]}
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class CollisionLayers {
public:
    static constexpr int kCount = 32;

    CollisionLayers();

    // Replaces names and matrix with the file's; on an error nothing changes and `error`
    // names the file and the entry at fault. A missing file is no error.
    bool LoadFile(const std::filesystem::path& file, std::string& error);
    bool Load(const nlohmann::json& document, const std::string& file, std::string& error);
    // Takes the other's names and matrix as a change of this one.
    void Assign(const CollisionLayers& other);

    // -1 for a name no layer has.
    int NameToLayer(std::string_view name) const;
    // "" for a layer without a name or out of range.
    const std::string& LayerToName(int layer) const;

    bool Collides(int layerA, int layerB) const;
    void SetCollides(int layerA, int layerB, bool collide);
    // The layers that `layer` collides with, as a bit mask.
    uint32_t maskOf(int layer) const;
    // Bumped by every change, so the world can refresh the filters of its objects.
    uint32_t revision() const { return revision_; }

private:
    std::array<std::string, kCount> names_;
    std::array<uint32_t, kCount> masks_;
    uint32_t revision_ = 0;
};

}  // namespace platform
