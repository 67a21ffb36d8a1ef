/*
 * Turns the JSON files of a content folder into object trees, and a live tree back into JSON.
 * Reading and parsing come first and make no objects; then one Builder per file makes that file's
 * objects and puts each reference it meets on a shared pending list, because the target may stand
 * later in the file or in another one. Once all trees exist the list is resolved, and two searches
 * for cycles refuse content that would clone itself without end. A failure comes back as false or
 * null with a message, and the first one ends the work. The pending references point into the
 * builders and the built components, so both have to stay alive until the checks are done.
 */
#include "platform/core/content.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/bounded_read.h"
#include "platform/core/component.h"
#include "platform/core/content_limits.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace platform {
namespace {

// Collects a component's declared fields by name.
struct FieldIndex final : FieldVisitor {
    // The value pointer leads into the visited component itself, so an entry is good only while
    // that component lives.
    struct Entry {
        std::string name;
        void* value;
        const FieldType* type;
        bool cloned = false;  // the component clones what the field names
    };
    std::vector<Entry> fields;
    void Field(const char* name, void* value, const FieldType& type) override {
        fields.push_back({name, value, &type});
    }
    // Records the field with the mark that makes BuildComponent name the holding object as the
    // cloner, which is what brings the field's references into the self-clone check.
    void ClonedField(const char* name, void* value, const FieldType& type) override {
        fields.push_back({name, value, &type, true});
    }
    // The result points into the list, so it is good until another field is added. With two fields
    // of one name the first wins.
    const Entry* Find(const std::string& name) const {
        for (const Entry& entry : fields) {
            if (entry.name == name) return &entry;
        }
        return nullptr;
    }
    // The names for an error message, as "speed, target", or "none" for a component that declares
    // no fields.
    std::string Names() const {
        std::string names;
        for (const Entry& entry : fields) names += (names.empty() ? "" : ", ") + entry.name;
        return names.empty() ? std::string("none") : names;
    }
};

// One reference read from a file, kept with all it takes to set the field and to word an error
// long after the Builder has moved on to other fields.
struct PendingReference {
    // The address inside the component that the resolver is given, so the component must not move
    // or die before ResolveAll has run.
    void* field;
    std::string path;
    FieldLoadContext::Resolver resolve;
    std::string where;  // "file: object 'a/b', component 'C', field 'f'"
    // The Builder's own list of roots, not a copy: roots added after this reference was read are
    // found too, and the Builder must stay at its address.
    const std::vector<GameObject*>* scope;
    std::string owner;  // the template whose file holds the reference, empty for the scene
    // For a field the component clones: the object that holds the component, and
    // "Component.field" for messages. Null for a plain reference.
    GameObject* cloner = nullptr;
    std::string clonerField;
    std::string file;
};

// How deep objects may nest in one file. The game's deepest trees (the rigs) are a handful
// of levels deep; the limit keeps every walk down a tree (building, cloning, activation) far
// from the end of the stack.
constexpr int kMaxObjectDepth = 64;
// How deep JSON may nest at all: each level of objects takes three (object, "children", list).
constexpr int kMaxJsonDepth = 256;

// Builds objects of one file and remembers the references to resolve once all exist.
class Builder final : public FieldLoadContext {
public:
    // owner: the template the file defines, empty for the scene.
    Builder(std::string file, std::vector<PendingReference>& pending, std::string owner = {})
        : file_(std::move(file)),
          owner_(std::move(owner)),
          pending_(pending),
          maxObjects_(owner_.empty() ? kMaxObjectsInScene : kMaxObjectsPerTemplate),
          maxComponents_(owner_.empty() ? kMaxComponentsInScene : kMaxComponentsPerTemplate) {}

    // Builds one whole tree and makes its root a place where paths can start. On failure root is
    // null, but objects made so far stay in `into`, so callers pass a set they can throw away.
    bool BuildRoot(const Json& json, ObjectSet& into, GameObject*& root) {
        root = BuildObject(json, "", nullptr, into, 1);
        if (!root) return false;
        roots_.push_back(root);
        return true;
    }

    // Called back by a field's loader while BuildComponent runs. The path is not checked here; the
    // current location and cloner are copied along, since both change with the next field.
    void DeferReference(void* field, std::string path, Resolver resolve) override {
        pending_.push_back({field, std::move(path), resolve, where_, &roots_, owner_, cloner_, clonerField_, file_});
    }

