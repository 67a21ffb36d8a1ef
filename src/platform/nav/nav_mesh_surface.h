#pragma once
// The walkable surface of the scene, baked at run time from its static colliders: those
// without a rigid body on their object or a parent. Colliders on objects tagged `obstacleTag`
// (or under one) are obstacles: the ground under them is carved out and their tops are not
// walkable. Other trigger volumes are not walked on.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_settings.h"

namespace platform {

class NavMeshSurface final : public Component {
public:
    // Bakes from the static colliders under `collectRoot`, or of the whole scene when it is
    // empty, and hands the surface to the navigation module. False, with an error naming this
    // object, when nothing could be baked; there is no surface then.
    bool BuildNavMesh();
    // Bakes from explicit geometry instead of colliders.
    bool BuildNavMesh(const NavGeometry& geometry);
    // Takes the surface away; agents stay where they are.
    void RemoveData();
    bool hasData() const;
    const NavBakeStats& stats() const { return stats_; }

    // What BuildNavMesh() bakes.
    void CollectGeometry(NavGeometry& geometry) const;

    NavBakeSettings& settings() { return settings_; }
    const NavBakeSettings& settings() const { return settings_; }
    GameObject* collectRoot() const { return collectRoot_.get(); }
    void SetCollectRoot(GameObject* root) { collectRoot_ = root; }
    const std::string& obstacleTag() const { return obstacleTag_; }

    void Fields(FieldVisitor& f) override;
    void OnDisable() override;

private:
    bool IsObstacle(const GameObject* object) const;

    Ref<GameObject> collectRoot_;  // empty: every static collider of the scene
    std::string obstacleTag_ = "Obstacle";
    NavBakeSettings settings_;
    NavBakeStats stats_;
};

}  // namespace platform
