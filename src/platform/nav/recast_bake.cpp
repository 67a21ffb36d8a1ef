#include "platform/nav/recast_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/nav/nav_settings.h"
#include "platform/nav/recast_erode.h"

namespace platform::recast {
namespace {

// Polygons need a flag the default query filter accepts; with none set, nothing is walkable.
constexpr unsigned short kWalkableFlag = 1;
using namespace bake_constants;

// Keeps the messages Recast reports so a failed step can say why.
class BakeContext final : public rcContext {
public:
    BakeContext() : rcContext(true) { enableTimer(false); }
    const std::string& messages() const { return messages_; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR && category != RC_LOG_WARNING) return;
        if (!messages_.empty()) messages_ += "; ";
        messages_.append(msg, static_cast<size_t>(len));
    }

private:
    std::string messages_;
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// One column of voxels that a box fills, from `low` to `high`.
struct BoxColumn {
    int x, z;
    unsigned short low, high;
    unsigned char area;
};

Vector3 BoxCorner(const NavBox& box, const Vector3& halfExtents, int i) {
    const Vector3 local(i & 1 ? halfExtents.x : -halfExtents.x, i & 2 ? halfExtents.y : -halfExtents.y,
                        i & 4 ? halfExtents.z : -halfExtents.z);
    return box.center + box.rotation * local;
}

// What is walked on decides the grid; obstacles outside it have nothing to carve.
void Bounds(const NavGeometry& geometry, float* low, float* high) {
    Vector3 least(std::numeric_limits<float>::max()), most(std::numeric_limits<float>::lowest());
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
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = least[axis];
        high[axis] = most[axis];
    }
}

rcConfig MakeConfig(const NavGeometry& geometry, const NavBakeSettings& settings) {
    rcConfig config{};
    config.cs = settings.voxelSize;
    config.ch = settings.voxelSize * 0.5f;
    config.walkableSlopeAngle = settings.maxSlope;
    config.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / config.ch)));
    config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(kMaxEdgeLength / config.cs);
    config.maxSimplificationError = kMaxEdgeError;
    config.minRegionArea = static_cast<int>(settings.minRegionArea / (config.cs * config.cs));
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.detailSampleDist = config.cs * kDetailSampleVoxels;
    config.detailSampleMaxError = config.ch;
    Bounds(geometry, config.bmin, config.bmax);
    config.bmin[1] = (std::floor(config.bmin[1] / config.ch) - 1.0f + kFloorSnapFraction) * config.ch;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    return config;
}

// A box seen from above: where vertical lines enter and leave it. The frame is worked out once
// per box, since a course-sized box is crossed by tens of thousands of voxel columns.
class VerticalSlicer {
public:
    VerticalSlicer(const NavBox& box, const Vector3& halfExtents) : halfExtents_(halfExtents) {
        const Quaternion toLocal = glm::inverse(box.rotation);
        toLocal_ = glm::mat3_cast(toLocal);
        localCenter_ = toLocal_ * box.center;
        direction_ = toLocal_ * axis::kUp;
        // A face's world normal is column `axis` of the box's rotation, signed.
        const glm::mat3 toWorld = glm::mat3_cast(box.rotation);
        for (int axis = 0; axis < 3; ++axis) exitUp_[axis] = toWorld[axis].y * (direction_[axis] > 0 ? 1.0f : -1.0f);
    }

    // Where the vertical line at (x, z) enters and leaves the box, and the up component of the
    // normal of the face it leaves by; false when it misses.
    bool Through(float x, float z, float& low, float& high, float& exitUp) const {
        const Vector3 origin = toLocal_ * Vector3(x, 0, z) - localCenter_;
        float enter = std::numeric_limits<float>::lowest();
        float leave = std::numeric_limits<float>::max();
        int exitAxis = 1;
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = halfExtents_[axis];
            if (std::fabs(direction_[axis]) < 1e-6f) {
                if (std::fabs(origin[axis]) > extent) return false;
                continue;
            }
            const float a = (-extent - origin[axis]) / direction_[axis];
            const float b = (extent - origin[axis]) / direction_[axis];
            enter = std::max(enter, std::min(a, b));
            if (std::max(a, b) < leave) {
                leave = std::max(a, b);
                exitAxis = axis;
            }
        }
        if (enter > leave) return false;
        low = enter;
        high = leave;
        exitUp = exitUp_[exitAxis];
        return true;
    }

private:
    Vector3 halfExtents_;
    glm::mat3 toLocal_;
    Vector3 localCenter_;
    Vector3 direction_;
    float exitUp_[3];
};

