#include "platform/core/clone.h"

#include <cassert>
#include <typeindex>

#include "platform/core/content_limits.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {

// Pairs each original with its copy for the duration of one clone, through the originals'
// counterpart pointers, and clears them again.
class CloneSession {
public:
    explicit CloneSession(ObjectSet& into) : into_(into) { assert(marked_.empty() && components_.empty()); }
    static Object* CounterpartOf(const Object* object) { return object->cloneCounterpart_; }
    ~CloneSession() {
        for (const Object* original : marked_) const_cast<Object*>(original)->cloneCounterpart_ = nullptr;
        marked_.clear();
        components_.clear();
    }

    GameObject* CopyTree(const GameObject& original, Transform* parent) {
        auto owned = std::make_unique<GameObject>(original.name_);
        GameObject* copy = into_.Add(std::move(owned));
        copy->tag_ = original.tag_;
        copy->layer_ = original.layer_;
        copy->activeSelf_ = original.activeSelf_;
        copy->activeInHierarchy_ = original.activeInHierarchy_;
        copy->transform_.localPosition_ = original.transform_.localPosition_;
        copy->transform_.localRotation_ = original.transform_.localRotation_;
        copy->transform_.localScale_ = original.transform_.localScale_;
        if (parent) parent->AttachChild(&copy->transform_);
        Mark(original, copy);
        copy->components_.reserve(original.components_.size());
        for (const auto& component : original.components_) CopyComponentShell(*component, *copy);
        for (const Transform* child : original.transform_.children()) {
            CopyTree(*child->gameObject(), &copy->transform_);
        }
        return copy;
    }

    // Second pass, once every counterpart exists: field values, references remapped.
    void CopyFields() {
        // Reused across components and clones: cloning is on the level build's hot path.
        static FieldList from, to;
        for (const auto& [original, copy] : components_) {
            copy->enabled_ = original->enabled_;
            from.fields.clear();
            to.fields.clear();
            // Fields() only hands out addresses; the original is read, never written.
            const_cast<Component*>(original)->Fields(from);
            copy->Fields(to);
            assert(from.fields.size() == to.fields.size());
            for (size_t i = 0; i < from.fields.size() && i < to.fields.size(); ++i) {
                from.fields[i].type->copy(from.fields[i].value, to.fields[i].value);
            }
        }
    }

private:
    struct FieldList final : FieldVisitor {
        struct Entry {
            void* value;
            const FieldType* type;
        };
        std::vector<Entry> fields;
        void Field(const char*, void* value, const FieldType& type) override { fields.push_back({value, &type}); }
    };

    void Mark(const Object& original, Object* copy) {
        const_cast<Object&>(original).cloneCounterpart_ = copy;
        marked_.push_back(&original);
    }

    void CopyComponentShell(const Component& original, GameObject& copy) {
        if (!original.registryEntry_) {
            original.registryEntry_ = ComponentRegistry::Instance().Find(std::type_index(typeid(original)));
        }
        const auto* entry = original.registryEntry_;
        if (!entry) {
            // Only registered types can be made by name; code-only components are not cloned.
            Log::Error(Concat("cannot clone unregistered component on '", original.gameObject()->Path(), "'"));
            return;
        }
        std::unique_ptr<Component> made = entry->create();
        Component* component = made.get();
        component->registryEntry_ = entry;
        // Numbered on the template, once; every clone of it inherits the number.
        component->classSlot_ = original.ClassSlot();
        component->gameObject_ = &copy;
        copy.components_.push_back(std::move(made));
        Mark(original, component);
        components_.push_back({&original, component});
    }

    // The session's lists keep their storage from one clone to the next (a level build clones
    // hundreds of trees); a clone never starts another, so one set per thread suffices.
    struct Scratch {
        std::vector<const Object*> marked;
        std::vector<std::pair<const Component*, Component*>> components;
    };
    static Scratch& ThreadScratch() {
        thread_local Scratch scratch;
        return scratch;
    }

