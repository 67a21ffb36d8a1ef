// The browser build's navigation backend: the WebAssembly port of Recast/Detour, loaded by the
// page as web/nav/bridge.js and reached through nav_backend_web.js. This side turns the bake's
// boxes into triangles and obstacle footprints, checks the settings the way the native bake
// does, and keeps the agents' ids and the state read back once a frame; the bridge runs the
// library. Only the web build compiles this file; the guard keeps a native build that globs
// every source from tripping over it.
//
// The port binds no call that adds voxels directly, so two things are baked differently
// from the native backend, to the same effect:
// - a solid box goes in as its six faces plus inner layers (AddSolidBox), not as filled voxel
//   columns; a sloped top is lowered to come out where the columns would put it;
// - an obstacle is not voxelised: its footprint is cleared from the walkable floors before
//   the erosion by the agent radius (AddFootprint). A tilted obstacle clears its footprint
//   over its whole height range, where the native bake follows its faces column by column.
// The crowd differs in one way, see handOverTarget in web/nav/bridge.js.
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/nav/nav_backend.h"
#include "platform/nav/nav_settings.h"

extern "C" {
// See nav_backend_web.js. Bake returns the polygon count (0: nothing walkable) or -1 with the
// reason in `error`.
int stairrun_nav_bake(const float* vertices, int vertexCount, const int* indices, const unsigned char* areas,
                      int triangleCount, const float* footprints, int footprintFloats, const float* config,
                      char* error, int errorCapacity);
void stairrun_nav_clear();
int stairrun_nav_nearest_point(float x, float y, float z, float hx, float hy, float hz, float* out);
int stairrun_nav_add_agent(int id, float x, float y, float z, float hx, float hy, float hz, float radius,
                           float height, float speed, float acceleration);
void stairrun_nav_remove_agent(int id);
// 1 when the crowd was made anew for a wider agent.
int stairrun_nav_set_agent_params(int id, float radius, float height, float speed, float acceleration);
// 1 when the agent moves, 0 when it stands: no surface at the target.
int stairrun_nav_move_to(int id, float x, float y, float z);
void stairrun_nav_stand(int id);
void stairrun_nav_update(float deltaTime);
void stairrun_nav_read_agents(float* out, int count);
}

namespace platform {
namespace {

// The bridge's config array (its Config table): where each setting sits.
enum ConfigSlot {
    kConfigCellSize,
    kConfigCellHeight,
    kConfigSlope,
    kConfigWalkableHeight,
    kConfigWalkableClimb,
    kConfigWalkableRadius,
    kConfigMaxEdgeLength,
    kConfigMaxEdgeError,
    kConfigMinRegionArea,
    kConfigVertsPerPolygon,
    kConfigDetailSampleDistance,
    kConfigDetailSampleError,
    kConfigBoundsMin,
    kConfigBoundsMax = kConfigBoundsMin + 3,
    kConfigWidth = kConfigBoundsMax + 3,
    kConfigDepth,
    kConfigAgentHeight,
    kConfigAgentRadius,
    kConfigAgentClimb,
    kConfigLength,
};
// Floats per agent in the bridge's read-back: position, velocity, remaining distance, moving.
constexpr int kAgentFloats = 8;

// The library's walkable area id; 0 is not walkable.
constexpr unsigned char kWalkableArea = 63;
constexpr int kVertsPerPolygon = 6;  // Detour's DT_VERTS_PER_POLYGON
// Recast's span heights have 13 bits.
constexpr int kSpanMaxHeight = (1 << 13) - 1;
using namespace bake_constants;
// A solid box's faces are voxelised as triangles, which leaves its inside open. Inner layers
// this far apart (as a fraction of the agent's height) keep anything buried in a thick box
// from having the headroom to be walked on.
constexpr float kFillerSpacing = 0.45f;

Vector3 BoxCorner(const NavBox& box, const Vector3& halfExtents, int i) {
    const Vector3 local(i & 1 ? halfExtents.x : -halfExtents.x, i & 2 ? halfExtents.y : -halfExtents.y,
                        i & 4 ? halfExtents.z : -halfExtents.z);
    return box.center + box.rotation * local;
}

// Triangles as the library reads them, with an area per triangle.
struct BakeMesh {
    std::vector<float> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> areas;