    std::string error;

private:
    // Makes the object, then its components, then its children by recursion, so the pending list
    // holds an object's own references before those of its descendants. Null means that error is
    // set.
    GameObject* BuildObject(const Json& json, const std::string& parentPath, Transform* parent, ObjectSet& into,
                            int depth) {
        // Stands in for the path until the name is known: a child of "Level/Door" is called
        // "Level/Door/?" in messages.
        const std::string placeholder = parentPath.empty() ? "(root)" : parentPath + "/?";
        // The root has depth 1, so level 64 is still built and level 65 is refused before the
        // recursion goes any further.
        if (depth > kMaxObjectDepth) {
            return Fail(Concat(file_, ": object '", ClippedText(placeholder, 200), "': objects nested deeper than ",
                               kMaxObjectDepth, " levels"));
        }
        if (!json.is_object()) return Fail(Concat(file_, ": object '", placeholder, "': expected an object, got ",
                                                  DescribeJson(json)));
        // The name of an object whose file gives none; references then have to use it in their
        // paths as well.
        std::string name = "GameObject";
        if (const auto it = json.find("name"); it != json.end()) {
            if (!it->is_string()) return Fail(Concat(file_, ": object '", placeholder, "': 'name' must be a string"));
            name = it->get<std::string>();
        }
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // Counted before it is made, so an object past the limit is never allocated.
        if (!CountObject(path)) return nullptr;
        GameObject* object = into.Add(std::make_unique<GameObject>(name));
        // The parent comes before the pose keys, so position, rotation and scale are then set as
        // local values under it.
        if (parent) object->transform()->SetParent(parent, false);
        if (!ReadObjectKeys(json, path, *object)) return nullptr;
        if (const auto it = json.find("components"); it != json.end()) {
            if (!it->is_array()) return Fail(Concat(file_, ": object '", path, "': 'components' must be a list"));
            for (const Json& component : *it) {
                // The count is checked first, so a component past the limit is not created.
                if (!CountComponent(path) || !BuildComponent(component, path, *object)) return nullptr;
            }
        }
        if (const auto it = json.find("children"); it != json.end()) {
            if (!it->is_array()) return Fail(Concat(file_, ": object '", path, "': 'children' must be a list"));
            for (const Json& child : *it) {
                if (!BuildObject(child, path, object->transform(), into, depth + 1)) return nullptr;
            }
        }
        return object;
    }

    bool ReadObjectKeys(const Json& json, const std::string& path, GameObject& object) {
        static const char* const kKeys[] = {"name",  "tag",      "layer",      "active",  "position",
                                            "rotation", "scale", "components", "children"};
        // Unknown keys are refused before anything is applied, so a misspelt "postion" is an error
        // and not an object silently left at its default place.
        for (const auto& [key, value] : json.items()) {
            if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) {
                return FailBool(Concat(file_, ": object '", path, "': unknown key '", key, "'"));
            }
        }
        std::string message;
        // Gives the start of a message, such as "scene.json: object 'A/B', 'layer': ", to which
        // the codec's own reason is added.
        auto where = [&](const char* key) { return Concat(file_, ": object '", path, "', '", key, "': "); };
        if (const auto it = json.find("tag"); it != json.end()) {
            if (!it->is_string()) return FailBool(where("tag") + "expected a string, got " + DescribeJson(*it));
            object.SetTag(it->get<std::string>());
        }
        if (const auto it = json.find("layer"); it != json.end()) {
            int layer = 0;
            if (!FieldCodec<int>::Load(*it, layer, *this, message)) return FailBool(where("layer") + message);
            object.SetLayer(layer);
        }
        if (const auto it = json.find("active"); it != json.end()) {
            bool active = true;
            if (!FieldCodec<bool>::Load(*it, active, *this, message)) return FailBool(where("active") + message);
            object.SetActive(active);
        }
        Transform& t = *object.transform();
        if (const auto it = json.find("position"); it != json.end()) {
            Vector3 position;
            if (!FieldCodec<Vector3>::Load(*it, position, *this, message)) return FailBool(where("position") + message);
            t.SetLocalPosition(position);
        }
        if (const auto it = json.find("rotation"); it != json.end()) {
            Quaternion rotation;
            if (!FieldCodec<Quaternion>::Load(*it, rotation, *this, message)) {
                return FailBool(where("rotation") + message);
            }
            t.SetLocalRotation(rotation);
        }
        if (const auto it = json.find("scale"); it != json.end()) {
            Vector3 scale(1);
            // Three floats are written from the address of x onwards, so this counts on Vector3
            // keeping x, y and z in a row.
            if (!detail::LoadFloats(*it, &scale.x, 3, true, message)) return FailBool(where("scale") + message);
            t.SetLocalScale(scale);
        }
        return true;
    }

