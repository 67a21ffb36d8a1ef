/*
 * Walks a game object tree and lets every component show its fields to a visitor, which adds a
 * line to one shared list for each needed field that saves as null. An empty list means nothing
 * needed was left unset.
 */
#include "platform/core/wiring.h"

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace platform {
namespace {

class NeededReferences final : public FieldVisitor {
public:
    NeededReferences(std::string owner, std::vector<std::string>& faults) : owner_(std::move(owner)), faults_(faults) {}
    void Field(const char*, void*, const FieldType&) override {}
    // An empty reference saves as null, whatever it refers to.
    void NeededField(const char* name, const void* value, const FieldType& type) override {
        // Emptiness is judged by the saved form, so this needs no knowledge of the type behind
        // `value`.
        if (type.save(value).is_null()) faults_.push_back(Concat(owner_, name, " is not set"));
    }

private:
    std::string owner_;
    std::vector<std::string>& faults_;
};

void Collect(const GameObject& object, std::vector<std::string>& faults) {
    for (const std::unique_ptr<Component>& component : object.components()) {
        // A visitor serves one component, because its line prefix, such as "GameManager:
        // GameController.", is fixed when it is built.
        NeededReferences visitor(Concat(detail::PathOf(&object), ": ", component->TypeName(), "."), faults);
        component->Fields(visitor);
    }
    const Transform* transform = object.transform();
    // An object's own faults come before those of its children, which follow in sibling order.
    for (int i = 0; i < transform->childCount(); ++i) Collect(*transform->GetChild(i)->gameObject(), faults);
}

}  // namespace

std::vector<std::string> UnsetNeededReferences(const GameObject& root) {
    std::vector<std::string> faults;
    Collect(root, faults);
    return faults;
}

}  // namespace platform
