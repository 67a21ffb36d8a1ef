/*
 * Moves game objects through their life in a scene, from adoption through activation and frame
 * hooks to freeing. An adopted tree goes into the ObjectSet that owns it, its components join the
 * behaviour lists, and activation then runs Awake and OnEnable at once and queues Start for
 * RunPendingStarts. Destroy only marks and queues; FlushDestroyed runs the closing hooks, frees
 * the memory and compacts the lists. Hooks can change the scene in mid-pass, so the queues hold
 * ids that are looked up again, and state flags are set before the hook they guard.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace platform {

// ---- ObjectSet ----

ObjectSet::~ObjectSet() { Clear(); }

// The set keeps ownership and the returned pointer is only a view. ownerSlot_ records the index so
// that Remove needs no search.
GameObject* ObjectSet::Add(std::unique_ptr<GameObject> object) {
    object->ownerSlot_ = objects_.size();
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

// Fills the gap with the last object, so removal takes constant time but does not keep the order.
// With 5 objects, removing slot 1 moves the object of slot 4 there and updates its ownerSlot_. The
// caller receives ownership, and dropping the result frees the object.
std::unique_ptr<GameObject> ObjectSet::Remove(GameObject* object) {
    const size_t slot = object->ownerSlot_;
    assert(slot < objects_.size() && objects_[slot].get() == object);
    std::unique_ptr<GameObject> removed = std::move(objects_[slot]);
    if (slot + 1 != objects_.size()) {
        objects_[slot] = std::move(objects_.back());
        objects_[slot]->ownerSlot_ = slot;
    }
    objects_.pop_back();
    return removed;
}

void ObjectSet::TakeAll(ObjectSet& other) {
    // Room for exactly the newcomers would regrow the scene's list on every Instantiate, a
    // copy of the whole list per clone; grow it by doubling instead.
    const size_t needed = objects_.size() + other.objects_.size();
    // With 100 objects at capacity 100 and 3 newcomers, this reserves max(103, 200) = 200.
    if (needed > objects_.capacity()) objects_.reserve(std::max(needed, objects_.capacity() * 2));
    for (auto& object : other.objects_) Add(std::move(object));
    // The moved-from pointers are null and Clear dereferences each element, so they must go before
    // `other` is destroyed.
    other.objects_.clear();
}

void ObjectSet::Clear() {
    // Children before parents would not matter for memory, but transforms point at their
    // parents: unlink everything first so no destructor follows a freed pointer.
    for (auto& object : objects_) {
        object->transform_.parent_ = nullptr;
        object->transform_.children_.clear();
    }
    objects_.clear();
}

// ---- activation ----

namespace {
// Compares the state each object should have with its stored flag and lists those that differ,
// parents first. It changes no flag itself.
void CollectChanges(GameObject* object, bool parentActive, std::vector<GameObject*>& changed) {
    const bool active = parentActive && object->activeSelf();
    if (active == object->activeInHierarchy()) return;  // nothing below can change either
    changed.push_back(object);
    for (Transform* child : object->transform()->children()) CollectChanges(child->gameObject(), active, changed);
}

bool ParentActive(const GameObject* object) {
    const Transform* parent = object->transform()->parent();
    return !parent || parent->gameObject()->activeInHierarchy();
}
}  // namespace

std::vector<GameObject*> Scene::RefreshActiveFlags(GameObject* root) {
    std::vector<GameObject*> changed;
    CollectChanges(root, ParentActive(root), changed);
    // Each listed object differs from its wanted state, so flipping the flag is enough to correct
    // it.
    for (GameObject* object : changed) object->activeInHierarchy_ = !object->activeInHierarchy_;
    return changed;
}

// The scheduler is held by reference, not owned, so it has to outlive the scene.
Scene::Scene(RoutineScheduler& routines) : routines_(routines) {}

// Runs while the members still exist, because the hooks it triggers may call back into the scene.
Scene::~Scene() { DestroyAll(); }

void Scene::DestroyAll() {
    // Shutting down: every object gets its OnDisable and OnDestroy, persistent ones included.
    FlushDestroyed();
    while (!roots_.empty()) DestroyNow(roots_.back());
    // Handles what the hooks above queued and drops the null slots the freed components left
    // behind.
    FlushDestroyed();
}

// Wraps the new object in a set of its own so that it takes the same path as a loaded tree. Moving
// the set does not move the object, so the pointer stays valid.
GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    ObjectSet single;
    GameObject* object = single.Add(std::make_unique<GameObject>(std::move(name)));
    return Adopt(std::move(single), object, parent);
}

// Enters a tree into the scene's lists, parents before children, without running hooks.
// behaviourSlot_ remembers each component's index so that destruction can clear it directly.
void Scene::Register(GameObject* object) {
    object->scene_ = this;
    object->template_ = false;
    for (const auto& component : object->components_) {
        component->behaviourSlot_ = behaviours_.size();
        behaviours_.push_back(component.get());
        JoinHookLists(component.get());
    }
    for (Transform* child : object->transform_.children()) Register(child->gameObject());
}

// Ownership and registration come first, then the placement, and the hooks last, so that Awake
// already sees the object in its final place. The root must arrive without a parent.
GameObject* Scene::Adopt(ObjectSet objects, GameObject* root, Transform* parent, Placement placement) {
    assert(root && !root->transform_.parent());
    // The tree arrives with its own idea of activeInHierarchy; start from "all inactive" so the
    // refresh below reports every object that is active and the hooks run for each.
    for (const auto& object : objects.objects()) object->activeInHierarchy_ = false;
    objects_.TakeAll(objects);
    Register(root);
    if (parent) {
        Transform& t = root->transform_;
        // Read before attaching: the root has no parent yet, so this is its world pose. Afterwards
        // the new parent would count too.
        const Vector3 position = t.position();
        const Quaternion rotation = t.rotation();
        // Attached directly: the activation pass below is the one that runs the hooks.
        parent->AttachChild(&t);
        t.MarkDirty();
        if (placement == Placement::KeepWorldPose) t.SetPositionAndRotation(position, rotation);
    } else {
        roots_.push_back(root);
    }
    OnActiveFlagsChanged(root);
    return root;
}

void Scene::AdoptScene(ObjectSet objects, const std::vector<GameObject*>& roots) {
    for (const auto& object : objects.objects()) object->activeInHierarchy_ = false;
    objects_.TakeAll(objects);
    for (GameObject* root : roots) {
        Register(root);
        roots_.push_back(root);
    }
    // Every object of the scene is active before the first Awake runs, so a component that
    // looks for another in its Awake finds it wherever it stands in the file.
    std::vector<GameObject*> changed;
    // Sets the flags of all roots before DeliverActivation runs a single hook.
    for (GameObject* root : roots) {
        const std::vector<GameObject*> tree = RefreshActiveFlags(root);
        changed.insert(changed.end(), tree.begin(), tree.end());
    }
    DeliverActivation(changed);
}

void Scene::OnActiveFlagsChanged(GameObject* root) { DeliverActivation(RefreshActiveFlags(root)); }

// Runs the activation hooks for objects whose flags have already been flipped. The id is copied
// first so that liveness can be checked without touching an object that may be gone.
void Scene::DeliverActivation(const std::vector<GameObject*>& changed) {
    for (GameObject* object : changed) {
        const ObjectId id = object->id();
        // A hook earlier in this pass may have flipped the object back or destroyed it.
        if (!Object::IsAlive(id)) continue;
        const bool active = object->activeInHierarchy_;
        for (size_t i = 0; i < object->components_.size() && Object::IsAlive(id); ++i) {
            // A hook of an earlier component flipped the object again; that nested change
            // delivered its own hooks, so the rest of this pass is out of date.
            if (object->activeInHierarchy_ != active) break;
            Component* component = object->components_[i].get();
            if (active) {
                Activate(component);
            } else {
                Deactivate(component);
            }
        }
    }
}

// Awake runs once, even for a disabled component; OnEnable and the queueing of Start also need
// enabled_. Calling this again is harmless, as each step checks its own flag.
void Scene::Activate(Component* component) {
    if (component->destroying_) return;
    if (!component->awoken_) {
        component->awoken_ = true;
        component->Awake();
        // Awake may have deactivated its own object, in which case OnEnable waits for the next
        // activation.
        if (!component->gameObject_->activeInHierarchy_) return;
    }
    if (component->enabled_ && !component->enableDelivered_) {
        component->enableDelivered_ = true;
        component->OnEnable();
        if (!component->started_ && !component->startQueued_) {
            component->startQueued_ = true;
            pendingStarts_.push_back(component->id());
        }
    }
}

// OnDisable runs only if an OnEnable went before it, which keeps the two paired.
void Scene::Deactivate(Component* component) {
    if (component->enableDelivered_) {
        component->enableDelivered_ = false;
        component->OnDisable();
    }
    // Routines belong to the object: they end with its activation, not the component's flag.
    if (!component->gameObject_->activeInHierarchy_ || component->destroying_) component->StopAllCoroutines();
}

// On an inactive object nothing runs now, since Activate reads enabled_ later. Disabling a
// component on an active object leaves its routines running.
void Scene::OnEnabledChanged(Component* component) {
    if (!component->gameObject_->activeInHierarchy_) return;
    if (component->enabled_) {
        Activate(component);
    } else if (component->enableDelivered_) {
        component->enableDelivered_ = false;
        component->OnDisable();
    }
}

// On an active object Awake and OnEnable run inside this call, while Start waits for
// RunPendingStarts.
void Scene::OnComponentAdded(Component* component) {
    component->behaviourSlot_ = behaviours_.size();
    behaviours_.push_back(component);
    JoinHookLists(component);
    if (component->gameObject_->activeInHierarchy_) Activate(component);
}

// The root list is updated before any hook can look at it. The flags are then refreshed because
// the new parent may be active where the old one was not, or the reverse.
void Scene::OnReparented(GameObject* object, bool wasRoot, bool isRoot) {
    if (wasRoot && !isRoot) RemoveRoot(object);
    if (!wasRoot && isRoot) roots_.push_back(object);
    OnActiveFlagsChanged(object);
}

// Erases instead of swapping with the last, so the remaining roots keep their order.
void Scene::RemoveRoot(GameObject* object) {
    const auto it = std::find(roots_.begin(), roots_.end(), object);
    if (it != roots_.end()) roots_.erase(it);
}

// Looks at roots only, inactive ones included. The first match in root order wins, and null means
// none.
GameObject* Scene::FindRootByName(std::string_view name) const {
    for (GameObject* root : roots_) {
        if (root->name() == name) return root;
    }
    return nullptr;
}

// ---- destruction ----

namespace {
void CollectTree(GameObject* object, std::vector<GameObject*>& out) {
    out.push_back(object);
    for (Transform* child : object->transform()->children()) CollectTree(child->gameObject(), out);
}

// The cast is unchecked, so T must match the kind of object the id was queued for. An id that no
// longer resolves gives null.
template <class T>
T* LookupAs(ObjectId id) {
    return static_cast<T*>(Object::Lookup(id));
}
}  // namespace

// Marks the whole tree but queues only its root, since DestroyNow collects the children again.
// Null, an object already marked or one from another scene is ignored.
void Scene::Destroy(GameObject* object) {
    if (!object || object->destroying_ || object->scene_ != this) return;
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    for (GameObject* at : tree) at->destroying_ = true;
    destroyQueue_.push_back(object->id());
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroying_ || component->gameObject_->scene_ != this) return;
    component->destroying_ = true;
    componentDestroyQueue_.push_back(component->id());
}

void Scene::FlushDestroyed() {
    // Hooks may destroy more; the index loops pick those up too.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
        if (auto* component = LookupAs<Component>(componentDestroyQueue_[i])) DestroyNow(component);
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // Null when the object was already freed along with a parent handled earlier in the queue.
        if (auto* object = LookupAs<GameObject>(destroyQueue_[i])) DestroyNow(object);
    }
    destroyQueue_.clear();
    CompactBehaviours();
}

void Scene::Unload() {
    FlushDestroyed();
    // Works on a copy, then on ids, because each DestroyNow edits roots_ and its hooks may free
    // other roots.
    const std::vector<GameObject*> roots = roots_;
    std::vector<ObjectId> doomed;
    for (GameObject* root : roots) {
        if (!root->persistent_) doomed.push_back(root->id());
    }
    for (const ObjectId id : doomed) {
        if (auto* root = LookupAs<GameObject>(id)) DestroyNow(root);
    }
    FlushDestroyed();
}

// Frees a tree at once, in stages: mark everything, run the hooks, unlink the root, then clear the
// list slots and free the objects. Marking first makes Destroy calls from the hooks on these
// objects do nothing.
void Scene::DestroyNow(GameObject* object) {
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    std::vector<ObjectId> ids;
    for (GameObject* at : tree) {
        at->destroying_ = true;
        ids.push_back(at->id());
    }
    // OnDisable of everything first, then OnDestroy, each parents before children.
    for (const ObjectId id : ids) {
        auto* at = LookupAs<GameObject>(id);
        for (size_t i = 0; at && i < at->components_.size(); ++i) {
            Component* component = at->components_[i].get();
            // Keeps Activate from reviving the component, and makes Deactivate stop its routines
            // although the object still counts as active.
            component->destroying_ = true;
            Deactivate(component);
        }
    }
    for (const ObjectId id : ids) {
        auto* at = LookupAs<GameObject>(id);
        for (size_t i = 0; at && i < at->components_.size(); ++i) {
            Component* component = at->components_[i].get();
            // A component that was never awake gets no OnDestroy. Clearing the flag first prevents
            // a second call.
            if (component->awoken_) {
                component->awoken_ = false;
                component->OnDestroy();
            }
        }
    }
    if (!Object::IsAlive(ids.front())) return;
    if (Transform* parent = object->transform_.parent()) {
        parent->DetachChild(&object->transform_);
    } else {
        RemoveRoot(object);
    }
    // Collected again because the hooks may have attached, detached or freed objects since the
    // first pass.
    tree.clear();
    CollectTree(object, tree);
    for (GameObject* at : tree) {
        for (const auto& component : at->components_) {
            // Nulled, not erased, so the slots stored in other components stay right until
            // CompactBehaviours.
            behaviours_[component->behaviourSlot_] = nullptr;
            ++freedBehaviours_;
        }
    }
    for (GameObject* at : tree) objects_.Remove(at);  // the returned owner frees it here
}

void Scene::DestroyNow(Component* component) {
    Deactivate(component);
    if (component->awoken_) {
        component->awoken_ = false;
        component->OnDestroy();
    }
    GameObject* owner = component->gameObject_;
    auto& list = owner->components_;
    // Searched only after the hooks, which may have changed the owner's component list.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it == list.end()) return;
    behaviours_[component->behaviourSlot_] = nullptr;
    ++freedBehaviours_;
    list.erase(it);
}

// Closes the gaps while keeping the order: [A, null, C] becomes [A, C] and C's slot goes from 2 to
// 1. The hook lists may still point at freed components, so they are rebuilt before the next frame
// hook reads them.
void Scene::CompactBehaviours() {
    if (freedBehaviours_ == 0) return;
    size_t kept = 0;
    for (Component* component : behaviours_) {
        if (!component) continue;
        component->behaviourSlot_ = kept;
        behaviours_[kept++] = component;
    }
    behaviours_.resize(kept);
    freedBehaviours_ = 0;
    for (auto& list : hookLists_) list.clear();
    for (Component* component : behaviours_) JoinHookLists(component);
}

// A set idle bit keeps the component out of that list. With only kIdleUpdate set, it joins the
// fixed and late lists.
void Scene::JoinHookLists(Component* component) {
    const unsigned char idle = component->idleHooks_;
    if (!(idle & Component::kIdleFixedUpdate)) hookLists_[kFixedUpdateList].push_back(component);
    if (!(idle & Component::kIdleUpdate)) hookLists_[kUpdateList].push_back(component);
    if (!(idle & Component::kIdleLateUpdate)) hookLists_[kLateUpdateList].push_back(component);
}

// ---- frame phases ----

void Scene::RunPendingStarts() {
    // Objects made by a Start (the level builder's course) start in this same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        auto* component = LookupAs<Component>(pendingStarts_[i]);
        if (!component) continue;
        // Cleared before the checks, so a component skipped here because it is disabled can be
        // queued again by its next OnEnable.
        component->startQueued_ = false;
        if (component->started_ || !component->enableDelivered_ || component->destroying_) continue;
        // Set before the call: if Start disables and re-enables its component, Activate does not
        // queue it a second time.
        component->started_ = true;
        component->Start();
    }
    pendingStarts_.clear();
}

template <void (Component::*Hook)()>
void Scene::CallStarted(HookList which, unsigned char idleBit) {
    // By index: hooks may add components (appended, and not started yet) but never free any.
    // A component whose type turns out not to override the hook leaves the list as it goes.
    std::vector<Component*>& list = hookLists_[which];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* component = list[i];
        if (component->idleHooks_ & idleBit) continue;
        // Kept before the hook conditions are tested, so a disabled component retains its place.
        // `kept` never passes i, so no unread element is overwritten.
        list[kept++] = component;
        if (component->started_ && component->enableDelivered_ && !component->destroying_) {
            (component->*Hook)();
        }
    }
    list.resize(kept);
}

// In these three wrappers the hook, list and idle bit must belong together, matching the pairs in
// JoinHookLists.
void Scene::CallFixedUpdate() { CallStarted<&Component::FixedUpdate>(kFixedUpdateList, Component::kIdleFixedUpdate); }
void Scene::CallUpdate() { CallStarted<&Component::Update>(kUpdateList, Component::kIdleUpdate); }
void Scene::CallLateUpdate() { CallStarted<&Component::LateUpdate>(kLateUpdateList, Component::kIdleLateUpdate); }

}  // namespace platform
