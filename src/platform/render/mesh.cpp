/*
 * Builds a fixed set of simple shapes in code and hands them out by name. Each shape function
 * feeds corners to a MeshBuilder, which collects positions, normals and indices and measures the
 * bounds in Finish. The first lookup fills a Table that owns the meshes until the program ends, so
 * the raw pointers given out stay valid. Named shapes sit in the order of kPrimitives, and lookup
 * relies on that; the coarse twins of the round ones follow and are reached through `distant` or
 * by id.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
// How finely round shapes are cut: around the y axis, and pole to pole.
struct Detail {
    int segments;
    // Halved for each hemisphere, so keep it even and at least 2: 6 gives three bands per half, 2
    // gives one, and less would make HemisphereRings divide by zero.
    int rings;
};
constexpr Detail kNear{10, 6};
// Far away a character is a few pixels tall; software vertex shading pays for every vertex.
constexpr Detail kDistant{4, 2};

// Collects one mesh. Corners passed counter-clockwise as seen from outside give outward winding
// and outward flat normals alike. Finish moves the mesh out, so a builder serves once.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

    // Appends without looking for an equal vertex. The normal may have any length but zero.
    // Indices are 16 bits wide, which leaves room for 65536 vertices in a mesh.
    uint16_t Vertex(const Vector3& position, const Vector3& normal) {
        mesh_.positions.push_back(position);
        mesh_.normals.push_back(glm::normalize(normal));
        return static_cast<uint16_t>(mesh_.positions.size() - 1);
    }
    void Triangle(uint16_t a, uint16_t b, uint16_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }
    // A flat triangle with its own vertices; the normal follows the winding.
    void FlatTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
        const Vector3 n = glm::cross(b - a, c - a);
        // Normalising a cross product of zero length would put NaN in the normals, so a triangle
        // with next to no area is dropped whole.
        if (glm::dot(n, n) < 1e-12f) return;
        Triangle(Vertex(a, n), Vertex(b, n), Vertex(c, n));
    }
    // The corners go round the edge in order and must share a plane, since the normal comes from
    // a, b and c alone. Those three must not lie in line either: nothing is skipped here as it is
    // in FlatTriangle.
    void FlatQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
        const Vector3 n = glm::cross(b - a, c - a);
        const uint16_t i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n), l = Vertex(d, n);
        Triangle(i, j, k);
        Triangle(i, k, l);
    }
    std::unique_ptr<Mesh> Finish() {
        // Starts inside out so that the first vertex sets both corners; a mesh needs at least one
        // vertex for its bounds to mean anything.
        Vector3 low(1e9f), high(-1e9f);
        for (const Vector3& p : mesh_.positions) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        mesh_.bounds = Bounds::FromMinMax(low, high);
        return std::make_unique<Mesh>(std::move(mesh_));
    }

private:
    Mesh mesh_;
};

// Angle 0 points along +z and a quarter turn along +x, so growing angles run counter-clockwise
// seen from above. The winding in Revolve, Cap, Cone and Gem depends on this direction.
Vector3 Around(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }
float SegmentAngle(int i, int count) { return 2 * kPi * static_cast<float>(i) / static_cast<float>(count); }

std::unique_ptr<Mesh> Box() {
    MeshBuilder b("box");
    const float h = 0.5f;
    const Vector3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    b.FlatQuad(p[0], p[3], p[2], p[1]);  // -z
    b.FlatQuad(p[5], p[6], p[7], p[4]);  // +z
    b.FlatQuad(p[4], p[7], p[3], p[0]);  // -x
    b.FlatQuad(p[1], p[2], p[6], p[5]);  // +x
    b.FlatQuad(p[3], p[7], p[6], p[2]);  // +y
    b.FlatQuad(p[0], p[1], p[5], p[4]);  // -y
    return b.Finish();
}

// Far away a limb is a pixel or two wide: a box of the capsule's size reads the same.
std::unique_ptr<Mesh> DistantCapsule() {
    std::unique_ptr<Mesh> mesh = Box();
    mesh->name = "capsule";
    // Moves the ends from 0.5 to 1. The normals need no change because the box's faces stay square
    // to the axes.
    for (Vector3& p : mesh->positions) p.y *= 2;
    // Finish measured the cube before the stretch, so its bounds would be too short.
    mesh->bounds = Bounds(Vector3(0), Vector3(1, 2, 1));
    return mesh;
}

// A smooth body of revolution: rings from bottom to top, each a (radius, y) pair, with the
// normal of each ring given; closed by poles when the end radius is 0.
struct Ring {
    float radius, y;
    Vector2 normal;  // (outward, up)
};

// Joins each ring to the one before with two triangles per segment. Rings must come lowest first,
// or the faces turn inside out. Where a ring is a pole its vertices coincide, so one triangle of
// each pair there has no area and covers nothing.
void Revolve(MeshBuilder& b, const std::vector<Ring>& rings, int segments) {
    std::vector<uint16_t> previous;
    for (const Ring& ring : rings) {
        std::vector<uint16_t> current;
        // The last vertex returns to the place of the first, so 10 segments take 11 vertices and
        // `s + 1` below needs no wrapping.
        for (int s = 0; s <= segments; ++s) {
            const float a = SegmentAngle(s, segments);
            const Vector3 n(std::sin(a) * ring.normal.x, ring.normal.y, std::cos(a) * ring.normal.x);
            current.push_back(b.Vertex(Around(a, ring.radius, ring.y), n));
        }
        if (!previous.empty()) {
            for (int s = 0; s < segments; ++s) {
                b.Triangle(previous[s], previous[s + 1], current[s + 1]);
                b.Triangle(previous[s], current[s + 1], current[s]);
            }
        }
        previous = std::move(current);
    }
}

// Steps evenly in angle from pole to equator. With 6 rings and radius 0.5 the angles are 0, 30, 60
// and 90 degrees, giving ring radii 0, 0.25, 0.433 and 0.5. The unit direction from the centre
// serves as the normal too.
std::vector<Ring> HemisphereRings(float radius, float centreY, bool top, const Detail& detail) {
    std::vector<Ring> rings;
    const int count = detail.rings / 2;
    for (int i = 0; i <= count; ++i) {
        const float t = static_cast<float>(i) / count;  // 0 at the pole, 1 at the equator
        const float polar = t * kPi * 0.5f;
        const float r = std::sin(polar), y = std::cos(polar);
        rings.push_back({r * radius, centreY + (top ? y : -y) * radius, {r, top ? y : -y}});
    }
    // The upper half was made pole first; Revolve needs it equator first.
    if (top) std::reverse(rings.begin(), rings.end());
    return rings;
}

std::unique_ptr<Mesh> Sphere(const Detail& d) {
    MeshBuilder b("sphere");
    std::vector<Ring> rings = HemisphereRings(0.5f, 0, false, d);
    std::vector<Ring> upper = HemisphereRings(0.5f, 0, true, d);
    // Skips the upper half's equator, which the lower half already ended with; near detail then
    // has 4 + 3 = 7 rings.
    rings.insert(rings.end(), upper.begin() + 1, upper.end());
    Revolve(b, rings, d.segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Capsule(const Detail& d) {
    if (d.segments <= kDistant.segments) return DistantCapsule();
    MeshBuilder b("capsule");
    std::vector<Ring> rings = HemisphereRings(0.5f, -0.5f, false, d);
    std::vector<Ring> upper = HemisphereRings(0.5f, 0.5f, true, d);
    // Both equators stay, unlike in Sphere: they lie at y = -0.5 and 0.5, and the band Revolve
    // puts between them is the straight side.
    rings.insert(rings.end(), upper.begin(), upper.end());
    Revolve(b, rings, d.segments);
    return b.Finish();
}

// A fan of flat triangles around the centre. Swapping p and q reverses the winding, and with it
// the normal, for a cap that faces down.
void Cap(MeshBuilder& b, float radius, float y, bool up, int segments) {
    const Vector3 centre(0, y, 0);
    for (int s = 0; s < segments; ++s) {
        const Vector3 p = Around(SegmentAngle(s, segments), radius, y);
        const Vector3 q = Around(SegmentAngle(s + 1, segments), radius, y);
        if (up) {
            b.FlatTriangle(centre, p, q);
        } else {
            b.FlatTriangle(centre, q, p);
        }
    }
}

std::unique_ptr<Mesh> Cylinder(const Detail& d) {
    MeshBuilder b("cylinder");
    // Both rings have level normals, so the side shades smoothly. The caps bring their own
    // vertices, which keeps the rim a hard edge.
    Revolve(b, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, d.segments);
    Cap(b, 0.5f, 1, true, d.segments);
    Cap(b, 0.5f, -1, false, d.segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Cone(const Detail& d) {
    MeshBuilder b("cone");
    const Vector3 tip(0, 0.5f, 0);
    for (int s = 0; s < d.segments; ++s) {
        // Each side is a flat facet with its own normal, so no shared normal is needed at the tip.
        b.FlatTriangle(Around(SegmentAngle(s, d.segments), 0.5f, -0.5f), Around(SegmentAngle(s + 1, d.segments), 0.5f, -0.5f), tip);
    }
    Cap(b, 0.5f, -0.5f, false, d.segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Disc(const Detail& d) {
    MeshBuilder b("disc");
    Cap(b, 0.5f, 0, true, d.segments);
    return b.Finish();
}

std::unique_ptr<Mesh> Plane() {
    MeshBuilder b("plane");
    b.FlatQuad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
    return b.Finish();
}

std::unique_ptr<Mesh> Quad() {
    MeshBuilder b("quad");
    b.FlatQuad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
    return b.Finish();
}

std::unique_ptr<Mesh> Octahedron() {
    MeshBuilder b("octahedron");
    const Vector3 top(0, 0.5f, 0), bottom(0, -0.5f, 0);
    // Runs from +x to +z, the opposite way to Around, so the upper faces below start from c and
    // the lower ones from a.
    const Vector3 ring[4] = {{0.5f, 0, 0}, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0, -0.5f}};
    for (int i = 0; i < 4; ++i) {
        const Vector3& a = ring[i];
        const Vector3& c = ring[(i + 1) % 4];
        b.FlatTriangle(c, a, top);
        b.FlatTriangle(a, c, bottom);
    }
    return b.Finish();
}

std::unique_ptr<Mesh> Gem() {
    MeshBuilder b("gem");
    constexpr int kFacets = 8;
    const float tableY = 0.5f, girdleY = 0.18f, tableRadius = 0.3f, girdleRadius = 0.5f;
    const Vector3 tableCentre(0, tableY, 0), point(0, -0.5f, 0);
    for (int s = 0; s < kFacets; ++s) {
        const float a0 = SegmentAngle(s, kFacets), a1 = SegmentAngle(s + 1, kFacets);
        const Vector3 t0 = Around(a0, tableRadius, tableY), t1 = Around(a1, tableRadius, tableY);
        const Vector3 g0 = Around(a0, girdleRadius, girdleY), g1 = Around(a1, girdleRadius, girdleY);
        b.FlatTriangle(tableCentre, t0, t1);
        // The girdle and table edges of one facet are parallel, so the four corners share a plane
        // as FlatQuad requires.
        b.FlatQuad(g0, g1, t1, t0);
        b.FlatTriangle(g1, g0, point);
    }
    return b.Finish();
}

std::unique_ptr<Mesh> Wedge() {
    MeshBuilder b("wedge");
    const float h = 0.5f;
    // `bb` is the corner between a and c; `b` is already the builder.
    const Vector3 a(-h, -h, -h), bb(h, -h, -h), c(h, -h, h), d(-h, -h, h), e(h, h, h), f(-h, h, h);
    b.FlatQuad(a, bb, c, d);   // bottom, facing down
    b.FlatQuad(a, f, e, bb);   // the slope, facing up and back
    b.FlatQuad(d, c, e, f);    // the high end, facing +z
    b.FlatTriangle(bb, e, c);  // +x side
    b.FlatTriangle(a, d, f);   // -x side
    return b.Finish();
}

// Shapes without round parts look the same at any distance.
template <std::unique_ptr<Mesh> (*Make)()>
std::unique_ptr<Mesh> Faceted(const Detail&) {
    // Gives a maker without arguments the signature Primitive::make needs, and ignores the detail.
    return Make();
}

struct Primitive {
    const char* name;
    const char* alias;
    std::unique_ptr<Mesh> (*make)(const Detail&);
    bool round;  // has a coarser twin for far away
};

// The position here becomes the mesh's id and its index in the table, so reordering entries
// changes ids.
constexpr Primitive kPrimitives[] = {
    {"box", "cube", Faceted<Box>, false},         {"sphere", nullptr, Sphere, true},
    {"capsule", nullptr, Capsule, true},          {"cylinder", nullptr, Cylinder, true},
    {"cone", nullptr, Cone, true},                {"plane", nullptr, Faceted<Plane>, false},
    {"quad", nullptr, Faceted<Quad>, false},      {"octahedron", "diamond", Faceted<Octahedron>, false},
    {"gem", nullptr, Faceted<Gem>, false},        {"wedge", nullptr, Faceted<Wedge>, false},
    {"disc", nullptr, Disc, true},
};

struct Table {
    std::vector<std::unique_ptr<Mesh>> owned;
    std::vector<const Mesh*> meshes;  // by id: the named primitives first, then the distant twins
    Table() {
        for (const Primitive& p : kPrimitives) Add(p.make(kNear));
        // Runs after all named meshes are in, so that owned[i] belongs to kPrimitives[i]. The five
        // round shapes get twins with ids 11 to 15.
        for (size_t i = 0; i < std::size(kPrimitives); ++i) {
            if (!kPrimitives[i].round) continue;
            Mesh* twin = Add(kPrimitives[i].make(kDistant));
            twin->name += " (distant)";
            owned[i]->distant = twin;
        }
    }
    Mesh* Add(std::unique_ptr<Mesh> mesh) {
        mesh->id = static_cast<int>(meshes.size());
        owned.push_back(std::move(mesh));
        // The mesh lives on the heap, so this pointer holds when the vectors grow.
        meshes.push_back(owned.back().get());
        return owned.back().get();
    }
};

const Table& Primitives() {
    static const Table table;
    return table;
}

}  // namespace

// Matches names and aliases exactly, case included. Twins are not found by their "(distant)"
// names.
const Mesh* FindPrimitiveMesh(std::string_view name) {
    const Table& table = Primitives();
    for (size_t i = 0; i < std::size(kPrimitives); ++i) {
        if (name == kPrimitives[i].name || (kPrimitives[i].alias && name == kPrimitives[i].alias)) {
            return table.meshes[i];
        }
    }
    return nullptr;
}

const std::vector<const Mesh*>& PrimitiveMeshes() { return Primitives().meshes; }

std::string PrimitiveMeshNameList() {
    std::string names;
    for (const Primitive& p : kPrimitives) {
        // Yields text such as "box (or cube), sphere, capsule".
        names += names.empty() ? "" : ", ";
        names += p.name;
        if (p.alias) names += std::string(" (or ") + p.alias + ")";
    }
    return names;
}

bool FieldCodec<const Mesh*>::Load(const Json& v, const Mesh*& out, FieldLoadContext&, std::string& error) {
    // Cleared first, so a failed load leaves no mesh; a JSON null is a valid way to ask for none.
    out = nullptr;
    if (v.is_null()) return true;
    if (!v.is_string()) {
        error = "expected a primitive mesh name, got " + DescribeJson(v);
        return false;
    }
    out = FindPrimitiveMesh(v.get<std::string>());
    if (!out) {
        error = "unknown primitive mesh '" + v.get<std::string>() + "' (known: " + PrimitiveMeshNameList() + ")";
        return false;
    }
    return true;
}

}  // namespace platform
