#pragma once
// The benchmarks' stand-in for a full course's crowd, without the game's content: segments
// where the level builder puts them (level/CourseLayout.h) and enemies in groups of five along
// both sides of every segment, as the placement sets them. One formula for every benchmark
// that needs the load of a course's enemies.
#include <vector>

#include "level/CourseLayout.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/nav/nav_mesh_agent.h"

namespace bench {

// The origin of segment i, as the level builder places it (the ground template stands at x 0).
inline platform::Vector3 SegmentOrigin(int i) {
    const CourseLayout::SegmentOrigin origin = CourseLayout::SegmentOriginAt(i);
    return platform::Vector3(0, origin.y, origin.z);
}

// Where the crowd's n-th enemy stands: thirty a segment in six groups of five, the groups in
// pairs either side of the middle line, a little apart along z, and each later hundred and
// twenty a little further ahead.
inline platform::Vector3 CrowdPosition(int n) {
    using namespace CourseLayout;
    const int segment = (n / 30) % kSegments;
    const int group = (n / 5) % 6;
    const float side = group % 2 == 0 ? -kGroupX : kGroupX;
    const float z = -kPlacementBack + 8.0f * static_cast<float>(group / 2) + 12.0f * static_cast<float>(n / 120);
    return SegmentOrigin(segment) +
           platform::Vector3(side + static_cast<float>(n % 5) * 0.6f - 1.2f, 0, z + static_cast<float>(n % 3));
}

// `count` enemies with the enemy's agent (radius, height and speed), at CrowdPosition.
inline std::vector<platform::NavMeshAgent*> PlaceCrowd(int count) {
    std::vector<platform::NavMeshAgent*> agents;
    for (int n = 0; n < count; ++n) {
        platform::GameObject* object = platform::GameObject::Create("Enemy");
        object->transform()->SetPosition(CrowdPosition(n));
        auto* agent = object->AddComponent<platform::NavMeshAgent>();
        agent->SetRadius(0.4f);
        agent->SetHeight(1.2f);
        agent->SetSpeed(6.0f);
        agents.push_back(agent);
    }
    return agents;
}

}  // namespace bench