    // Checks the shape, looks the type up in the registry, attaches a new component and then fills
    // in its fields. After a failure the half-filled component stays on the object, and the caller
    // gives up the whole build.
    bool BuildComponent(const Json& json, const std::string& path, GameObject& object) {
        const std::string at = Concat(file_, ": object '", path, "'");
        if (!json.is_object()) return FailBool(at + ": a component must be an object, got " + DescribeJson(json));
        for (const auto& [key, value] : json.items()) {
            if (key != "type" && key != "enabled" && key != "fields") {
                return FailBool(Concat(at, ": unknown key '", key, "' in a component"));
            }
        }
        const auto type = json.find("type");
        if (type == json.end() || !type->is_string()) return FailBool(at + ": a component needs a \"type\" string");
        const auto* entry = ComponentRegistry::Instance().Find(type->get<std::string>());
        if (!entry) return FailBool(Concat(at, ": unknown component type '", type->get<std::string>(), "'"));
        const std::string componentAt = Concat(at, ", component '", entry->name, "'");
        // The object takes ownership before the fields load, so addresses kept by pending
        // references lie in a component that lives as long as the object does.
        Component* component = object.AddComponent(entry->create());
        if (const auto it = json.find("enabled"); it != json.end()) {
            if (!it->is_boolean()) return FailBool(componentAt + ": 'enabled' must be true or false");
            component->SetEnabled(it->get<bool>());
        }
        const auto fields = json.find("fields");
        // Without "fields" every declared field keeps the value the component's constructor gave
        // it.
        if (fields == json.end()) return true;
        if (!fields->is_object()) return FailBool(componentAt + ": 'fields' must be an object");
        FieldIndex index;
        // The component hands out the addresses of its fields, so the loads below write straight
        // into it.
        component->Fields(index);
        for (const auto& [name, value] : fields->items()) {
            const FieldIndex::Entry* field = index.Find(name);
            if (!field) {
                return FailBool(Concat(componentAt, ": unknown field '", name, "' (fields: ", index.Names(), ")"));
            }
            // Set before the load, because a reference deferred during it copies this text; an
            // error that shows only in ResolveAll can then still name the file, object, component
            // and field.
            where_ = Concat(componentAt, ", field '", name, "'");
            // A plain field passes null, which keeps its references out of the self-clone check
            // even though clonerField_ is filled in for every field.
            cloner_ = field->cloned ? &object : nullptr;
            clonerField_ = Concat(entry->name, ".", name);
            std::string message;
            const bool loaded = field->type->load(value, field->value, *this, message);
            // Cleared before the result is looked at, so the cloner is set only while a cloned
            // field loads, whether that succeeds or not.
            cloner_ = nullptr;
            if (!loaded) return FailBool(where_ + ": " + message);
        }
        return true;
    }

    // Counts what the file holds against the limits of one file of its kind.
    bool CountObject(const std::string& path) {
        // The count runs over the whole file, not over one tree: all scene roots go through the
        // same Builder. With a limit of 3 the third object passes and the fourth fails.
        if (++objects_ <= maxObjects_) return true;
        return FailBool(Concat(file_, ": object '", ClippedText(path, 200), "': more than ", maxObjects_,
                               " objects in one ", owner_.empty() ? "scene" : "template"));
    }
    // Like the objects, components are counted across the file and not per object; the path only
    // tells where the limit was passed.
    bool CountComponent(const std::string& path) {
        if (++components_ <= maxComponents_) return true;
        return FailBool(Concat(file_, ": object '", ClippedText(path, 200), "': more than ", maxComponents_,
                               " components in one ", owner_.empty() ? "scene" : "template"));
    }

    // Two helpers because some methods return a pointer and others a bool. Callers further up pass
    // the failure on without touching error, so the message of the innermost place survives.
    GameObject* Fail(std::string message) {
        error = std::move(message);
        return nullptr;
    }
    bool FailBool(std::string message) {
        error = std::move(message);
        return false;
    }