    ObjectSet& into_;
    std::vector<const Object*>& marked_ = ThreadScratch().marked;
    std::vector<std::pair<const Component*, Component*>>& components_ = ThreadScratch().components;
};

GameObject* CloneTree(const GameObject& original, ObjectSet& into) {
    CloneSession session(into);
    GameObject* root = session.CopyTree(original, nullptr);
    session.CopyFields();
    return root;
}

namespace detail {

Object* CloneCounterpartOf(const Object* object) { return CloneSession::CounterpartOf(object); }

GameObject* CloneCounterpartOf(const Transform* transform) {
    return static_cast<GameObject*>(CloneSession::CounterpartOf(transform->gameObject()));
}

Scene& CurrentScene() { return Engine::Current().scene(); }

Component* CounterpartIn(const GameObject& originalRoot, const Component& original, GameObject& cloneRoot) {
    // Walk up from the component's object to the root, recording child indices, then down the clone.
    std::vector<int> path;
    for (const Transform* t = original.gameObject()->transform(); t != originalRoot.transform(); t = t->parent()) {
        path.push_back(t->GetSiblingIndex());
    }
    Transform* at = cloneRoot.transform();
    for (auto it = path.rbegin(); it != path.rend() && at; ++it) at = at->GetChild(*it);
    if (!at) return nullptr;
    const auto& originals = original.gameObject()->components();
    const auto& copies = at->gameObject()->components();
    for (size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
        if (originals[i].get() == &original) return copies[i].get();
    }
    return nullptr;
}

}  // namespace detail

namespace {

size_t ObjectsIn(const Transform& tree) {
    size_t count = 1;
    for (const Transform* child : tree.children()) count += ObjectsIn(*child);
    return count;
}

// A frame's clones may make at most kMaxClonedObjectsPerFrame objects: content that clones
// itself frame after frame (through a path no load check follows) stops there, with one
// message a frame, instead of doubling until the memory runs out.
bool WithinFramesCloneBudget(const GameObject& original) {
    struct Budget {
        const Engine* engine = nullptr;
        int64_t frame = -2;
        size_t objects = 0;
        bool told = false;
    };
    static thread_local Budget budget;
    Engine& engine = Engine::Current();
    if (budget.engine != &engine || budget.frame != engine.time().frameCount()) {
        budget = {&engine, engine.time().frameCount(), 0, false};
    }
    budget.objects += ObjectsIn(*original.transform());
    if (budget.objects <= kMaxClonedObjectsPerFrame) return true;
    if (!budget.told) {
        Log::Error(Concat(original.Path(), ": not cloned: the clones of this frame would make more than ",
                          kMaxClonedObjectsPerFrame, " objects (does something clone itself?)"));
        budget.told = true;
    }
    return false;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original || !WithinFramesCloneBudget(*original)) return nullptr;
    ObjectSet clone;
    GameObject* root = CloneTree(*original, clone);
    return Engine::Current().scene().Adopt(std::move(clone), root, parent);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!original || !WithinFramesCloneBudget(*original)) return nullptr;
    ObjectSet clone;
    GameObject* root = CloneTree(*original, clone);
    // The pose is in place before the creation hooks run, so Awake already sees it. Under a
    // parent it is still a world pose; the clone keeps its own local scale.
    root->transform()->SetLocalPose(position, rotation);
    return Engine::Current().scene().Adopt(std::move(clone), root, parent, Scene::Placement::KeepWorldPose);
}

void Destroy(GameObject* object) {
    if (object && object->scene()) object->scene()->Destroy(object);
}

void Destroy(Component* component) {
    if (component && component->gameObject() && component->gameObject()->scene()) {
        component->gameObject()->scene()->Destroy(component);
    }
}

// ---- Templates ----

GameObject* Templates::Find(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.root;
}

void Templates::Add(std::string name, ObjectSet objects, GameObject* root) {
    for (const auto& object : objects.objects()) object->template_ = true;
    Entry& entry = entries_[std::move(name)];
    entry.objects = std::move(objects);
    entry.root = root;
}

std::vector<std::string> Templates::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

void Templates::Clear() { entries_.clear(); }

}  // namespace platform
