#pragma once
// Meshes made from primitive names, so content can say "capsule" instead of shipping a model.
// Sizes follow the usual editor primitives, all centred on the origin:
//   box (or cube)       1 x 1 x 1
//   sphere              diameter 1
//   capsule             height 2, diameter 1, along y
//   cylinder            height 2, diameter 1, along y
//   cone                base diameter 1 at y = -0.5, tip at y = +0.5
//   plane               10 x 10 in x and z, facing +y
//   quad                1 x 1 in x and y, facing -z (towards a camera behind it)
//   octahedron (or diamond)  1 wide, 1 tall, faceted
//   gem                 a cut gem: flat table on top, pointed below; 1 wide, 1 tall
//   wedge               a 1 x 1 x 1 ramp rising from y = -0.5 at z = -0.5 to y = +0.5 at z = +0.5
//   disc                diameter 1 in x and z, facing +y
// Faceted shapes have flat normals (the low-poly look); round ones smooth normals.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bounds.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace platform {

struct Mesh {
    std::string name;
    int id = 0;  // small and dense: index of the mesh in the primitive table
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
    Bounds bounds;                  // in the mesh's own space
    // A coarser version for far away (round shapes only), or null.
    const Mesh* distant = nullptr;
};

// The primitive of that name (aliases included); null for an unknown name.
const Mesh* FindPrimitiveMesh(std::string_view name);
// Every primitive and distant twin, by id.
const std::vector<const Mesh*>& PrimitiveMeshes();
// The names content may use, for messages.
std::string PrimitiveMeshNameList();

// Content names a mesh by its primitive name: "mesh": "capsule".
template <>
struct FieldCodec<const Mesh*> {
    static const char* Name() { return "mesh"; }
    static bool Load(const Json& v, const Mesh*& out, FieldLoadContext&, std::string& error);
    static Json Save(const Mesh* v) { return v ? Json(v->name) : Json(nullptr); }
    static void Copy(const Mesh* from, const Mesh*& to) { to = from; }
};

}  // namespace platform