    std::string file_;
    std::string owner_;
    // Shared by all builders of one build and owned by the caller, who must keep it alive longer
    // than they are.
    std::vector<PendingReference>& pending_;
    // Its address goes into every pending reference, so a Builder must not be moved or copied once
    // it has deferred one.
    std::vector<GameObject*> roots_;
    std::string where_;
    GameObject* cloner_ = nullptr;  // while a cloned field loads
    std::string clonerField_;
    // Their initialisers read owner_, so they must stay declared below it: members are set up in
    // order of declaration.
    std::size_t maxObjects_, maxComponents_;
    std::size_t objects_ = 0, components_ = 0;
};

// A reference "template:Ground" names the template Ground; without the prefix the text is a path
// that starts at a root of the same file.
constexpr std::string_view kTemplatePrefix = "template:";

// Finds the object a reference names, or null. For "A/B/C" it takes a root called A and looks for
// "B/C" below it.
GameObject* ResolvePath(const std::string& path, const std::vector<GameObject*>& scope,
                        const std::map<std::string, GameObject*, std::less<>>& templates) {
    // Searching backwards from position 0 can match only at the start, so this is a plain test for
    // the prefix. The map's transparent std::less<> lets the rest be looked up as a view without
    // building a string.
    if (path.rfind(kTemplatePrefix, 0) == 0) {
        const auto it = templates.find(std::string_view(path).substr(kTemplatePrefix.size()));
        return it == templates.end() ? nullptr : it->second;
    }
    // Without a slash this is npos, and the substr below then yields the whole path as the root's
    // name.
    const size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (GameObject* root : scope) {
        // Roots may share a name, so when the rest of the path is not found under one, the search
        // goes on to the next root of that name.
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Transform* found = root->transform()->Find(std::string_view(path).substr(slash + 1))) {
            return found->gameObject();
        }
    }
    return nullptr;
}

// Must run after all trees are built, since a reference may name an object from a later part of
// the file or from another file's template. It stops at the first failure; fields resolved before
// that stay set, so the caller has to drop the trees.
bool ResolveAll(const std::vector<PendingReference>& pending,
                const std::map<std::string, GameObject*, std::less<>>& templates, std::string& error) {
    for (const PendingReference& reference : pending) {
        GameObject* target = ResolvePath(reference.path, *reference.scope, templates);
        if (!target) {
            error = Concat(reference.where, ": reference '", reference.path, "' resolves to nothing");
            return false;
        }
        std::string message;
        // The resolver gets the target and the field's address and can still refuse, with its own
        // reason in message.
        if (!reference.resolve(reference.field, target, message)) {
            error = Concat(reference.where, ": reference '", reference.path, "': ", message);
            return false;
        }
    }
    return true;
}

// The file's name without folder and last extension, so "templates/Ground.json" defines the
// template Ground.
std::string TemplateNameOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Depth-first search for a cycle among `count` nodes, where `successors(i)` lists the nodes
// node i leads to, roots and successors taken in index order: the first cycle met, as its
// nodes in order from the one where it closes; empty when there is none.
template <class Successors>
std::vector<size_t> FindCycle(size_t count, const Successors& successors) {
    // Only a node on the current path closes a cycle. A Done node was searched to its end without
    // finding one, so two ways to the same node (0 to 1 to 3, and 0 to 2 to 3) are no cycle.
    enum class State { Unseen, OnPath, Done };
    std::vector<State> state(count, State::Unseen);
    std::vector<size_t> path;
    size_t closesAt = 0;
    // A lambda cannot name itself, so it is passed to itself as the first argument. When it
    // returns true the path is left unpopped, because the cycle is cut out of it afterwards.
    auto visit = [&](auto& self, size_t node) -> bool {
        // Marked before its successors are looked at, so a node that leads straight to itself is
        // found as a cycle of one.
        state[node] = State::OnPath;
        path.push_back(node);
        for (const size_t next : successors(node)) {
            if (state[next] == State::OnPath) {
                closesAt = next;
                return true;
            }
            if (state[next] == State::Unseen && self(self, next)) return true;
        }
        path.pop_back();
        state[node] = State::Done;
        return false;
    };
    // Not every node can be reached from the first, so the search starts again from each one still
    // unseen.
    for (size_t root = 0; root < count; ++root) {
        if (state[root] == State::Unseen && visit(visit, root)) {
            // The path may begin with nodes that merely lead to the cycle: for 0 to 1 to 2 and
            // back to 1 it is 0, 1, 2, and the result is 1, 2.
            return {std::find(path.begin(), path.end(), closesAt), path.end()};
        }
    }
    return {};
}

