/*
 * Keeps a table of every live object by address, filled by the TObject constructor and emptied by
 * its destructor, so a bare pointer can be checked without touching what it points to. Components
 * add an ownership tree on top: a component joins its owner's list when constructed, and a dying
 * owner destroys what is still on that list. Destruction goes through destroy_object, which lets
 * the object act while it is still whole.
 */
#include "platform/vcl/tobject.h"

#include <algorithm>
#include <unordered_map>

#include "platform/vcl/text_convert.h"

namespace {
// Every live object with its serial. Only the user-interface thread creates and frees
// objects, so the table needs no lock.
std::unordered_map<const void*, std::uint64_t>& live_objects() {
    // Built on first use, so an object created during static initialisation still finds a working
    // table.
    static std::unordered_map<const void*, std::uint64_t> table;
    return table;
}
std::uint64_t next_seriaL = 1;
} // namespace

// Message is declared before utf8_, so the moved text is in place when to_utf8 reads it. A later
// change to Message does not reach what().
Exception::Exception(String message) : Message(std::move(message)), utf8_(to_utf8(Message)) {}

TObject::TObject() : serial_(next_seriaL++) { live_objects()[this] = serial_; }

TObject::~TObject() { live_objects().erase(this); }

void TObject::Free() { destroy_object(this); }

void destroy_object(TObject* object) {
    if (!object)
        return;
    // This must come before delete: once the destructors run, a virtual call no longer reaches the
    // derived class's override.
    object->BeforeDestruction();
    delete object;
}

bool object_alive(const void* object) { return object && live_objects().count(object) != 0; }

bool object_alive(const void* object, std::uint64_t serial) {
    if (!object)
        return false;
    auto it = live_objects().find(object);
    // If an object with serial 5 dies and one with serial 9 takes its address, asking for serial 5
    // gives false, while the overload without a serial gives true.
    return it != live_objects().end() && it->second == serial;
}

// ---- TComponent

TComponent::TComponent(TComponent* owner) {
    if (owner)
        owner->insert_component(this);
}

TComponent::~TComponent() {
    // Owned components go last to first, so a component created later (which may refer to
    // an earlier one) goes first.
    while (!components_.empty()) {
        // The child is unlinked on both sides before it is destroyed, so its destructor does not
        // reach back into this list. Reading the last entry afresh each turn also allows a child's
        // destruction to remove siblings.
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        destroy_object(last);
    }
    if (owner_)
        owner_->remove_component(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw Exception(u"List index out of bounds (" + to_string16(index) + u")");
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const String& name) const {
    // Components without a name all hold the empty text, so it identifies none of them.
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (same_text_ignoring_case(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::SetName(const String& name) {
    if (name == name_)
        return;
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        // Finding itself is allowed, so a component may change only the case of its name, such as
        // "ok" to "OK".
        if (other && other != this)
            throw Exception(u"A component named " + name + u" already exists");
    }
    name_ = name;
}

void TComponent::insert_component(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::remove_component(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
    component->owner_ = nullptr;
}

bool TComponent::SetLayoutProperty(const String& name, const TLayoutValue& value) {
    // A Name that is not text is refused, and the Exception of a duplicate name passes on to the
    // caller.
    if (name == u"Name" && value.kind == TLayoutValue::Text) {
        SetName(value.text);
        return true;
    }
    return name == u"Tag"; // kept by the layouts of the class library, used by none
}

bool TComponent::SetLayoutEvent(const String&, const THandler&) { return false; }

bool TComponent::AddLayoutChild(TComponent*) { return false; }
