#pragma once
// Where the course goes: the numbers that place its segments, enemy groups, obstacles, diamond
// rows, finish-line rows and buildings, named once for the level builder, the navigation
// benchmarks and the course's template generator (tools/make-course.py reads the segment's
// size from this file). All lengths are world units along the course's axes: x across, y up,
// z ahead.
//
// Draws: a FloatSpan is drawn uniformly from low to high, both included; an IntSpan from low
// to end - 1.

namespace CourseLayout {

struct FloatSpan {
    float low, high;
};
struct IntSpan {
    int low, end;
};

// ---- segments ----
inline constexpr float kFirstSegmentZ = 36.3f;  // z of the first segment's origin
inline constexpr float kSegmentDrop = 10;       // each segment is this much lower than the last
inline constexpr float kSegmentStep = 113.7f;   // and this much further ahead
inline constexpr int kSegments = 4;             // from level 2 on
inline constexpr int kFirstLevelSegments = 2;
// The ground template's slab, its top at the segment's y: this wide, reaching kSegmentBack
// behind its origin and kSegmentFront ahead of it, so the jump from its far end lands on the
// next segment.
inline constexpr float kSegmentWidth = 24;
inline constexpr float kSegmentBack = 20;
inline constexpr float kSegmentFront = 72;
inline constexpr float kSegmentLength = kSegmentBack + kSegmentFront;

// Where segment i (from 0) has its origin, the first at z `firstZ`: each kSegmentDrop lower
// and kSegmentStep further ahead than the one before. Across (x) it keeps the ground
// template's own.
struct SegmentOrigin {
    float y, z;
};
inline constexpr SegmentOrigin SegmentOriginAt(int i, float firstZ = kFirstSegmentZ) {
    return {-kSegmentDrop * static_cast<float>(i), kSegmentStep * static_cast<float>(i) + firstZ};
}

// ---- placement along a segment ----
// The first group of the first segment stands this far behind the segment's origin, the
// first group of every later segment kPlacementBack behind.
inline constexpr float kFirstPlacementBack = 6.7f;
inline constexpr float kPlacementBack = 13;
// Steps along a segment: a pair of groups on the even ones, an obstacle on the odd ones.
inline constexpr int kPlacementSteps = 5;
inline constexpr float kGroupX = 8.6f;                      // the groups' distance from the middle line
inline constexpr FloatSpan kAfterGroup{6, 9};               // the cursor's advance after each group
inline constexpr FloatSpan kAfterObstacle{8, 10};           // and after each obstacle
inline constexpr IntSpan kGroupEnemies{4, 6};               // enemies in a group
// Enemies stand inside the group's area (its first child's scale), this far in from its
// sides and its ends.
inline constexpr float kAreaInsetX = 0.5f;
inline constexpr float kAreaInsetZ = 1;
// A group gets a row of diamonds when a draw from kDiamondRoll is at most kDiamondRollHit:
// one group in ten.
inline constexpr IntSpan kDiamondRoll{0, 100};
inline constexpr int kDiamondRollHit = 9;

// ---- a row of diamonds beside a group ----
inline constexpr IntSpan kRowInset{4, 6};    // the row's distance from the group toward the middle
inline constexpr float kRowLean = 0.5f;      // each diamond's step toward the middle in a leaning row
inline constexpr float kRowBack = 2;         // the first diamond stands this far behind the group
inline constexpr float kRowSpacing = 1.5f;   // between diamonds along z
inline constexpr IntSpan kRowLength{3, 5};   // drawn anew before each diamond: three, maybe four

// ---- the finish ----
// The finish line stands this far ahead of the last segment's origin (50 + 47).
inline constexpr float kFinishAhead = 97;
// The finish line's children from this one on are the rows of waiting enemies.
inline constexpr int kFirstFinishRow = 2;
inline constexpr IntSpan kFinishRowEnemies{3, 7};
inline constexpr FloatSpan kFinishRowX{1.7f, 5};   // distance from the middle line, either side
inline constexpr FloatSpan kFinishRowBack{0, 3};   // behind the row's own z

// ---- buildings ----
inline constexpr int kBuildingRows = 10;
inline constexpr float kFirstBuildingZ = 233;
inline constexpr FloatSpan kFirstRowX{53.43f, 63};    // the first row stands nearer the course
inline constexpr FloatSpan kLaterRowX{53.43f, 119};
inline constexpr FloatSpan kBuildingAdvance{10, 52};  // before each building of a later row
inline constexpr FloatSpan kRowAdvance{98, 176};      // after each row

}  // namespace CourseLayout