// A template that refers to itself, directly or through others, can make itself when it is
// made, and so on without end. The game's templates never need that; refusing it at load
// names the chain instead of a game that fills the memory. Each template named is a node; it
// leads to every template its own `template:` references name.
class TemplateCycleFinder {
public:
    // Works in two passes: the first collects the names, the second adds the edges once every name
    // has its number. The edges keep pointers into pending, so that list must not change while the
    // finder is in use.
    explicit TemplateCycleFinder(const std::vector<PendingReference>& pending) {
        std::map<std::string, size_t> index;
        for (const PendingReference& reference : pending) {
            if (!IsTemplateReference(reference)) continue;
            // The 0 only holds the place. The map drops repeated names and sorts them, and the
            // real numbers can be given only when all are in.
            index.emplace(reference.owner, 0);
            index.emplace(reference.path.substr(kTemplatePrefix.size()), 0);
        }
        // Numbers follow the sorted names: Door, Ground and Wall become 0, 1 and 2, whichever file
        // was read first.
        for (auto& [name, i] : index) {
            i = names_.size();
            names_.push_back(name);
        }
        edges_.resize(names_.size());
        for (const PendingReference& reference : pending) {
            if (!IsTemplateReference(reference)) continue;
            // Both names were entered in the first pass, so the lookups insert nothing. Edges of
            // one template keep the order of its references, which Describe relies on to pick the
            // first.
            edges_[index[reference.owner]].push_back({index[reference.path.substr(kTemplatePrefix.size())], &reference});
        }
    }

    bool Check(std::string& error) const {
        // FindCycle works on bare indices, so the references attached to the edges are stripped
        // here and looked up again by Describe.
        const std::vector<size_t> cycle = FindCycle(names_.size(), [this](size_t i) {
            std::vector<size_t> targets;
            for (const Edge& edge : edges_[i]) targets.push_back(edge.target);
            return targets;
        });
        if (cycle.empty()) return true;
        error = Describe(cycle);
        return false;
    }

private:
    struct Edge {
        size_t target;
        const PendingReference* reference;
    };

    // References from the scene have no owner and are left out: nothing leads back to the scene,
    // so it cannot be part of a cycle. Plain paths stay within their own file and are left out
    // too.
    static bool IsTemplateReference(const PendingReference& reference) {
        return !reference.owner.empty() && reference.path.rfind(kTemplatePrefix, 0) == 0;
    }

    // Named by the reference the search followed out of the template where the cycle closes:
    // the first of that template's references to the next one on the cycle.
    std::string Describe(const std::vector<size_t>& cycle) const {
        // The modulo serves a cycle of one, where 1 % 1 is 0 and the next node is the template
        // itself; in a longer cycle it is simply the second node.
        const size_t next = cycle[1 % cycle.size()];
        const PendingReference* via = nullptr;
        // An edge to the next node is sure to be found, since the cycle was made by following one;
        // that is why via is used below without a test for null.
        for (const Edge& edge : edges_[cycle.front()]) {
            if (edge.target == next) {
                via = edge.reference;
                break;
            }
        }
        std::string chain;
        for (const size_t i : cycle) chain += names_[i] + " -> ";
        // The first name is repeated at the end to show the loop closed, as in "Door -> Wall ->
        // Door".
        chain += names_[cycle.front()];
        return Concat(via->where, ": reference '", via->path, "' makes a template cycle (", chain,
                      "): a template must not make itself, directly or through other templates");
    }

    std::vector<std::string> names_;  // sorted, so the search and its message do not depend on load order
    // edges_[i] belongs to names_[i], so the two lists must keep the same length and order.
    std::vector<std::vector<Edge>> edges_;
};

// A field that clones a template or an object whose tree holds, or leads through other cloned
// fields to, that same field would clone again on every copy, without end (a Ground template
// whose LevelManager clones Ground, a LevelManager that clones its own object). Each cloned
// field is a node; it leads to every cloned field held inside the tree it clones.
class SelfCloneFinder {
public:
    // Keeps only references read from cloned fields and resolves their paths once more, because
    // the pending list does not record which object was found. One that resolves to nothing is
    // passed over here, as ResolveAll has already refused it.
    SelfCloneFinder(const std::vector<PendingReference>& pending, const std::map<std::string, GameObject*, std::less<>>& templates) {
        for (const PendingReference& reference : pending) {
            if (!reference.cloner) continue;
            if (GameObject* target = ResolvePath(reference.path, *reference.scope, templates)) nodes_.push_back({&reference, target});
        }
    }

