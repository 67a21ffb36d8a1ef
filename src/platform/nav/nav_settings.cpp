/*
 * Checks bake settings one by one and returns a message for the first that fails; BakeTile stops
 * on such a message.
 */
#include "platform/nav/nav_settings.h"

#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {

bool Positive(float v) { return std::isfinite(v) && v > 0; }
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }

}  // namespace

std::string SettingsProblem(const NavBakeSettings& s) {
    if (!Positive(s.agentRadius)) return Concat("agentRadius ", s.agentRadius, " must be above 0");
    if (!Positive(s.agentHeight)) return Concat("agentHeight ", s.agentHeight, " must be above 0");
    if (!NonNegative(s.agentClimb)) return Concat("agentClimb ", s.agentClimb, " must be 0 or more");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(s.maxSlope >= 0 && s.maxSlope < 90)) return Concat("maxSlope ", s.maxSlope, " must be from 0 to below 90");
    if (!Positive(s.voxelSize)) return Concat("voxelSize ", s.voxelSize, " must be above 0");
    if (!NonNegative(s.minRegionArea)) return Concat("minRegionArea ", s.minRegionArea, " must be 0 or more");
    // Divides by voxelSize, so it must follow that check: 0.5 over 0.25 is 2 voxels, 0.5 over
    // 0.001 is 500 and refused.
    if (s.agentRadius / s.voxelSize >= 255) {
        return Concat("agentRadius ", s.agentRadius, " is 255 voxels or more; use a larger voxelSize");
    }
    return {};
}

}  // namespace platform
