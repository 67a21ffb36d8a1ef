#pragma once
// The bones of a humanoid rig that code asks for by role rather than by object name. A rig
// provides each one as a descendant object named after it ("Hips", "LeftUpperLeg", ...).
#include <string_view>

#include "platform/core/fields.h"

namespace platform {

enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    RightUpperArm,
    RightLowerArm,
    LeftUpperLeg,
    LeftLowerLeg,
    RightUpperLeg,
    RightLowerLeg,
};

template <>
struct EnumNames<HumanBodyBones> {
    static constexpr const char* names[] = {
        "Hips",         "Spine",        "Chest",         "Head",         "LeftUpperArm", "LeftLowerArm",
        "RightUpperArm", "RightLowerArm", "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg",
    };
};

inline constexpr int kHumanBoneCount = static_cast<int>(std::extent_v<decltype(EnumNames<HumanBodyBones>::names)>);

// The object name a rig uses for the bone, e.g. "LeftUpperLeg".
inline std::string_view HumanBoneName(HumanBodyBones bone) {
    return EnumNames<HumanBodyBones>::names[static_cast<int>(bone)];
}

}  // namespace platform
