#include "platform/nav/recast_erode.h"

#include <Recast.h>

#include <algorithm>
#include <new>
#include <vector>

// Recast measures the distance to the nearest edge in steps of 2 across and 3 diagonally, in two
// sweeps over every span of the grid (the first from the low corner, the second back from the
// high one), then drops the spans nearer than twice the radius. A course-sized grid is almost
// all open floor, far from any edge, where those sweeps only confirm what is known. Here the
// sweeps visit just the band of columns near an edge: a span nearer than the threshold is
// reached from an edge span in fewer than threshold/2 steps, so all of that path lies in the
// band, and the sweeps over the band give it the same distance as the sweeps over everything.
// Spans outside the band keep the largest distance, which no threshold reaches.

namespace platform::recast {
namespace {

constexpr unsigned char kFar = 0xff;

struct Grid {
    const rcCompactHeightfield& field;

    int Neighbour(int x, int z, const rcCompactSpan& span, int dir) const {
        const int nx = x + rcGetDirOffsetX(dir);
        const int nz = z + rcGetDirOffsetY(dir);
        return static_cast<int>(field.cells[nx + nz * field.width].index) + rcGetCon(span, dir);
    }
};

bool Connected(const rcCompactSpan& span, int dir) { return rcGetCon(span, dir) != RC_NOT_CONNECTED; }

// An edge span: unwalkable itself, or one of its four neighbours is missing or unwalkable.
bool IsEdge(const Grid& grid, int x, int z, int i, bool anyUnwalkable) {
    const rcCompactHeightfield& field = grid.field;
    if (field.areas[i] == RC_NULL_AREA) return true;
    const rcCompactSpan& span = field.spans[i];
    for (int dir = 0; dir < 4; ++dir) {
        if (!Connected(span, dir)) return true;
    }
    if (!anyUnwalkable) return false;
    for (int dir = 0; dir < 4; ++dir) {
        if (field.areas[grid.Neighbour(x, z, span, dir)] == RC_NULL_AREA) return true;
    }
    return false;
}

// Marks each cell within `reach` cells of a marked one along its row, in place; `line` is
// scratch space of the row's length.
void DilateRow(unsigned char* row, int width, int reach, std::vector<unsigned char>& line) {
    int sinceMark = reach + 1;
    for (int x = 0; x < width; ++x) {
        sinceMark = row[x] ? 0 : sinceMark + 1;
        line[static_cast<size_t>(x)] = sinceMark <= reach;
    }
    sinceMark = reach + 1;
    for (int x = width - 1; x >= 0; --x) {
        sinceMark = row[x] ? 0 : sinceMark + 1;
        row[x] = line[static_cast<size_t>(x)] || sinceMark <= reach;
    }
}

// Marks each cell within `reach` rows of a marked one in its column, in place; row by row, so
// that the grid is read in the order it is laid out.
void DilateColumns(std::vector<unsigned char>& marks, int width, int depth, int reach) {
    std::vector<int> sinceMark(static_cast<size_t>(width), reach + 1);
    std::vector<unsigned char> nearBelow(marks.size());
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            const size_t cell = static_cast<size_t>(x + z * width);
            int& since = sinceMark[static_cast<size_t>(x)];
            since = marks[cell] ? 0 : since + 1;
            nearBelow[cell] = since <= reach;
        }
    }
    std::fill(sinceMark.begin(), sinceMark.end(), reach + 1);
    for (int z = depth - 1; z >= 0; --z) {
        for (int x = 0; x < width; ++x) {
            const size_t cell = static_cast<size_t>(x + z * width);
            int& since = sinceMark[static_cast<size_t>(x)];
            since = marks[cell] ? 0 : since + 1;
            marks[cell] = nearBelow[cell] || since <= reach;
        }
    }
}

// The columns within `reach` columns (across, along or diagonally) of a column with an edge span.
void DilateBand(std::vector<unsigned char>& band, int width, int depth, int reach) {
    std::vector<unsigned char> line(static_cast<size_t>(width));
    for (int z = 0; z < depth; ++z) DilateRow(&band[static_cast<size_t>(z * width)], width, reach, line);
    DilateColumns(band, width, depth, reach);
}