    int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int triangleCount() const { return static_cast<int>(areas.size()); }
    int AddVertex(const Vector3& v) {
        vertices.insert(vertices.end(), {v.x, v.y, v.z});
        return vertexCount() - 1;
    }
    void AddTriangle(int a, int b, int c, unsigned char area) {
        indices.insert(indices.end(), {a, b, c});
        areas.push_back(area);
    }
    // Two triangles a-b-c and a-c-d, facing where (b - a) x (c - a) points.
    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, unsigned char area) {
        const int ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c), id = AddVertex(d);
        AddTriangle(ia, ib, ic, area);
        AddTriangle(ia, ic, id, area);
    }
};

// Recast's own test for a walkable triangle: its unit normal's up component above the slope's.
unsigned char TriangleArea(const Vector3& a, const Vector3& b, const Vector3& c, float minUp) {
    const Vector3 normal = glm::cross(b - a, c - a);
    const float length = glm::length(normal);
    return length > 0 && normal.y / length > minUp ? kWalkableArea : 0;
}

// The box's six faces, facing out; a face is walkable when it faces up steeply enough. Inner
// layers parallel to the top are never walkable.
//
// The native bake fills a box's voxel columns up to its top at each column's centre, where
// voxelising a triangle takes its highest point in the column; a sloped walkable face is
// lowered by the difference so a ramp comes out at the same height in both builds.
void AddSolidBox(const NavBox& box, float minUp, float cellSize, float agentHeight, BakeMesh& mesh) {
    const glm::mat3 axes = glm::mat3_cast(box.rotation);
    const Vector3& h = box.halfExtents;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;  // axes[u] x axes[v] = axes[axis]
        const Vector3 across = axes[u] * h[u], along = axes[v] * h[v];
        for (const float side : {-1.0f, 1.0f}) {
            const Vector3 normal = axes[axis] * side;
            const unsigned char area = normal.y >= minUp ? kWalkableArea : 0;
            const float drop = area ? 0.5f * cellSize * (std::fabs(normal.x) + std::fabs(normal.z)) / normal.y : 0;
            const Vector3 centre = box.center + normal * h[axis] - Vector3(0, drop, 0);
            const Vector3 a = centre - across - along, b = centre + across - along;
            const Vector3 c = centre + across + along, d = centre - across + along;
            if (side > 0) {
                mesh.AddQuad(a, b, c, d, area);
            } else {
                mesh.AddQuad(a, d, c, b, area);
            }
        }
    }
    if (2 * h.y <= agentHeight) return;  // too thin to hide a floor with headroom
    const int layers = static_cast<int>(std::ceil(2 * h.y / (agentHeight * kFillerSpacing))) - 1;
    const float spacing = 2 * h.y / static_cast<float>(layers + 1);
    const Vector3 across = axes[0] * h.x, along = axes[2] * h.z;
    for (int i = 1; i <= layers; ++i) {
        const Vector3 centre = box.center + axes[1] * (-h.y + static_cast<float>(i) * spacing);
        mesh.AddQuad(centre - across - along, centre - across + along, centre + across + along,
                     centre + across - along, 0);
    }
}

void AddTriangles(const NavGeometry& geometry, float minUp, BakeMesh& mesh) {
    const int first = mesh.vertexCount();
    for (const Vector3& v : geometry.vertices) mesh.AddVertex(v);
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
        const int a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
        const auto& vs = geometry.vertices;
        mesh.AddTriangle(first + a, first + b, first + c,
                         TriangleArea(vs[static_cast<size_t>(a)], vs[static_cast<size_t>(b)],
                                      vs[static_cast<size_t>(c)], minUp));
    }
}