    // Node i leads to node k when the tree that i clones contains the object holding field k. If a
    // component inside the template Ground clones Ground, its node leads to itself and is a cycle
    // of one.
    bool Check(std::string& error) const {
        const std::vector<size_t> cycle = FindCycle(nodes_.size(), [this](size_t i) {
            std::vector<size_t> held;
            for (size_t next = 0; next < nodes_.size(); ++next) {
                if (Holds(nodes_[i].target, nodes_[next].reference->cloner)) held.push_back(next);
            }
            return held;
        });
        if (cycle.empty()) return true;
        error = Describe(cycle);
        return false;
    }

private:
    struct Node {
        const PendingReference* reference;
        GameObject* target;
    };

    // Climbs from the object through its parents until it meets the tree's root or runs out. A
    // tree counts as holding its own root, which covers a component that clones the very object it
    // sits on.
    static bool Holds(const GameObject* tree, const GameObject* object) {
        for (const Transform* t = object->transform(); t; t = t->parent()) {
            if (t == tree->transform()) return true;
        }
        return false;
    }

    // For messages: "template:Ground" is shown as "Ground", while a path is shown as written.
    static std::string TargetName(const PendingReference& reference) {
        const std::string_view path = reference.path;
        return std::string(path.rfind(kTemplatePrefix, 0) == 0 ? path.substr(kTemplatePrefix.size()) : path);
    }

    // Builds a chain that begins and ends with the same field, such as "LevelManager.ground →
    // Ground → LevelManager.ground", and closes with the full location of the first field.
    std::string Describe(const std::vector<size_t>& cycle) const {
        const PendingReference& start = *nodes_[cycle.front()].reference;
        std::string chain;
        for (const size_t i : cycle) {
            const PendingReference& reference = *nodes_[i].reference;
            chain += Concat(reference.clonerField, " \u2192 ", TargetName(reference), " \u2192 ");
        }
        chain += start.clonerField;
        return Concat(std::filesystem::path(start.file).filename().string(), ": ", ClippedText(chain, 400),
                      ": what this field clones would clone it again, without end (", start.where, ")");
    }

    std::vector<Node> nodes_;
};

// The deepest nesting of lists and objects in JSON text, skipping strings.
int NestingDepth(std::string_view text, size_t* deepestAt) {
    // Kinds of bracket are not matched, and stray closing ones can take this below zero. Neither
    // matters here, as the parser rejects such text afterwards.
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The escaped character is skipped, so the quote in \" does not end the string and
            // later brackets are not misread.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Only a strictly greater depth counts, so the offset is that of the first bracket at
            // the deepest level: for [[1],[2]] the result is 2 and the offset 1. Text without
            // brackets leaves the offset as the caller set it.
            if (++depth > deepest) {
                deepest = depth;
                *deepestAt = i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Both count from 1, as editors do.
struct TextPosition {
    size_t line;
    size_t column;
};

TextPosition PositionOf(std::string_view text, size_t offset) {
    // An error at the end of the input can lie past the last byte, so the offset is held to the
    // text's length.
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const size_t line = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const size_t lineStart = before.rfind('\n');
    // With no newline before the offset the line starts at 0; otherwise it starts one past the
    // newline.
    const size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return {line, column};
}

// nlohmann's messages start "[json.exception.parse_error.101] parse error at line 1, column
// 2: ", which the caller says as line and column, and quote the token they stopped at, which
// can be megabytes long.
std::string JsonReason(const Json::exception& e) {
    std::string what = e.what();
    // Each cut is made only when the text has the expected form, so a message worded otherwise
    // comes through whole.
    if (const size_t bracket = what.find("] "); what.rfind('[', 0) == 0 && bracket != std::string::npos) {
        what.erase(0, bracket + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
    }
    const size_t open = what.find('\'');
    // The last quote is taken and not the next one, because the quoted token may itself contain
    // quotes. A lone quote gives close equal to open, and nothing is clipped.
    const size_t close = what.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
        what = what.substr(0, open + 1) + ClippedText(std::string_view(what).substr(open + 1, close - open - 1)) +
               what.substr(close);
    }
    return what;
}

}  // namespace

// On failure `out` keeps its old value: the depth is checked before parsing, and a parser that
// throws never reaches the assignment.
bool ParseJsonDocument(std::string_view text, const std::string& file, Json& out, std::string& error) {
    // Parsing itself is iterative, but much that walks a document afterwards recurses.
    size_t deepestAt = 0;
    // Exactly 256 levels pass; the message points at the first bracket that reaches the greatest
    // depth.
    if (NestingDepth(text, &deepestAt) > kMaxJsonDepth) {
        const TextPosition at = PositionOf(text, deepestAt);
        error = Concat(file, ":", at.line, ":", at.column, ": lists and objects nested deeper than ", kMaxJsonDepth,
                       " levels");
        return false;
    }
    // The handler for parse_error has to stand before the one for its base class, because only a
    // parse error carries the byte offset that gives line and column.
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const Json::parse_error& e) {
        // Byte offsets mean little to a person editing the file: give line and column.
        const TextPosition at = PositionOf(text, e.byte > 0 ? e.byte - 1 : 0);
        error = Concat(file, ":", at.line, ":", at.column, ": not valid JSON: ", JsonReason(e));
        return false;
    } catch (const Json::exception& e) {
        // A number beyond a double's range, for one.
        error = Concat(file, ": not valid JSON: ", JsonReason(e));
        return false;
    }
}