unsigned short ToVoxelHeight(float y, const rcConfig& config, bool roundUp) {
    const float cells = (y - config.bmin[1]) / config.ch;
    const float snapped = roundUp ? std::ceil(cells) : std::floor(cells);
    return static_cast<unsigned short>(std::clamp(snapped, 0.0f, static_cast<float>(RC_SPAN_MAX_HEIGHT)));
}

// Column indices whose centres may lie in [low, high] along one axis of the grid.
void ColumnRange(float low, float high, float origin, float cs, int count, int& first, int& last) {
    first = std::max(0, static_cast<int>(std::floor((low - origin) / cs)));
    last = std::min(count - 1, static_cast<int>(std::floor((high - origin) / cs)));
}

float ColumnCentre(int index, float origin, float cs) { return origin + (static_cast<float>(index) + 0.5f) * cs; }

// The column from `bottom` to `top` in whole voxels, at least one tall; one that starts above
// the highest span Recast can hold is not kept.
BoxColumn ColumnBetween(int x, int z, float bottom, float top, unsigned char area, const rcConfig& config) {
    const unsigned short lowVoxel = ToVoxelHeight(bottom, config, false);
    const unsigned short highVoxel = std::max<unsigned short>(ToVoxelHeight(top, config, true), lowVoxel + 1);
    return {x, z, lowVoxel, highVoxel, area};
}

bool Keepable(const BoxColumn& column) { return column.low < RC_SPAN_MAX_HEIGHT; }

void AddColumn(int x, int z, float bottom, float top, unsigned char area, const rcConfig& config,
               std::vector<BoxColumn>& columns) {
    const BoxColumn column = ColumnBetween(x, z, bottom, top, area, config);
    if (Keepable(column)) columns.push_back(column);
}

// A box that is not turned: every column it covers runs from its bottom to its flat top, so
// the frame of a turned box is not needed. Gives the columns the turned case would give.
void FillUnturnedBox(const NavBox& box, const Vector3& halfExtents, bool walkable, const rcConfig& config,
                     std::vector<BoxColumn>& columns) {
    int x0, x1, z0, z1;
    ColumnRange(box.center.x - halfExtents.x, box.center.x + halfExtents.x, config.bmin[0], config.cs, config.width,
                x0, x1);
    ColumnRange(box.center.z - halfExtents.z, box.center.z + halfExtents.z, config.bmin[2], config.cs, config.height,
                z0, z1);
    auto inside = [](int index, float origin, float cs, float centre, float half) {
        return std::fabs(ColumnCentre(index, origin, cs) - centre) <= half;
    };
    while (x0 <= x1 && !inside(x0, config.bmin[0], config.cs, box.center.x, halfExtents.x)) ++x0;
    while (x1 >= x0 && !inside(x1, config.bmin[0], config.cs, box.center.x, halfExtents.x)) --x1;
    // Every column the same but for its place.
    BoxColumn column = ColumnBetween(0, 0, box.center.y - halfExtents.y, box.center.y + halfExtents.y,
                                     walkable ? RC_WALKABLE_AREA : RC_NULL_AREA, config);
    if (x0 > x1 || !Keepable(column)) return;
    for (int z = z0; z <= z1; ++z) {
        if (!inside(z, config.bmin[2], config.cs, box.center.z, halfExtents.z)) continue;
        column.z = z;
        for (int x = x0; x <= x1; ++x) {
            column.x = x;
            columns.push_back(column);
        }
    }
}

bool IsUnturned(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0; }

// Fills the voxel columns whose centres the box covers, solid from its bottom to its top. A
// column's top is walkable when `walkable` and the face it leaves the box by is flat enough.
void FillBox(const NavBox& box, const Vector3& halfExtents, bool walkable, const rcConfig& config,
             std::vector<BoxColumn>& columns) {
    if (IsUnturned(box.rotation)) {
        FillUnturnedBox(box, halfExtents, walkable, config, columns);
        return;
    }
    Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        low = glm::min(low, BoxCorner(box, halfExtents, i));
        high = glm::max(high, BoxCorner(box, halfExtents, i));
    }
    const float minUp = std::cos(config.walkableSlopeAngle * kDeg2Rad);
    int x0, x1, z0, z1;
    ColumnRange(low.x, high.x, config.bmin[0], config.cs, config.width, x0, x1);
    ColumnRange(low.z, high.z, config.bmin[2], config.cs, config.height, z0, z1);
    const VerticalSlicer slicer(box, halfExtents);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            float bottom, top, up;
            if (!slicer.Through(ColumnCentre(x, config.bmin[0], config.cs), ColumnCentre(z, config.bmin[2], config.cs),
                                bottom, top, up)) {
                continue;
            }
            AddColumn(x, z, bottom, top, walkable && up >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA, config, columns);
        }
    }
}