// The convex hull of points seen from above, as x, z pairs (monotone chain).
std::vector<glm::vec2> HullFromAbove(std::vector<glm::vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto turn = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::vec2> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// What an obstacle clears from the walkable floors: its footprint, grown by half a voxel
// across so a wall thinner than a voxel still blocks one, from its top down to an agent's
// height below its bottom (no headroom under it). Appended as [count, low, high, x, z, ...].
void AddFootprint(const NavBox& obstacle, float cellSize, float cellHeight, float agentHeight,
                  std::vector<float>& footprints) {
    // A hair more than half, so a voxel centre exactly that far out is inside, as it is natively.
    const float grow = cellSize * 0.505f;
    const Vector3 grown = obstacle.halfExtents + Vector3(grow, 0, grow);
    std::vector<glm::vec2> corners;
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = BoxCorner(obstacle, grown, i);
        corners.emplace_back(corner.x, corner.z);
        low = std::min(low, corner.y);
        high = std::max(high, corner.y);
    }
    const std::vector<glm::vec2> hull = HullFromAbove(corners);
    if (hull.size() < 3) return;  // no footprint: nothing to clear
    // A floor flush with the obstacle's top counts as inside it, as in the native bake.
    footprints.insert(footprints.end(),
                      {static_cast<float>(hull.size()), low - agentHeight, high + cellHeight * 0.5f});
    for (const glm::vec2& p : hull) footprints.insert(footprints.end(), {p.x, p.y});
}

// What is walked on decides the grid; obstacles outside it have nothing to carve.
void Bounds(const NavGeometry& geometry, Vector3& least, Vector3& most) {
    least = Vector3(std::numeric_limits<float>::max());
    most = Vector3(std::numeric_limits<float>::lowest());
    for (int index : geometry.indices) {
        least = glm::min(least, geometry.vertices[static_cast<size_t>(index)]);
        most = glm::max(most, geometry.vertices[static_cast<size_t>(index)]);
    }
    for (const NavBox& box : geometry.solids) {
        for (int i = 0; i < 8; ++i) {
            least = glm::min(least, BoxCorner(box, box.halfExtents, i));
            most = glm::max(most, BoxCorner(box, box.halfExtents, i));
        }
    }
}

// The settings as the library's config, the same mapping as the native bake's.
std::array<float, kConfigLength> MakeConfig(const NavGeometry& geometry, const NavBakeSettings& settings) {
    std::array<float, kConfigLength> config{};
    const float cs = settings.voxelSize, ch = settings.voxelSize * 0.5f;
    config[kConfigCellSize] = cs;
    config[kConfigCellHeight] = ch;
    config[kConfigSlope] = settings.maxSlope;
    config[kConfigWalkableHeight] = static_cast<float>(std::max(3, static_cast<int>(std::ceil(settings.agentHeight / ch))));
    config[kConfigWalkableClimb] = std::floor(settings.agentClimb / ch);
    config[kConfigWalkableRadius] = std::ceil(settings.agentRadius / cs);
    config[kConfigMaxEdgeLength] = static_cast<float>(static_cast<int>(kMaxEdgeLength / cs));
    config[kConfigMaxEdgeError] = kMaxEdgeError;
    config[kConfigMinRegionArea] = static_cast<float>(static_cast<int>(settings.minRegionArea / (cs * cs)));
    config[kConfigVertsPerPolygon] = kVertsPerPolygon;
    config[kConfigDetailSampleDistance] = cs * kDetailSampleVoxels;
    config[kConfigDetailSampleError] = ch;
    Vector3 least, most;
    Bounds(geometry, least, most);
    least.y = (std::floor(least.y / ch) - 1.0f + kFloorSnapFraction) * ch;
    for (int axis = 0; axis < 3; ++axis) {
        config[kConfigBoundsMin + axis] = least[axis];
        config[kConfigBoundsMax + axis] = most[axis];
    }
    // As rcCalcGridSize rounds.
    config[kConfigWidth] = static_cast<float>(static_cast<int>((most.x - least.x) / cs + 0.5f));
    config[kConfigDepth] = static_cast<float>(static_cast<int>((most.z - least.z) / cs + 0.5f));
    config[kConfigAgentHeight] = settings.agentHeight;
    config[kConfigAgentRadius] = settings.agentRadius;
    config[kConfigAgentClimb] = settings.agentClimb;
    return config;
}