namespace {
bool ReadDocument(const std::filesystem::path& path, ContentDocument& out, std::string& error) {
    std::string text;
    if (!ReadBoundedFile(path, kMaxContentFileBytes, &text, &error)) return false;
    // Set before parsing, because the parser's messages begin with it and BuildContent later takes
    // the template's name from it.
    out.file = path.string();
    return ParseJsonDocument(text, out.file, out.json, error);
}
}  // namespace

// The folder must hold a scene.json, while the templates folder may be absent. `out` is filled as
// reading goes on, so after a failure it can hold a part of the documents.
bool ReadContentDocuments(const std::filesystem::path& root, ContentDocuments& out, std::string& error) {
    // With an error code the checks report a path that cannot be examined as no folder instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        error = Concat(root.string(), ": content folder not found");
        return false;
    }
    if (!ReadDocument(root / "scene.json", out.scene, error)) return false;
    // Emptied so that a reused `out` does not keep the templates of an earlier read.
    out.templates.clear();
    const std::filesystem::path templates = root / "templates";
    if (!std::filesystem::is_directory(templates, ec)) return true;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(templates, ec)) {
        // Every .json is read, so that one which is not a file (a FIFO, a link to a device) is
        // named as an error rather than left out without a word.
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // A folder lists its files in no set order; sorting makes the build order, and which error is
    // met first, the same everywhere.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        ContentDocument document;
        if (!ReadDocument(file, document, error)) return false;
        out.templates.push_back(std::move(document));
    }
    return true;
}

