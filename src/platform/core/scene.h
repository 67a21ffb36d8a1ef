#pragma once
// The loaded scene: owns its objects, drives their lifecycle hooks and frees destroyed ones
// at the end of the frame.
#include <memory>
#include <vector>

#include "platform/core/game_object.h"

namespace platform {

class RoutineScheduler;

// Owner of a set of game objects (a scene's, a template library's, a tree being loaded).
class ObjectSet {
public:
    ObjectSet() = default;
    ObjectSet(ObjectSet&&) = default;
    ObjectSet& operator=(ObjectSet&&) = default;
    ~ObjectSet();

    GameObject* Add(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Remove(GameObject* object);
    // Moves every object of `other` into this set.
    void TakeAll(ObjectSet& other);
    size_t size() const { return objects_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    void Clear();

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
};

class Scene {
public:
    explicit Scene(RoutineScheduler& routines);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // How a tree adopted under a parent is placed: its local pose kept (as it was relative to
    // its old parent), or its current position and rotation kept in the world (scale stays local).
    enum class Placement { KeepLocalPose, KeepWorldPose };
    // Takes a loaded or cloned tree into the scene: under `parent` or as a new root, then runs
    // the creation hooks of its active objects. Returns the tree's root.
    GameObject* Adopt(ObjectSet objects, GameObject* root, Transform* parent = nullptr,
                      Placement placement = Placement::KeepLocalPose);

    // Takes a whole loaded scene: every root in order, then the creation hooks, root by root.
    void AdoptScene(ObjectSet objects, const std::vector<GameObject*>& roots);

    // Destruction happens at the end of the frame (FlushDestroyed); until then the object
    // is still there and isDestroying() tells.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void FlushDestroyed();
    // Destroys every object not marked to survive scene loads, now.
    void Unload();
    // Destroys every object, now.
    void DestroyAll();

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }
    // Components in the order they joined the scene (null where one has been freed).
    const std::vector<Component*>& components() const { return behaviours_; }
    GameObject* FindRootByName(std::string_view name) const;

    // Recomputes activeInHierarchy below `root` from the active flags; returns the objects
    // whose state changed, parents before children. No hooks run.
    static std::vector<GameObject*> RefreshActiveFlags(GameObject* root);

    // Frame phases, called by the engine in the order it documents.
    void RunPendingStarts();
    void CallFixedUpdate();
    void CallUpdate();
    void CallLateUpdate();

private:
    friend class GameObject;
    friend class Component;

    // Hooks from objects and components.
    void OnActiveFlagsChanged(GameObject* root);
    void OnEnabledChanged(Component* component);
    void OnComponentAdded(Component* component);
    void OnReparented(GameObject* object, bool wasRoot, bool isRoot);

    void DeliverActivation(const std::vector<GameObject*>& changed);
    void Activate(Component* component);
    void Deactivate(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);
    void Register(GameObject* object);
    void RemoveRoot(GameObject* object);
    void CompactBehaviours();
    // The components a per-frame hook goes to, in the order they joined the scene.
    enum HookList { kFixedUpdateList, kUpdateList, kLateUpdateList, kHookLists };
    // The hook is known when compiled, so each call is a plain virtual call.
    template <void (Component::*Hook)()>
    void CallStarted(HookList which, unsigned char idleBit);
    void JoinHookLists(Component* component);

    RoutineScheduler& routines_;
    ObjectSet objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> behaviours_;
    // Like behaviours_, without the components found to do nothing in that hook; rebuilt from
    // behaviours_ when components are freed.
    std::vector<Component*> hookLists_[kHookLists];
    size_t freedBehaviours_ = 0;
    std::vector<ObjectId> pendingStarts_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> componentDestroyQueue_;
};

}  // namespace platform