// Empty when a grid of this size can be baked.
std::string GridProblem(const std::array<float, kConfigLength>& config) {
    const int width = static_cast<int>(config[kConfigWidth]), depth = static_cast<int>(config[kConfigDepth]);
    if (width == 0 || depth == 0) return "the triangles have no extent across the ground";
    if (static_cast<long long>(width) * depth > kMaxGridCells) {
        return Concat("the geometry spans ", width, " x ", depth, " voxels of ", config[kConfigCellSize],
                      " m, more than a bake can hold; use a larger voxelSize or less geometry");
    }
    const float tall = config[kConfigBoundsMax + 1] - config[kConfigBoundsMin + 1];
    if (tall / config[kConfigCellHeight] >= kSpanMaxHeight) {
        return Concat("the geometry is ", tall, " m tall, more than ", kSpanMaxHeight, " voxels of ",
                      config[kConfigCellHeight], " m; use a larger voxelSize");
    }
    return {};
}

class WebNavBackend final : public NavBackend {
public:
    ~WebNavBackend() override { stairrun_nav_clear(); }

    bool Bake(const NavGeometry& geometry, const NavBakeSettings& settings, NavBakeStats& stats,
              std::string& error) override;
    void Clear() override;
    bool hasSurface() const override { return hasSurface_; }
    bool NearestPoint(const Vector3& position, const Vector3& halfExtents, Vector3& onSurface) const override;
    AgentId AddAgent(const Vector3& position, const Vector3& halfExtents, const NavAgentParams& params) override;
    void RemoveAgent(AgentId agent) override;
    void SetAgentParams(AgentId agent, const NavAgentParams& params) override;
    void MoveTo(AgentId agent, const Vector3& target) override;
    void Stand(AgentId agent) override;
    NavAgentState agentState(AgentId agent) const override;
    void Update(float deltaTime) override;

private:
    bool Used(AgentId agent) const {
        return agent >= 0 && static_cast<size_t>(agent) < used_.size() && used_[static_cast<size_t>(agent)];
    }
    void Changed() { stale_ = true; }
    // Until the next update only the agent's own move state differs from what was read.
    void SetMoving(AgentId agent, bool moving);
    void Refresh() const;

    bool hasSurface_ = false;
    std::vector<bool> used_;
    std::vector<AgentId> free_;
    // Every agent's state as the bridge last reported it, read in one call when asked for
    // after an update or an agent was added: once a frame in play.
    mutable std::vector<float> states_;
    mutable bool stale_ = true;
};

bool WebNavBackend::Bake(const NavGeometry& geometry, const NavBakeSettings& settings, NavBakeStats& stats,
                         std::string& error) {
    Clear();
    if (std::string problem = SettingsProblem(settings); !problem.empty()) {
        error = problem;
        return false;
    }
    if (std::string problem = geometry.Problem(); !problem.empty()) {
        error = problem;
        return false;
    }
    if (geometry.empty()) {
        error = "there is nothing to walk on: no boxes and no triangles";
        return false;
    }
    const std::array<float, kConfigLength> config = MakeConfig(geometry, settings);
    stats.gridWidth = static_cast<int>(config[kConfigWidth]);
    stats.gridDepth = static_cast<int>(config[kConfigDepth]);
    if (std::string problem = GridProblem(config); !problem.empty()) {
        error = problem;
        return false;
    }

    const float minUp = std::cos(settings.maxSlope * kDeg2Rad);
    BakeMesh mesh;
    for (const NavBox& box : geometry.solids) AddSolidBox(box, minUp, config[kConfigCellSize], settings.agentHeight, mesh);
    AddTriangles(geometry, minUp, mesh);
    std::vector<float> footprints;
    for (const NavBox& obstacle : geometry.obstacles) {
        AddFootprint(obstacle, config[kConfigCellSize], config[kConfigCellHeight], settings.agentHeight, footprints);
    }

    char reason[512] = {};
    const int polygons = stairrun_nav_bake(mesh.vertices.data(), mesh.vertexCount(), mesh.indices.data(),
                                           mesh.areas.data(), mesh.triangleCount(), footprints.data(),
                                           static_cast<int>(footprints.size()), config.data(), reason,
                                           static_cast<int>(sizeof reason));
    if (polygons < 0) {
        error = reason;
        return false;
    }
    stats.polygons = polygons;
    if (polygons == 0) {
        error = Concat("nothing is walkable for an agent ", settings.agentRadius, " m in radius and ",
                       settings.agentHeight, " m tall");
        return false;
    }
    hasSurface_ = true;
    return true;
}