// Builds templates first, then the scene, then resolves and checks the references of both
// together. `out` is not touched before everything has passed, so after a failure it still holds
// its former content.
bool BuildContent(const ContentDocuments& documents, BuiltContent& out, std::string& error) {
    std::map<std::string, GameObject*, std::less<>> templateRoots;
    std::vector<PendingReference> pending;
    // Held by pointer, because a growing vector would move the builders themselves and leave those
    // references with dangling scopes.
    std::vector<std::unique_ptr<Builder>> builders;  // their root lists are the references' scopes
    // Owns the finished trees until the checks are over; an early return frees them all.
    std::vector<std::pair<std::string, ObjectSet>> templateSets;

    for (const ContentDocument& document : documents.templates) {
        const std::string name = TemplateNameOf(document.file);
        ObjectSet set;
        GameObject* root = nullptr;
        builders.push_back(std::make_unique<Builder>(document.file, pending, name));
        if (!builders.back()->BuildRoot(document.json, set, root)) {
            error = builders.back()->error;
            return false;
        }
        // The plain pointer survives the move of the set on the next line, as the object was
        // allocated by itself and only its ownership moves.
        templateRoots[name] = root;
        templateSets.emplace_back(name, std::move(set));
    }

    const Json& scene = documents.scene.json;
    const std::string& sceneFile = documents.scene.file;
    if (!scene.is_object()) {
        error = Concat(sceneFile, ": expected an object with \"objects\", got ", DescribeJson(scene));
        return false;
    }
    // Unknown keys are refused here as they are in objects and components.
    for (const auto& [key, value] : scene.items()) {
        if (key != "objects") {
            error = Concat(sceneFile, ": unknown key '", key, "'");
            return false;
        }
    }
    const auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) {
        error = Concat(sceneFile, ": \"objects\" must be a list");
        return false;
    }
    // Without an owner the Builder applies the scene's limits, and its references are left out of
    // the template cycle search.
    builders.push_back(std::make_unique<Builder>(sceneFile, pending));
    Builder& sceneBuilder = *builders.back();
    ObjectSet sceneObjects;
    std::vector<GameObject*> sceneRoots;
    // All roots go through the one Builder, so they share a scope and an object in one root can
    // refer to an object in any other.
    for (const Json& object : *objects) {
        GameObject* root = nullptr;
        if (!sceneBuilder.BuildRoot(object, sceneObjects, root)) {
            error = sceneBuilder.error;
            return false;
        }
        sceneRoots.push_back(root);
    }
    // Has to come before the self-clone check, which passes over references that resolve to
    // nothing.
    if (!ResolveAll(pending, templateRoots, error)) return false;
    if (!TemplateCycleFinder(pending).Check(error)) return false;
    if (!SelfCloneFinder(pending, templateRoots).Check(error)) return false;

    // Nothing below reports a failure, so the old content is given up only when the new is
    // complete.
    out.templates.Clear();
    for (auto& [name, set] : templateSets) out.templates.Add(name, std::move(set), templateRoots[name]);
    out.sceneObjects = std::move(sceneObjects);
    out.sceneRoots = std::move(sceneRoots);
    return true;
}

// Builds a single tree outside a full content load, with paths resolved inside that tree and
// templates taken from the given library. The limits are those of a scene, as the Builder gets no
// owner.
bool BuildObjectTree(const Json& object, const std::string& file, const Templates* templates, ObjectSet& into,
                     GameObject*& root, std::string& error) {
    std::map<std::string, GameObject*, std::less<>> templateRoots;
    // With no library the map stays empty, and a "template:" reference fails as resolving to
    // nothing.
    if (templates) {
        for (const std::string& name : templates->Names()) templateRoots[name] = templates->Find(name);
    }
    std::vector<PendingReference> pending;
    Builder builder(file, pending);
    // A set of its own, so that a failure leaves `into` as it was; the objects are handed over
    // only at the end.
    ObjectSet built;
    if (!builder.BuildRoot(object, built, root) || !ResolveAll(pending, templateRoots, error)) {
        // ResolveAll writes to error directly, while BuildRoot leaves its message in the builder.
        // An empty error is the sign of the second case, so the caller must pass it in empty.
        if (error.empty()) error = builder.error;
        // The tree may have been built whole before a reference failed, and it is freed with the
        // local set on return, so the pointer must not get out.
        root = nullptr;
        return false;
    }
    into.TakeAll(built);
    return true;
}

// Writes the tree in the shape that Builder reads, going down through the children in their order.
Json DumpObject(const GameObject& object) {
    Json out;
    out["name"] = object.name();
    out["tag"] = object.tag();
    out["active"] = object.activeSelf();
    const Transform& t = *object.transform();
    out["position"] = FieldCodec<Vector3>::Save(t.localPosition());
    out["rotation"] = FieldCodec<Quaternion>::Save(t.localRotation());
    out["scale"] = FieldCodec<Vector3>::Save(t.localScale());
    // Made as an array from the start, so an object without components shows an empty list and not
    // null.
    Json components = Json::array();
    for (const auto& component : object.components()) {
        FieldIndex index;
        // The same visitor that loading uses gives the addresses, which are only read here; the
        // mark for cloned fields plays no part.
        component->Fields(index);
        Json fields = Json::object();
        for (const auto& field : index.fields) fields[field.name] = field.type->save(field.value);
        // The three pairs in braces become one JSON object, which is appended to the list.
        components.push_back({{"type", std::string(component->TypeName())},
                              {"enabled", component->enabled()},
                              {"fields", fields}});
    }
    out["components"] = components;
    Json children = Json::array();
    for (const Transform* child : t.children()) children.push_back(DumpObject(*child->gameObject()));
    out["children"] = children;
    return out;
}

}  // namespace platform