bool AddColumns(BakeContext& context, const std::vector<BoxColumn>& columns, const rcConfig& config,
                rcHeightfield& field) {
    for (const BoxColumn& c : columns) {
        if (!rcAddSpan(&context, field, c.x, c.z, c.low, c.high, c.area, config.walkableClimb)) return false;
    }
    return true;
}

// Merging a floor span with an obstacle's can leave the merged top walkable (Recast keeps the
// walkable flag when the tops are close); nothing whose top lies within an obstacle is.
void ClearObstacleTops(const std::vector<BoxColumn>& columns, rcHeightfield& field) {
    for (const BoxColumn& c : columns) {
        for (rcSpan* span = field.spans[c.x + c.z * field.width]; span; span = span->next) {
            if (span->smax >= c.low && span->smax <= c.high) span->area = RC_NULL_AREA;
        }
    }
}

bool Fail(std::string& error, const char* step, const BakeContext& context) {
    error = std::string(step) + " failed";
    if (!context.messages().empty()) error += ": " + context.messages();
    return false;
}

bool RasterizeTriangles(BakeContext& context, const NavGeometry& geometry, const rcConfig& config,
                        rcHeightfield& field) {
    const int triangles = geometry.triangleCount();
    if (triangles == 0) return true;
    const float* vertices = &geometry.vertices[0].x;
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    std::vector<unsigned char> areas(static_cast<size_t>(triangles), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertices, vertexCount, geometry.indices.data(),
                            triangles, areas.data());
    return rcRasterizeTriangles(&context, vertices, vertexCount, geometry.indices.data(), areas.data(), triangles,
                                field, config.walkableClimb);
}

bool Voxelize(BakeContext& context, const NavGeometry& geometry, const rcConfig& config, rcHeightfield& field,
              std::string& error) {
    if (!rcCreateHeightfield(&context, field, config.width, config.height, config.bmin, config.bmax, config.cs,
                             config.ch)) {
        return Fail(error, "making the voxel grid", context);
    }
    if (!RasterizeTriangles(context, geometry, config, field)) return Fail(error, "voxelising the triangles", context);
    std::vector<BoxColumn> columns;
    for (const NavBox& box : geometry.solids) FillBox(box, box.halfExtents, true, config, columns);
    if (!AddColumns(context, columns, config, field)) return Fail(error, "voxelising the boxes", context);
    // Obstacles go in after the floors under them, so a merged span takes the obstacle's
    // area. They grow by half a voxel across, so a wall thinner than a voxel still blocks one.
    columns.clear();
    const Vector3 grow(config.cs * 0.5f, 0, config.cs * 0.5f);
    for (const NavBox& box : geometry.obstacles) FillBox(box, box.halfExtents + grow, false, config, columns);
    if (!AddColumns(context, columns, config, field)) return Fail(error, "voxelising the obstacles", context);
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, field);
    ClearObstacleTops(columns, field);
    // No ledge pass: a drop higher than the climb already breaks the link between voxels, and
    // the erosion by the agent radius keeps agents that far from every broken link.
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, field);
    return true;
}

// True when every polygon lies level, its corners and all the voxels of its region at one
// height: the height detail would then only repeat the corners, and Detour fans such
// polygons into the same triangles' plane by itself.
bool EveryPolygonLevel(const rcPolyMesh& mesh, const rcCompactHeightfield& compact) {
    constexpr unsigned short kUnseen = 0xffff;
    std::vector<unsigned short> regionHeight(static_cast<size_t>(compact.maxRegions) + 1, kUnseen);
    for (int i = 0; i < compact.spanCount; ++i) {
        const rcCompactSpan& span = compact.spans[i];
        if (span.reg == 0 || span.reg > compact.maxRegions) continue;
        unsigned short& height = regionHeight[span.reg];
        if (height == kUnseen) {
            height = span.y;
        } else if (height != span.y) {
            height = kUnseen - 1;  // uneven
        }
    }
    for (int p = 0; p < mesh.npolys; ++p) {
        const unsigned short region = mesh.regs[p];
        if (region > compact.maxRegions || regionHeight[region] >= kUnseen - 1) return false;
        const unsigned short* corners = &mesh.polys[p * 2 * mesh.nvp];
        for (int j = 0; j < mesh.nvp && corners[j] != RC_MESH_NULL_IDX; ++j) {
            if (mesh.verts[corners[j] * 3 + 1] != regionHeight[region]) return false;
        }
    }
    return true;
}