void WebNavBackend::Clear() {
    stairrun_nav_clear();
    hasSurface_ = false;
    used_.clear();
    free_.clear();
    Changed();
}

bool WebNavBackend::NearestPoint(const Vector3& position, const Vector3& halfExtents, Vector3& onSurface) const {
    if (!hasSurface_) return false;
    float point[3];
    if (!stairrun_nav_nearest_point(position.x, position.y, position.z, halfExtents.x, halfExtents.y, halfExtents.z,
                                    point)) {
        return false;
    }
    onSurface = Vector3(point[0], point[1], point[2]);
    return true;
}

NavBackend::AgentId WebNavBackend::AddAgent(const Vector3& position, const Vector3& halfExtents,
                                            const NavAgentParams& params) {
    if (!hasSurface_) return kNoAgent;
    AgentId id;
    if (!free_.empty()) {
        id = free_.back();
    } else {
        id = static_cast<AgentId>(used_.size());
    }
    if (!stairrun_nav_add_agent(id, position.x, position.y, position.z, halfExtents.x, halfExtents.y, halfExtents.z,
                                params.radius, params.height, params.speed, params.acceleration)) {
        return kNoAgent;
    }
    if (!free_.empty()) {
        free_.pop_back();
        used_[static_cast<size_t>(id)] = true;
    } else {
        used_.push_back(true);
    }
    Changed();
    return id;
}

void WebNavBackend::RemoveAgent(AgentId agent) {
    if (!Used(agent)) return;
    stairrun_nav_remove_agent(agent);
    used_[static_cast<size_t>(agent)] = false;
    free_.push_back(agent);
}

void WebNavBackend::SetAgentParams(AgentId agent, const NavAgentParams& params) {
    if (!Used(agent)) return;
    if (stairrun_nav_set_agent_params(agent, params.radius, params.height, params.speed, params.acceleration)) {
        Changed();
    }
}

void WebNavBackend::MoveTo(AgentId agent, const Vector3& target) {
    if (!Used(agent)) return;
    SetMoving(agent, stairrun_nav_move_to(agent, target.x, target.y, target.z) != 0);
}

void WebNavBackend::Stand(AgentId agent) {
    if (!Used(agent)) return;
    stairrun_nav_stand(agent);
    SetMoving(agent, false);
}

void WebNavBackend::SetMoving(AgentId agent, bool moving) {
    const size_t at = static_cast<size_t>(agent) * kAgentFloats;
    if (stale_ || at + kAgentFloats > states_.size()) return;
    // A new move's path is not known before the next update.
    states_[at + 6] = moving ? std::numeric_limits<float>::infinity() : 0.0f;
    states_[at + 7] = moving ? 1.0f : 0.0f;
}

void WebNavBackend::Refresh() const {
    if (!stale_) return;
    states_.assign(used_.size() * kAgentFloats, 0.0f);
    if (!states_.empty()) stairrun_nav_read_agents(states_.data(), static_cast<int>(used_.size()));
    stale_ = false;
}

NavAgentState WebNavBackend::agentState(AgentId agent) const {
    NavAgentState state;
    if (!Used(agent)) return state;
    Refresh();
    const float* s = &states_[static_cast<size_t>(agent) * kAgentFloats];
    state.position = Vector3(s[0], s[1], s[2]);
    state.velocity = Vector3(s[3], s[4], s[5]);
    state.remainingDistance = s[6];
    state.moving = s[7] != 0;
    return state;
}

void WebNavBackend::Update(float deltaTime) {
    if (!hasSurface_ || deltaTime <= 0) return;
    stairrun_nav_update(deltaTime);
    Changed();
}

}  // namespace

std::unique_ptr<NavBackend> CreateNavBackend() { return std::make_unique<WebNavBackend>(); }

}  // namespace platform

#endif  // __EMSCRIPTEN__
