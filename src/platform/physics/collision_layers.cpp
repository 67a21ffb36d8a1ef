/*
 * Keeps the names of 32 layers and a symmetric table of which pairs collide, one 32-bit mask per
 * layer. LoadFile reads and parses the file and passes the document to Load, which builds a
 * complete separate table and takes it over with Assign only once everything has been accepted.
 * Changes to the table raise the revision, by which users of the table can tell that their filters
 * are out of date.
 */
#include "platform/physics/collision_layers.h"


#include "platform/core/bounded_read.h"
#include "platform/core/content.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// LayerToName returns a reference, so its answer for an out-of-range layer must outlive the call.
const std::string kNoName;

bool InRange(int layer) { return layer >= 0 && layer < CollisionLayers::kCount; }

}  // namespace

CollisionLayers::CollisionLayers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    // All bits set: every layer starts out colliding with every layer, itself included.
    masks_.fill(0xFFFFFFFFu);
}

int CollisionLayers::NameToLayer(std::string_view name) const {
    for (int i = 0; i < kCount; ++i) {
        // Unnamed layers are skipped, so an empty name finds nothing instead of the first unnamed
        // slot. When two layers share a name, the lower number wins.
        if (!names_[i].empty() && names_[i] == name) return i;
    }
    return -1;
}

const std::string& CollisionLayers::LayerToName(int layer) const { return InRange(layer) ? names_[layer] : kNoName; }

bool CollisionLayers::Collides(int layerA, int layerB) const {
    // Layers outside 0..31 collide with everything, in line with the full mask that maskOf returns
    // for them. The check also keeps the shift below within the width of the mask.
    if (!InRange(layerA) || !InRange(layerB)) return true;
    return (masks_[layerA] >> layerB) & 1u;
}

void CollisionLayers::SetCollides(int layerA, int layerB, bool collide) {
    if (!InRange(layerA) || !InRange(layerB)) return;
    // Both masks are written so the answer does not depend on the order of the pair. Switching off
    // 8 and 10 clears bit 10 in mask 8 and bit 8 in mask 10; for a layer paired with itself the
    // second write repeats the first.
    const uint32_t bitB = 1u << layerB, bitA = 1u << layerA;
    masks_[layerA] = collide ? (masks_[layerA] | bitB) : (masks_[layerA] & ~bitB);
    masks_[layerB] = collide ? (masks_[layerB] | bitA) : (masks_[layerB] & ~bitA);
    ++revision_;
}

uint32_t CollisionLayers::maskOf(int layer) const { return InRange(layer) ? masks_[layer] : 0xFFFFFFFFu; }

bool CollisionLayers::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ignored;
    // Without a file the present table and revision stay as they are. The error_code overload
    // keeps exists from throwing.
    if (!std::filesystem::exists(file, ignored)) return true;
    std::string text;
    nlohmann::json document;
    if (!ReadBoundedFile(file, kMaxContentFileBytes, &text, &error) ||
        !ParseJsonDocument(text, file.string(), document, error)) {
        return false;
    }
    return Load(document, file.string(), error);
}

bool CollisionLayers::Load(const nlohmann::json& document, const std::string& file, std::string& error) {
    // Starts from the constructor's defaults, not from the present table: built-in names stay
    // unless the document renames them, while names and ignored pairs from an earlier load are
    // dropped.
    CollisionLayers loaded;
    const auto fail = [&](const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return false;
    };
    if (!document.is_object()) return fail("top level", "expected an object with \"layers\" and \"ignore\"");
    for (const auto& item : document.items()) {
        if (item.key() != "layers" && item.key() != "ignore") {
            return fail("\"" + item.key() + "\"", "unknown key (expected layers, ignore)");
        }
    }
    // Names are read before the pairs, so "ignore" can use names given in the same document
    // whatever the order of its keys.
    if (const auto layers = document.find("layers"); layers != document.end()) {
        if (!layers->is_object()) return fail("layers", "expected an object of layer number to name");
        for (const auto& item : layers->items()) {
            const std::string where = "layers.\"" + item.key() + "\"";
            size_t used = 0;
            int layer = -1;
            try {
                layer = std::stoi(item.key(), &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stoi stops at the first character that does not fit, so "8x" uses 1 of 2 characters
            // and is refused. Text without a number, or one too large for int, throws and ends up
            // with 0 used. An empty key matches in length but still has layer -1, which the range
            // check refuses.
            if (used != item.key().size() || !InRange(layer)) return fail(where, "expected a layer number 0..31");
            if (!item.value().is_string() || item.value().get<std::string>().empty()) {
                return fail(where, "expected a non-empty name");
            }
            loaded.names_[layer] = item.value().get<std::string>();
        }
    }
    if (const auto ignore = document.find("ignore"); ignore != document.end()) {
        if (!ignore->is_array()) return fail("ignore", "expected a list of [layer, layer] pairs");
        for (size_t i = 0; i < ignore->size(); ++i) {
            const auto& pair = (*ignore)[i];
            const std::string where = "ignore[" + std::to_string(i) + "]";
            if (!pair.is_array() || pair.size() != 2) return fail(where, "expected a pair of layer names or numbers");
            int layers[2];
            for (int side = 0; side < 2; ++side) {
                const auto& entry = pair[static_cast<size_t>(side)];
                // A name no layer has, or an entry that is neither integer nor string, becomes -1
                // and fails the range check below.
                layers[side] = entry.is_number_integer() ? entry.get<int>()
                               : entry.is_string()       ? loaded.NameToLayer(entry.get<std::string>())
                                                         : -1;
                if (!InRange(layers[side])) {
                    return fail(where, "no layer " + entry.dump() + " (name one listed under \"layers\" or 0..31)");
                }
            }
            loaded.SetCollides(layers[0], layers[1], false);
        }
    }
    Assign(loaded);
    return true;
}

// The other table's revision is not copied; this one counts on from its own, so a reader comparing
// revisions sees the change.
void CollisionLayers::Assign(const CollisionLayers& other) {
    names_ = other.names_;
    masks_ = other.masks_;
    ++revision_;
}

}  // namespace platform