bool BuildPolygons(BakeContext& context, const rcConfig& config, rcHeightfield& field, rcPolyMesh& mesh,
                   rcPolyMeshDetail& detail, std::string& error) {
    std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, field, *compact)) {
        return Fail(error, "compacting the voxel grid", context);
    }
    if (!ErodeWalkableArea(config.walkableRadius, *compact)) {
        return Fail(error, "keeping the agent radius from walls", context);
    }
    // Layer partitioning: a fraction of the cost of watershed regions on a course-sized grid,
    // and as few polygons on its open rectangles.
    if (!rcBuildLayerRegions(&context, *compact, 0, config.minRegionArea)) {
        return Fail(error, "splitting the walkable area into regions", context);
    }
    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        return Fail(error, "tracing region outlines", context);
    }
    if (!rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, mesh)) {
        return Fail(error, "making polygons", context);
    }
    if (EveryPolygonLevel(mesh, *compact)) return true;  // their corners give the height everywhere
    if (!rcBuildPolyMeshDetail(&context, mesh, *compact, config.detailSampleDist, config.detailSampleMaxError,
                               detail)) {
        return Fail(error, "sampling polygon heights", context);
    }
    return true;
}

bool PackTile(const rcConfig& config, const NavBakeSettings& settings, rcPolyMesh& mesh, rcPolyMeshDetail& detail,
              BakedTile& tile, std::string& error) {
    for (int i = 0; i < mesh.npolys; ++i) {
        mesh.flags[i] = mesh.areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
        if (mesh.areas[i] == RC_WALKABLE_AREA) mesh.areas[i] = 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = mesh.verts;
    params.vertCount = mesh.nverts;
    params.polys = mesh.polys;
    params.polyAreas = mesh.areas;
    params.polyFlags = mesh.flags;
    params.polyCount = mesh.npolys;
    params.nvp = mesh.nvp;
    // Without height detail Detour makes each polygon's triangles from its corners.
    params.detailMeshes = detail.nmeshes > 0 ? detail.meshes : nullptr;
    params.detailVerts = detail.verts;
    params.detailVertsCount = detail.nverts;
    params.detailTris = detail.tris;
    params.detailTriCount = detail.ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, mesh.bmin);
    rcVcopy(params.bmax, mesh.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = Concat("packing ", mesh.npolys, " polygons with ", mesh.nverts,
                       " corners failed; Detour takes at most 65535 corners per bake, so use a larger voxelSize");
        return false;
    }
    tile.data.reset(data);
    tile.size = size;
    return true;
}

}  // namespace

void TileDataDeleter::operator()(unsigned char* data) const { dtFree(data); }

bool BakeTile(const NavGeometry& geometry, const NavBakeSettings& settings, BakedTile& tile, NavBakeStats& stats,
              std::string& error) {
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
    const rcConfig config = MakeConfig(geometry, settings);
    stats.gridWidth = config.width;
    stats.gridDepth = config.height;
    if (config.width == 0 || config.height == 0) {
        error = "the triangles have no extent across the ground";
        return false;
    }
    if (static_cast<long long>(config.width) * config.height > kMaxGridCells) {
        error = Concat("the geometry spans ", config.width, " x ", config.height, " voxels of ", config.cs,
                       " m, more than a bake can hold; use a larger voxelSize or less geometry");
        return false;
    }
    if ((config.bmax[1] - config.bmin[1]) / config.ch >= RC_SPAN_MAX_HEIGHT) {
        error = Concat("the geometry is ", config.bmax[1] - config.bmin[1], " m tall, more than ",
                       RC_SPAN_MAX_HEIGHT, " voxels of ", config.ch, " m; use a larger voxelSize");
        return false;
    }

    BakeContext context;
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> field(rcAllocHeightfield());
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> mesh(rcAllocPolyMesh());
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!field || !mesh || !detail) {
        error = "out of memory";
        return false;
    }
    if (!Voxelize(context, geometry, config, *field, error)) return false;
    if (!BuildPolygons(context, config, *field, *mesh, *detail, error)) return false;
    field.reset();
    stats.polygons = mesh->npolys;
    if (mesh->npolys == 0) {
        error = Concat("nothing is walkable for an agent ", settings.agentRadius, " m in radius and ",
                       settings.agentHeight, " m tall");
        return false;
    }
    return PackTile(config, settings, *mesh, *detail, tile, error);
}

}  // namespace platform::recast