void Relax(std::vector<unsigned char>& dist, int to, int from, int step) {
    const int through = std::min(static_cast<int>(dist[static_cast<size_t>(from)]) + step, 255);
    if (through < dist[static_cast<size_t>(to)]) dist[static_cast<size_t>(to)] = static_cast<unsigned char>(through);
}

// One span's share of a sweep: from its neighbour in `dir` (2 further) and from that
// neighbour's neighbour in `turn` (3 further), in the order Recast takes them.
void RelaxFrom(const Grid& grid, std::vector<unsigned char>& dist, int x, int z, int i, int dir, int turn) {
    const rcCompactSpan& span = grid.field.spans[i];
    if (!Connected(span, dir)) return;
    const int a = grid.Neighbour(x, z, span, dir);
    Relax(dist, i, a, 2);
    const rcCompactSpan& next = grid.field.spans[a];
    if (!Connected(next, turn)) return;
    Relax(dist, i, grid.Neighbour(x + rcGetDirOffsetX(dir), z + rcGetDirOffsetY(dir), next, turn), 3);
}

void SweepForward(const Grid& grid, const std::vector<unsigned char>& band, std::vector<unsigned char>& dist) {
    const rcCompactHeightfield& field = grid.field;
    for (int z = 0; z < field.height; ++z) {
        for (int x = 0; x < field.width; ++x) {
            const int cell = x + z * field.width;
            if (!band[static_cast<size_t>(cell)]) continue;
            const rcCompactCell& c = field.cells[cell];
            for (int i = static_cast<int>(c.index), end = static_cast<int>(c.index + c.count); i < end; ++i) {
                RelaxFrom(grid, dist, x, z, i, 0, 3);  // (-1, 0), then (-1, -1)
                RelaxFrom(grid, dist, x, z, i, 3, 2);  // (0, -1), then (1, -1)
            }
        }
    }
}

void SweepBack(const Grid& grid, const std::vector<unsigned char>& band, std::vector<unsigned char>& dist) {
    const rcCompactHeightfield& field = grid.field;
    for (int z = field.height - 1; z >= 0; --z) {
        for (int x = field.width - 1; x >= 0; --x) {
            const int cell = x + z * field.width;
            if (!band[static_cast<size_t>(cell)]) continue;
            const rcCompactCell& c = field.cells[cell];
            for (int i = static_cast<int>(c.index), end = static_cast<int>(c.index + c.count); i < end; ++i) {
                RelaxFrom(grid, dist, x, z, i, 2, 1);  // (1, 0), then (1, 1)
                RelaxFrom(grid, dist, x, z, i, 1, 0);  // (0, 1), then (-1, 1)
            }
        }
    }
}

}  // namespace

bool ErodeWalkableArea(int radius, rcCompactHeightfield& field) {
    // Recast keeps the threshold in a byte, wrapping from a radius of 128 up; so do we.
    const int threshold = static_cast<unsigned char>(radius * 2);
    if (threshold == 0 || field.spanCount == 0) return true;
    try {
        const Grid grid{field};
        std::vector<unsigned char> dist(static_cast<size_t>(field.spanCount), kFar);
        std::vector<unsigned char> band(static_cast<size_t>(field.width) * static_cast<size_t>(field.height), 0);
        const bool anyUnwalkable = std::find(field.areas, field.areas + field.spanCount, RC_NULL_AREA) !=
                                   field.areas + field.spanCount;
        for (int z = 0; z < field.height; ++z) {
            for (int x = 0; x < field.width; ++x) {
                const int cell = x + z * field.width;
                const rcCompactCell& c = field.cells[cell];
                for (int i = static_cast<int>(c.index), end = static_cast<int>(c.index + c.count); i < end; ++i) {
                    if (!IsEdge(grid, x, z, i, anyUnwalkable)) continue;
                    dist[static_cast<size_t>(i)] = 0;
                    band[static_cast<size_t>(cell)] = 1;
                }
            }
        }
        DilateBand(band, field.width, field.height, (threshold - 1) / 2);
        SweepForward(grid, band, dist);
        SweepBack(grid, band, dist);
        for (int i = 0; i < field.spanCount; ++i) {
            if (dist[static_cast<size_t>(i)] < threshold) field.areas[i] = RC_NULL_AREA;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace platform::recast
