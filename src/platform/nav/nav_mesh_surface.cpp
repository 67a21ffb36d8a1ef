/*
 * Turns a scene's colliders into boxes and triangles and has the navigation module bake them into
 * the one surface it holds. Colliders are first sorted into obstacles and walkable shapes, then
 * the geometry goes to NavSystem::Bake with the settings and a stats record to fill. The baked
 * surface lives in the module, not here, so this component asks the module whether it is still the
 * owner. Disabling the component gives the surface up.
 */
#include "platform/nav/nav_mesh_surface.h"

#include <vector>

#include "platform/core/clone.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/nav/nav_system.h"
#include "platform/physics/collider.h"

namespace platform {
namespace {

std::vector<Collider*> CollidersUnder(const GameObject* root) {
    return root ? root->GetComponentsInChildren<Collider>() : FindObjectsOfType<Collider>();
}

NavBox WorldBox(const BoxCollider& box) {
    const Transform& t = *box.transform();
    // A mirrored scale makes the product negative, hence the absolute value: size 2 at scale -3
    // gives a half extent of 3.
    return {t.TransformPoint(box.center()), glm::abs(box.size() * t.lossyScale()) * 0.5f, t.rotation()};
}

void AddObstacleShape(const Collider& collider, NavGeometry& geometry) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        geometry.obstacles.push_back(WorldBox(*box));
        return;
    }
    // Other shapes block their whole world-aligned bounds, so a sphere carves out a square.
    const Bounds bounds = collider.bounds();
    geometry.AddObstacle(bounds.center, bounds.extents);
}

void AddWalkableShape(const Collider& collider, NavGeometry& geometry) {
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        geometry.solids.push_back(WorldBox(*box));
        return;
    }
    collider.AppendWorldTriangles(geometry.vertices, geometry.indices);
}

}  // namespace

REGISTER_COMPONENT(NavMeshSurface);

void NavMeshSurface::Fields(FieldVisitor& f) {
    f("collectRoot", collectRoot_);
    f("obstacleTag", obstacleTag_);
    f("agentRadius", settings_.agentRadius);
    f("agentHeight", settings_.agentHeight);
    f("agentClimb", settings_.agentClimb);
    f("maxSlope", settings_.maxSlope);
    f("voxelSize", settings_.voxelSize);
    f("minRegionArea", settings_.minRegionArea);
}

bool NavMeshSurface::IsObstacle(const GameObject* object) const {
    if (obstacleTag_.empty()) return false;
    for (const Transform* t = object->transform(); t; t = t->parent()) {
        if (t->gameObject()->CompareTag(obstacleTag_)) return true;
    }
    return false;
}

void NavMeshSurface::CollectGeometry(NavGeometry& geometry) const {
    for (const Collider* collider : CollidersUnder(collectRoot_.get())) {
        if (!collider->isActiveAndEnabled() || collider->attachedRigidbody()) continue;
        // Obstacles are tested before triggers, so a tagged trigger still carves the ground while
        // an untagged one is skipped.
        if (IsObstacle(collider->gameObject())) {
            AddObstacleShape(*collider, geometry);
        } else if (!collider->isTrigger()) {
            AddWalkableShape(*collider, geometry);
        }
    }
}

bool NavMeshSurface::BuildNavMesh() {
    NavGeometry geometry;
    CollectGeometry(geometry);
    return BuildNavMesh(geometry);
}

bool NavMeshSurface::BuildNavMesh(const NavGeometry& geometry) {
    // Cleared first, so a failed bake can't leave the previous one's polygon count behind.
    stats_ = NavBakeStats{};
    std::string error;
    if (Engine::Current().Module<NavSystem>().Bake(this, geometry, settings_, stats_, error)) return true;
    Log::Error(Concat("navigation surface on '", gameObject()->Path(), "' was not baked: ", error));
    return false;
}

void NavMeshSurface::RemoveData() {
    if (NavSystem* system = Engine::HasCurrent() ? Engine::Current().FindModule<NavSystem>() : nullptr) {
        system->RemoveSurface(this);
    }
}

bool NavMeshSurface::hasData() const {
    const NavSystem* system = Engine::HasCurrent() ? Engine::Current().FindModule<NavSystem>() : nullptr;
    return system && system->surfaceOwner() == this && system->hasSurface();
}

// Enabling the component again does not bake; BuildNavMesh has to be called anew.
void NavMeshSurface::OnDisable() { RemoveData(); }

}  // namespace platform
